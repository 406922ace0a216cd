// SPDX-License-Identifier: GPL-3.0-or-later
#include "worker/conffilequestions.h"

#include <QMutexLocker>

ConffileQuestions::ConffileQuestions(QObject *parent)
    : QObject(parent)
{
}

bool ConffileQuestions::ask(const ConffileQuestion &question)
{
    QMutexLocker locker(&m_mutex);
    if (m_cancelled)
        return false;
    m_waiting = true;
    m_hasAnswer = false;
    locker.unlock();
    Q_EMIT asked(question);
    locker.relock();
    while (!m_hasAnswer && !m_cancelled)
        m_answered.wait(&m_mutex);
    m_waiting = false;
    return m_hasAnswer && !m_cancelled ? m_answer : false;
}

void ConffileQuestions::answer(bool installPackageVersion)
{
    const QMutexLocker locker(&m_mutex);
    if (!m_waiting)
        return;
    m_answer = installPackageVersion;
    m_hasAnswer = true;
    m_answered.wakeAll();
}

void ConffileQuestions::cancel()
{
    const QMutexLocker locker(&m_mutex);
    m_cancelled = true;
    m_answered.wakeAll();
}
