// SPDX-License-Identifier: GPL-3.0-or-later
#include "apt/aptconversation.h"

#include "apt/aptrun.h"
#include "apt/conffileprompt.h"

AptConversation::AptConversation(const AptPlan::Listing &confirmed, const ConffileAsker &asker)
    : m_confirmed(confirmed)
    , m_asker(asker)
{
}

// With m_aptAsks false, reply() goes straight to the configuration file prompts and never reads
// m_confirmed, which stays empty.
AptConversation::AptConversation(const ConffileAsker &asker)
    : m_asker(asker)
    , m_aptAsks(false)
{
}

ProcessRunner::Reply AptConversation::reply(const QByteArray &output, int unansweredFrom)
{
    // APT's answer needs the whole output, since the lists stand before the question; dpkg's
    // prompts are looked for in the unanswered rest alone, so that an old prompt is not answered
    // twice.
    const QString unanswered = QString::fromUtf8(output.mid(unansweredFrom));
    // Once an answer is kept, this branch is closed for the rest of the run.
    if (m_aptAsks && m_aptAnswer.isEmpty()) {
        m_aptAnswer = AptRun::answer(QString::fromUtf8(output), m_confirmed);
        // Told no, APT stops; told yes, dpkg may still ask of configuration files.
        return {m_aptAnswer, !m_aptAnswer.isEmpty() && m_aptAnswer != "Y\n"};
    }
    ConffileQuestion question;
    if (ConffilePrompt::parse(unanswered, &question)) {
        if (!m_asker)
            return {QByteArray(), true};
        ConffilePrompt::compare(&question);
        return {ConffilePrompt::answer(m_asker(question)), false};
    }
    const bool asks = unanswered.endsWith(QLatin1String("? ")) || AptPlan::endsWithQuestion(unanswered);
    return {QByteArray(), asks};
}
