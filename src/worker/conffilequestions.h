// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "records/conffilequestion.h"
#include "worker/waitedanswer.h"

#include <QObject>

// Carries dpkg's question of a changed configuration file from the worker, where APT's run
// waits for it, to the window, and the answer back. dpkg waits on its input meanwhile: the run
// cannot go on without an answer, so the worker waits for it (no event loop runs there).
class ConffileQuestions : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(ConffileQuestions)

public:
    explicit ConffileQuestions(QObject *parent = nullptr);

    // From the worker: asked() goes out, and the answer comes back (true: the package's
    // version). Once cancelled, the administrator's file is kept without asking.
    bool ask(const ConffileQuestion &question);
    // From the window, for the question last asked.
    void answer(bool installPackageVersion);
    // No one is left to answer (the window closes): every question keeps the file.
    void cancel();

Q_SIGNALS:
    void asked(ConffileQuestion question);

private:
    WaitedAnswer<bool> m_answer;
};
