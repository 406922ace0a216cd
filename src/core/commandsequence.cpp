// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandsequence.h"

#include <QDebug>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

// The sequence is a chain of events: startNext() launches one process and returns, and its end
// leads through onCommandEnded() to the next. One single-shot timer serves all commands. Connect
// to finished() before start(), which emits it directly when no program can be found.
CommandSequence::CommandSequence(const QList<Command> &commands, int timeLimitMs, QObject *parent)
    : QObject(parent)
    , m_commands(commands)
    , m_timeLimitMs(timeLimitMs)
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // m_next was advanced before the launch, so the running command is the one before it.
        qDebug() << "CommandSequence:" << m_commands.at(m_next - 1).program << "did not end in time";
        m_process->kill();
    });
}

CommandSequence::~CommandSequence() = default;

void CommandSequence::start()
{
    startNext();
}

void CommandSequence::startNext()
{
    while (m_next < m_commands.size()) {
        const Command &command = m_commands.at(m_next++);
        const QString program = QStandardPaths::findExecutable(command.program);
        if (program.isEmpty()) {
            qDebug() << "CommandSequence:" << command.program << "not found";
            continue;
        }
        m_process = new QProcess(this);
        connect(m_process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
                &CommandSequence::onCommandEnded);
        // QProcess emits no finished() after a failed start, so this moves the chain on; other
        // errors are ignored here, as a crash also brings finished() and would advance twice.
        connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                onCommandEnded();
        });
        m_process->start(program, command.arguments, QIODevice::ReadOnly);
        m_timer->start(m_timeLimitMs);
        return;
    }
    Q_EMIT finished();
    deleteLater();
}

void CommandSequence::onCommandEnded()
{
    m_timer->stop();
    m_process->disconnect(this);
    // Deletion is deferred because this slot runs inside a signal of that same process.
    m_process->deleteLater();
    m_process = nullptr;
    startNext();
}
