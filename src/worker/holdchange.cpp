// SPDX-License-Identifier: GPL-3.0-or-later
#include "worker/holdchange.h"

#include "apt/pkexecend.h"
#include "io/processcommand.h"

// Runs apt-mark through a ProcessRunner and turns its result into an AptOutcome. start() looks for
// both programs first, then starts a runner whose end clears m_runner and emits finished().
// m_runner doubles as the running flag, so it must be cleared for another change to start.
HoldChange::HoldChange(const SystemPaths &paths, QObject *parent)
    : QObject(parent)
    , m_paths(paths)
{
}

bool HoldChange::start(const QString &pkgName, bool hold)
{
    if (isRunning())
        return false;
    // A missing program still returns true, because finished() follows with its name; no runner
    // exists then, so isRunning() stays false.
    for (const QString &program : {m_paths.privilegedProgram, QStringLiteral("apt-mark")}) {
        if (ProcessRunner::resolve(program).isEmpty()) {
            AptOutcome missing;
            missing.kind = AptOutcome::Kind::ProgramMissing;
            missing.message = program;
            // Reported as a run's end is: after the caller has returned.
            QMetaObject::invokeMethod(
                this, [this, pkgName, hold, missing] { Q_EMIT finished(pkgName, hold, missing); },
                Qt::QueuedConnection);
            return true;
        }
    }
    const QString mark = hold ? QStringLiteral("hold") : QStringLiteral("unhold");
    // The runner deletes itself once it has reported.
    m_runner = new ProcessRunner({ProcessCommand::aptMark(m_paths, mark, {pkgName})}, kTimeLimitMs, this);
    connect(m_runner, &ProcessRunner::finished, this,
            [this, pkgName, hold](const QVector<ProcessRunner::Result> &results) {
                // Over: the runner goes by itself once it has reported.
                m_runner.clear();
                // m_runner is already clear, so a slot of finished() can start the next change.
                // value(0) gives a default Result if the list is empty.
                Q_EMIT finished(pkgName, hold, outcomeOf(results.value(0)));
            });
    m_runner->start();
    return true;
}

AptOutcome HoldChange::outcomeOf(const ProcessRunner::Result &result)
{
    AptOutcome outcome;
    if (!result.started) {
        outcome.kind = AptOutcome::Kind::Failed;
        outcome.message = result.failure;
    } else if (result.exitedCleanly()) {
        outcome.kind = AptOutcome::Kind::Done;
    } else if (PkexecEnd::kindOf(result) != AptOutcome::Kind::Failed) {
        outcome.kind = PkexecEnd::kindOf(result);
        outcome.message = result.errorText().trimmed();
    } else {
        outcome.kind = AptOutcome::Kind::Failed;
        outcome.message = result.errorText().trimmed();
        // With nothing on the error output, an exit code of 100 is reported as "exit code 100".
        if (outcome.message.isEmpty())
            outcome.message = QStringLiteral("exit code %1").arg(result.exitCode);
    }
    return outcome;
}
