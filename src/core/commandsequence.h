// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QStringList>

class QProcess;
class QTimer;

// Runs commands one after the other without blocking the caller's thread. Each command
// gets a time limit; when it has not ended by then it is stopped and the next one starts.
// The sequence deletes itself when the last command is over.
class CommandSequence : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(CommandSequence)

public:
    struct Command
    {
        QString program;
        QStringList arguments;
    };

    CommandSequence(const QList<Command> &commands, int timeLimitMs, QObject *parent = nullptr);
    ~CommandSequence() override;

    void start();

Q_SIGNALS:
    void finished();

private:
    void startNext();
    void onCommandEnded();

    QList<Command> m_commands;
    int m_timeLimitMs;
    int m_next = 0;
    QProcess *m_process = nullptr;
    QTimer *m_timer = nullptr;
};
