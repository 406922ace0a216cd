// SPDX-License-Identifier: GPL-3.0-or-later
#include "worker/conffilequestions.h"

// Hands one yes-or-no answer between two threads through m_answer; a cancelled wait counts as no.
ConffileQuestions::ConffileQuestions(QObject *parent)
    : QObject(parent)
{
}

bool ConffileQuestions::ask(const ConffileQuestion &question)
{
    if (!m_answer.begin())
        return false;
    // Sent after begin(), since an answer given before it would be dropped.
    Q_EMIT asked(question);
    bool installPackageVersion = false;
    return m_answer.wait(&installPackageVersion) && installPackageVersion;
}

void ConffileQuestions::answer(bool installPackageVersion)
{
    m_answer.give(installPackageVersion);
}

void ConffileQuestions::cancel()
{
    m_answer.cancel();
}
