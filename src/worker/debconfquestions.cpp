// SPDX-License-Identifier: GPL-3.0-or-later
#include "worker/debconfquestions.h"

// Passes the flag and the text back through m_answer as one Answer, so neither arrives without the
// other.
DebconfQuestions::DebconfQuestions(QObject *parent)
    : QObject(parent)
{
}

bool DebconfQuestions::ask(const DebconfQuestion &question, QString *value)
{
    if (!m_answer.begin())
        return false;
    Q_EMIT asked(question);
    Answer given;
    // Cancelled or declined: value stays as the caller set it.
    if (!m_answer.wait(&given) || !given.answered)
        return false;
    *value = given.value;
    return true;
}

void DebconfQuestions::answer(bool answered, const QString &value)
{
    m_answer.give({answered, value});
}

void DebconfQuestions::cancel()
{
    m_answer.cancel();
}
