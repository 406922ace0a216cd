// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "records/debconfquestion.h"
#include "worker/waitedanswer.h"

#include <QObject>
#include <QString>

// Carries debconf's question of a maintainer script from the worker, where APT's run waits
// for it, to the window, and the answer back. Debconf waits for the answer meanwhile, so the
// worker waits too (no event loop runs there).
class DebconfQuestions : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(DebconfQuestions)

public:
    explicit DebconfQuestions(QObject *parent = nullptr);

    // From the worker: asked() goes out, and the answer comes back into value; false when the
    // user gave none. Once cancelled, every question keeps its value without asking.
    bool ask(const DebconfQuestion &question, QString *value);
    // From the window, for the question last asked; answered false keeps debconf's value.
    void answer(bool answered, const QString &value);
    // No one is left to answer (the window closes).
    void cancel();

Q_SIGNALS:
    void asked(DebconfQuestion question);

private:
    struct Answer
    {
        bool answered = false;
        QString value;
    };
    WaitedAnswer<Answer> m_answer;
};
