// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "io/processcommand.h"

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QVector>

#include <functional>

class QTimer;

// Runs child processes. The program is looked up first: a missing tool is reported at once
// instead of being waited for.
// The static functions run to the end on the calling thread; a process that runs is never
// killed there, it is waited for in steps for as long as it runs (a removal, a build).
// An object of the class is the asynchronous form, for commands the caller's event loop must
// not wait for (the store client): it runs its commands one after the other, stops one that
// outlasts its time limit, reports every result and deletes itself.
class ProcessRunner : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(ProcessRunner)

public:
    struct Result
    {
        bool started = false;
        QString failure; // why it did not run: a missing program, a failed start
        QProcess::ExitStatus exitStatus = QProcess::NormalExit;
        int exitCode = -1;
        QByteArray standardOutput;
        QByteArray standardError;
        // A prompt on the program's own terminal that was interrupted, nobody being there to
        // answer it (pkexec's own password prompt when the desktop has no authentication agent).
        QByteArray interruptedPrompt;

        // Started, ended by itself, exit code 0.
        bool exitedCleanly() const;
        // The error stream as text up to its first NUL byte; the failure when it did not run.
        QString errorText() const;
        // Its first line that is not blank: the reason a user is shown.
        QString firstErrorLine() const;
    };

    // Absolute path of an executable program (a name is looked up in PATH); empty when missing.
    static QString resolve(const QString &program);

    // input, when given, is written to the standard input before it is closed.
    static Result run(const ProcessCommand &command, int stepMs, const QByteArray &input = QByteArray());
    // For a program that asks a question on its standard output: answer is called with the
    // output so far each time more arrives, until it returns something; that is written to
    // the standard input, which is then closed, so that a later question finds no one there.
    using Answer = std::function<QByteArray(const QByteArray &outputSoFar)>;
    // What a caller follows while the program runs: its error stream as it comes (still
    // collected in the result), and a question asked a few times a second whether to
    // interrupt it. With interrupt set the program runs with a terminal of its own, on which
    // it gets Ctrl+C (also as another user, through pkexec); a prompt that turns up on that
    // terminal before the program wrote anything is interrupted too, since nobody answers it.
    struct Watch
    {
        std::function<void(const QByteArray &)> errorOutput;
        std::function<bool()> interrupt;
    };
    static Result runAnswering(const ProcessCommand &command, int stepMs, const Answer &answer,
                               const Watch &watch = {});
    // For a program that may ask several questions: reply is called with the output so far
    // and where the part that came after the last reply begins, each time more arrives; its
    // text is written to the standard input, which stays open until the program ends or a
    // reply closes it.
    struct Reply
    {
        QByteArray text;
        bool closeInput = false;
    };
    using Conversation = std::function<Reply(const QByteArray &outputSoFar, int unansweredFrom)>;
    static Result runConversing(const ProcessCommand &command, int stepMs, const Conversation &reply,
                                const Watch &watch = {});
    struct FeedResult
    {
        QVector<Result> producers;
        Result consumer;
        bool allExitedCleanly() const;
    };
    // The consumer's standard input is first, then the standard output of each producer,
    // run one after the other. Nothing starts when one of the programs is missing. The
    // consumer's standard output goes to consumerOutput as it comes, or is dropped.
    using OutputSink = std::function<void(const QByteArray &)>;
    static FeedResult runFeeding(const QByteArray &first, const QVector<ProcessCommand> &producers,
                                 const ProcessCommand &consumer, int stepMs, const OutputSink &consumerOutput = {});

    // Starts a program that outlives this one (an application the user opens); false with
    // failure filled in when it is missing or could not be started.
    static bool startDetached(const ProcessCommand &command, QString *failure);

    ProcessRunner(const QVector<ProcessCommand> &commands, int timeLimitMs, QObject *parent = nullptr);
    ~ProcessRunner() override;
    void start();

Q_SIGNALS:
    // One result per command, in order; a command stopped at its time limit did not exit cleanly.
    void finished(const QVector<ProcessRunner::Result> &results);

private:
    void startNext();
    void onCommandEnded();

    QVector<ProcessCommand> m_commands;
    QVector<Result> m_results;
    int m_timeLimitMs;
    QProcess *m_process = nullptr;
    QTimer *m_timer = nullptr;
};
