// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "apt/aptplan.h"
#include "io/processrunner.h"
#include "records/conffilequestion.h"

#include <functional>

// What the run of a confirmed task answers: APT's question with the answer that compares
// its lists with the confirmed ones, then (or, for dpkg run on its own, only) dpkg's
// questions of changed configuration files, which the asker answers (true: the package's
// version). Another question after APT's finds the input closed, as one would that nobody
// is there to answer.
class AptConversation
{
public:
    using ConffileAsker = std::function<bool(const ConffileQuestion &question)>;

    AptConversation(const AptPlan::Listing &confirmed, const ConffileAsker &asker);
    // dpkg on its own, which asks no question of APT's: only its prompts are answered.
    explicit AptConversation(const ConffileAsker &asker);

    ProcessRunner::Reply reply(const QByteArray &output, int unansweredFrom);
    // The answer given to APT's question; empty while it asked none.
    QByteArray aptAnswer() const { return m_aptAnswer; }

private:
    AptPlan::Listing m_confirmed;
    ConffileAsker m_asker;
    QByteArray m_aptAnswer;
    bool m_aptAsks = true;
};
