// SPDX-License-Identifier: GPL-3.0-or-later
#include "worker/conffilequestions.h"

ConffileQuestions::ConffileQuestions(QObject *parent)
    : QObject(parent)
{
}

bool ConffileQuestions::ask(const ConffileQuestion &question)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_cancelled)
        return false;
    m_waiting = true;
    m_hasAnswer = false;
    lock.unlock();
    Q_EMIT asked(question);
    lock.lock();
    m_answered.wait(lock, [this] { return m_hasAnswer || m_cancelled; });
    m_waiting = false;
    return m_hasAnswer && !m_cancelled && m_answer;
}

void ConffileQuestions::answer(bool installPackageVersion)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_waiting)
        return;
    m_answer = installPackageVersion;
    m_hasAnswer = true;
    m_answered.notify_all();
}

void ConffileQuestions::cancel()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_cancelled = true;
    m_answered.notify_all();
}
