// SPDX-License-Identifier: GPL-3.0-or-later
#include "io/processrunner.h"

#include "io/groupedprocess.h"
#include "io/terminalprocess.h"

#include <QDebug>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

// Only the text before the first NUL byte counts; without one, the whole stream is taken.
QString errorStreamText(const QByteArray &bytes)
{
    const int nul = bytes.indexOf('\0');
    return QString::fromUtf8(nul < 0 ? bytes : bytes.left(nul));
}

// Prepares the process; false with the failure filled in when the program is missing.
bool prepare(QProcess &process, const ProcessCommand &command, ProcessRunner::Result &result)
{
    const QString program = ProcessRunner::resolve(command.program);
    if (program.isEmpty()) {
        result.failure = ProcessRunner::tr("program not found: %1").arg(command.program);
        return false;
    }
    process.setProgram(program);
    process.setArguments(command.arguments);
    // A process environment replaces the inherited one as a whole, so the entries are laid over a
    // copy of the caller's.
    if (!command.environment.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const QString &entry : command.environment) {
            // "LC_ALL=C" splits at 6 into LC_ALL and C. A later "=" stays in the value, and an
            // entry without one becomes a name with an empty value.
            const int equals = entry.indexOf(QLatin1Char('='));
            environment.insert(entry.left(equals), equals < 0 ? QString() : entry.mid(equals + 1));
        }
        process.setProcessEnvironment(environment);
    }
    if (!command.workingDirectory.isEmpty())
        process.setWorkingDirectory(command.workingDirectory);
    return true;
}

// Waits at most stepMs for the start; on failure the reason goes into result, where errorText()
// finds it.
bool started(QProcess &process, int stepMs, ProcessRunner::Result &result)
{
    result.started = process.waitForStarted(stepMs);
    if (!result.started)
        result.failure = process.errorString();
    return result.started;
}

bool launch(QProcess &process, const ProcessCommand &command, int stepMs, ProcessRunner::Result &result)
{
    if (!prepare(process, command, result))
        return false;
    process.start(QIODevice::ReadWrite);
    return started(process, stepMs, result);
}

void waitForEnd(QProcess &process, int stepMs)
{
    // No overall limit: a removal or a build may take long, and killing either would leave
    // half-done work behind. A process that is not running ends the loop at once.
    while (process.state() != QProcess::NotRunning)
        process.waitForFinished(stepMs);
}

// To be called once the process has ended: the exit code is not settled before. It takes only
// output that nobody has read yet, so callers that read along must put their part back in front.
void collect(QProcess &process, ProcessRunner::Result &result)
{
    result.exitStatus = process.exitStatus();
    result.exitCode = process.exitCode();
    result.standardError = process.readAllStandardError();
    result.standardOutput = process.readAllStandardOutput();
}

} // namespace

bool ProcessRunner::Result::exitedCleanly() const
{
    // The exit code means something only after a normal exit, not after a crash or a kill.
    return started && exitStatus == QProcess::NormalExit && exitCode == 0;
}

QString ProcessRunner::Result::errorText() const
{
    // A program that never started has no error stream, so the reason for that stands in for it.
    return started ? errorStreamText(standardError) : failure;
}

QString ProcessRunner::Result::firstErrorLine() const
{
    const QStringList lines = errorText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        if (!line.trimmed().isEmpty())
            return line.trimmed();
    }
    return QString();
}

QString ProcessRunner::resolve(const QString &program)
{
    if (program.isEmpty())
        return QString();
    return QStandardPaths::findExecutable(program);
}

ProcessRunner::Result ProcessRunner::run(const ProcessCommand &command, int stepMs, const QByteArray &input)
{
    Result result;
    GroupedProcess process(command.endsWithCaller);
    if (!launch(process, command, stepMs, result))
        return result;
    if (!input.isEmpty())
        process.write(input);
    // The child sees the end of its input once the pending bytes are written; one that reads to
    // the end would otherwise never finish.
    process.closeWriteChannel();
    waitForEnd(process, stepMs);
    collect(process, result);
    return result;
}

// A conversation with one reply: answer is asked again with the whole output so far each time it
// grows, until it returns some text.
ProcessRunner::Result ProcessRunner::runAnswering(const ProcessCommand &command, int stepMs, const Answer &answer,
                                                  const Watch &watch)
{
    bool answered = false;
    return runConversing(
        command, stepMs,
        [&](const QByteArray &output, int) {
            Reply reply;
            if (!answered)
                reply.text = answer(output);
            // An empty answer means not yet: nothing is sent and the input stays open. The first
            // text is sent and closes the input, after which runConversing() asks no more.
            answered = reply.closeInput = !reply.text.isEmpty();
            return reply;
        },
        watch);
}

ProcessRunner::Result ProcessRunner::runConversing(const ProcessCommand &command, int stepMs, const Conversation &reply,
                                                   const Watch &watch)
{
    Result result;
    TerminalProcess *terminal = nullptr;
    std::unique_ptr<QProcess> process;
    // A watch that can interrupt needs a terminal to do it through. The unique_ptr owns the
    // process in both cases; terminal only points at the same object and is null without one.
    if (watch.interrupt) {
        terminal = new TerminalProcess;
        process.reset(terminal);
    } else {
        process = std::make_unique<GroupedProcess>(command.endsWithCaller);
    }
    if (!launch(*process, command, stepMs, result))
        return result;
    // Error output comes on its own channel, which waitForReadyRead() does not wake for.
    const int waitMs = watch.errorOutput || watch.interrupt ? std::min(stepMs, 100) : stepMs;
    bool inputOpen = true;
    // Where the output after the last reply begins: if a reply went out at 40 bytes, the next call
    // gets 40 and can tell new text from what it has answered.
    int unansweredFrom = 0;
    // Differs from the size of empty output, so reply is called once before the program has
    // written anything and may speak first.
    int seen = -1;
    bool interrupted = false;
    QByteArray output;
    QByteArray errors;
    for (;;) {
        output += process->readAllStandardOutput();
        if (watch.errorOutput) {
            const QByteArray more = process->readAllStandardError();
            if (!more.isEmpty()) {
                errors += more;
                watch.errorOutput(more);
            }
        }
        if (terminal) {
            // Read whether or not it is answered: a full terminal would stop the program.
            const QByteArray shown = terminal->readTerminal();
            // Text on the terminal before any output collected so far is taken as a prompt nobody
            // here can answer. The program is interrupted and the text kept for the caller. The
            // output is read first in each turn, so that output which has already arrived prevents
            // this.
            if (!shown.isEmpty() && output.isEmpty() && errors.isEmpty() && !interrupted) {
                terminal->interrupt();
                interrupted = true;
                result.interruptedPrompt = shown;
            }
        }
        // Asked on each turn until one interrupt has been sent; the flag keeps a second from
        // following.
        if (terminal && !interrupted && watch.interrupt()) {
            terminal->interrupt();
            interrupted = true;
        }
        // Asked only when the output has grown, so that a waiting program does not get the same
        // reply twice.
        if (inputOpen && output.size() != seen && process->state() == QProcess::Running) {
            seen = output.size();
            const Reply next = reply(output, unansweredFrom);
            if (!next.text.isEmpty()) {
                process->write(next.text);
                unansweredFrom = output.size();
            }
            if (next.closeInput) {
                process->closeWriteChannel();
                inputOpen = false;
            }
        }
        // Tested after the reads and the reply; what arrived in between is left for collect().
        if (process->state() == QProcess::NotRunning)
            break;
        // Returns after waitMs even without output, so with a stepMs of 1000 and a watch the error
        // stream and the interrupt are still looked at about every 100 ms.
        process->waitForReadyRead(waitMs);
    }
    if (inputOpen)
        process->closeWriteChannel();
    collect(*process, result);
    // collect() found only the rest; the part read in the loop belongs before it.
    result.standardOutput.prepend(output);
    // The watcher gets the rest before the earlier errors are put in front, or it would hear those
    // twice.
    if (watch.errorOutput && !result.standardError.isEmpty())
        watch.errorOutput(result.standardError);
    result.standardError.prepend(errors);
    return result;
}

bool ProcessRunner::FeedResult::allExitedCleanly() const
{
    // With no producers the consumer alone decides. A producer that was never reached has started
    // false, so a stream cut short does not pass.
    return consumer.exitedCleanly()
           && std::all_of(producers.cbegin(), producers.cend(), [](const Result &r) { return r.exitedCleanly(); });
}

ProcessRunner::FeedResult ProcessRunner::runFeeding(const QByteArray &first, const QVector<ProcessCommand> &producers,
                                                    const ProcessCommand &consumer, int stepMs,
                                                    const OutputSink &consumerOutput)
{
    FeedResult feed;
    // One result for each producer at the same index, also for those that are never started.
    feed.producers.resize(producers.size());
    GroupedProcess to(consumer.endsWithCaller);
    bool ready = prepare(to, consumer, feed.consumer);
    // All programs are looked up before any is started, so a missing one leaves no half-fed
    // consumer, and each missing one gets its own failure.
    for (int i = 0; i < producers.size(); ++i) {
        if (resolve(producers.at(i).program).isEmpty()) {
            feed.producers[i].failure = tr("program not found: %1").arg(producers.at(i).program);
            ready = false;
        }
    }
    if (!ready)
        return feed;
    // Output nobody asked for is dropped by the system instead of piling up in memory.
    if (!consumerOutput)
        to.setStandardOutputFile(QProcess::nullDevice());
    to.start(QIODevice::ReadWrite);
    if (!started(to, stepMs, feed.consumer))
        return feed;

    const auto passOutput = [&] {
        if (consumerOutput && to.bytesAvailable() > 0)
            consumerOutput(to.readAllStandardOutput());
    };
    // Returns once the data has left this process's buffer or the consumer has ended; false means
    // the latter. Output is passed on here too, so the sink hears of progress during the feed.
    const auto feedConsumer = [&](const QByteArray &data) {
        to.write(data);
        while (to.bytesToWrite() > 0 && to.state() == QProcess::Running)
            to.waitForBytesWritten(stepMs);
        passOutput();
        return to.state() == QProcess::Running;
    };
    if (!first.isEmpty())
        feedConsumer(first);
    // One producer at a time, in order: their streams reach the consumer joined end to end, after
    // first.
    for (int i = 0; i < producers.size() && to.state() == QProcess::Running; ++i) {
        GroupedProcess from(producers.at(i).endsWithCaller);
        prepare(from, producers.at(i), feed.producers[i]);
        from.start(QIODevice::ReadOnly);
        if (!started(from, stepMs, feed.producers[i]))
            break;
        // Each chunk reaches the consumer before the next is read, so neither side's
        // buffer grows without bound.
        for (;;) {
            // The buffer is tested before the state, since a producer that has ended may still
            // have unread output.
            if (from.bytesAvailable() == 0) {
                if (from.state() == QProcess::NotRunning)
                    break;
                from.waitForReadyRead(stepMs);
                continue;
            }
            if (!feedConsumer(from.readAllStandardOutput())) {
                // the reader is gone: the rest of the stream has nowhere to go
                from.kill();
                break;
            }
        }
        waitForEnd(from, stepMs);
        collect(from, feed.producers[i]);
    }
    // Only now, after the last producer, may the consumer see the end of its input.
    to.closeWriteChannel();
    while (to.state() != QProcess::NotRunning) {
        to.waitForFinished(stepMs);
        passOutput();
    }
    passOutput();
    // Its output has gone to the sink or the null device by now, so standardOutput stays empty in
    // this result.
    collect(to, feed.consumer);
    return feed;
}

// The program goes on after this call and is not waited for. failure must not be null; it is
// written only when the result is false.
bool ProcessRunner::startDetached(const ProcessCommand &command, QString *failure)
{
    QProcess process;
    Result result;
    if (!prepare(process, command, result)) {
        *failure = result.failure;
        return false;
    }
    if (!process.startDetached()) {
        *failure = process.errorString();
        return false;
    }
    return true;
}

ProcessRunner::ProcessRunner(const QVector<ProcessCommand> &commands, int timeLimitMs, QObject *parent)
    : QObject(parent)
    , m_commands(commands)
    , m_timeLimitMs(timeLimitMs)
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    // Results are appended as commands end, so their number is the index of the running command.
    // Killing it brings finished(), so the run records it and goes on to the next command.
    connect(m_timer, &QTimer::timeout, this, [this] {
        qDebug().noquote() << "ProcessRunner:" << m_commands.at(m_results.size()).program << "did not end in time";
        m_process->kill();
    });
}

ProcessRunner::~ProcessRunner() = default;

void ProcessRunner::start()
{
    startNext();
}

void ProcessRunner::startNext()
{
    // Goes round again only for a command that cannot be prepared. Its failure is recorded as its
    // result, which keeps results and commands at the same index.
    while (m_results.size() < m_commands.size()) {
        Result result;
        auto *process = new QProcess(this);
        if (!prepare(*process, m_commands.at(m_results.size()), result)) {
            process->deleteLater();
            m_results.append(result);
            continue;
        }
        m_process = process;
        connect(m_process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
                &ProcessRunner::onCommandEnded);
        // A failed start brings no finished(). Other errors, such as a crash, are followed by it,
        // and acting on them here would count the command twice.
        connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                onCommandEnded();
        });
        m_process->start(QIODevice::ReadWrite);
        // These commands get no input; one that reads sees the end at once.
        m_process->closeWriteChannel();
        // The limit is for each command, not for the whole list.
        m_timer->start(m_timeLimitMs);
        return;
    }
    // Always from the event loop, also when no command could start, so that the caller
    // hears of the end after start() has returned.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The object deletes itself after this signal, so it must be made with new, and the
            // receiver must not keep using it.
            Q_EMIT finished(m_results);
            deleteLater();
        },
        Qt::QueuedConnection);
}

void ProcessRunner::onCommandEnded()
{
    m_timer->stop();
    Result result;
    // Both a failed start and an end lead here; error() tells them apart.
    result.started = m_process->error() != QProcess::FailedToStart;
    if (result.started)
        collect(*m_process, result);
    else
        result.failure = m_process->errorString();
    m_results.append(result);
    // No further signal of this process may record a second result. It is deleted later because
    // this call may come from one of its own signals.
    m_process->disconnect(this);
    m_process->deleteLater();
    m_process = nullptr;
    // Comes after the append, since the number of results selects the next command.
    startNext();
}
