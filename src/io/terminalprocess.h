// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QProcess>

// A child process in a session of its own whose controlling terminal is a pseudo-terminal
// held here, while its standard streams stay the pipes QProcess gives it. interrupt() types
// Ctrl+C on that terminal: the kernel sends SIGINT to the child's processes, also when they
// run as another user (a program pkexec runs as root), which no kill() of ours could reach.
class TerminalProcess : public QProcess
{
    Q_OBJECT
    Q_DISABLE_COPY(TerminalProcess)

public:
    explicit TerminalProcess(QObject *parent = nullptr);
    ~TerminalProcess() override;

    // False when no pseudo-terminal could be had: the child then runs without one, and
    // cannot be interrupted.
    bool hasTerminal() const { return m_master >= 0; }
    void interrupt();
    // What the child wrote on the terminal since the last call (a prompt that reads it).
    QByteArray readTerminal();

protected:
    void setupChildProcess() override;

private:
    int m_master = -1;
    QByteArray m_slavePath; // kept here: the child may not allocate after fork
};
