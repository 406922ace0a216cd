// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "processcommand.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QVector>

#include <functional>

// Runs child processes to their end on the calling thread. The program is looked up
// first: a missing tool is reported at once instead of being waited for. A process that
// runs is never killed; it is waited for in steps for as long as it runs.
class ProcessRunner
{
public:
    struct Result
    {
        bool started = false;
        QString failure; // why it did not run: a missing program, a failed start
        QProcess::ExitStatus exitStatus = QProcess::NormalExit;
        int exitCode = -1;
        QByteArray standardOutput;
        QByteArray standardError;

        // Started, ended by itself, exit code 0.
        bool exitedCleanly() const;
        // The error stream as text up to its first NUL byte; the failure when it did not run.
        QString errorText() const;
    };

    // Absolute path of an executable program (a name is looked up in PATH); empty when missing.
    static QString resolve(const QString &program);

    // input, when given, is written to the standard input before it is closed.
    static Result run(const ProcessCommand &command, int stepMs, const QByteArray &input = QByteArray());
    // For a program that asks a question on its standard output: answer is called with the
    // output so far each time more arrives, until it returns something; that is written to
    // the standard input, which is then closed, so that a later question finds no one there.
    using Answer = std::function<QByteArray(const QByteArray &outputSoFar)>;
    static Result runAnswering(const ProcessCommand &command, int stepMs, const Answer &answer);
    struct FeedResult
    {
        QVector<Result> producers;
        Result consumer;
        bool allExitedCleanly() const;
    };
    // The consumer's standard input is first, then the standard output of each producer,
    // run one after the other. Nothing starts when one of the programs is missing.
    static FeedResult runFeeding(const QByteArray &first, const QVector<ProcessCommand> &producers,
                                 const ProcessCommand &consumer, int stepMs);
};
