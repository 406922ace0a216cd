// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM and SIGINT (the session ending, Ctrl+C in a terminal) end the program as its close
// button does, so that what it keeps between runs is written and its threads are ended; a
// second one ends it at once.
class TerminationSignals : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(TerminationSignals)

public:
    // Before the application object is made: a signal that comes while the program starts
    // waits in a pipe until the event loop takes it.
    static void catchSignals();

    explicit TerminationSignals(QObject *parent = nullptr);

Q_SIGNALS:
    void received();

private:
    QSocketNotifier *m_notifier = nullptr;
};
