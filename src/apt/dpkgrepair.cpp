// SPDX-License-Identifier: GPL-3.0-or-later
#include "apt/dpkgrepair.h"

#include "apt/aptconversation.h"
#include "apt/aptdebconf.h"
#include "apt/pkexecend.h"
#include "io/processcommand.h"
#include "io/processrunner.h"
#include "io/systempaths.h"

#include <QCoreApplication>

// Runs dpkg's pending configuration and turns its end into an AptOutcome. command() wraps the
// plain dpkg command with what debconf needs; run() first checks that the programs exist, then
// runs the wrapped command while conffile questions go through AptConversation and debconf's
// through AptDebconf. The result is then sorted into not started, done, not authorized, or failed
// with a message.
ProcessCommand DpkgRepair::command(const SystemPaths &paths, const AptDebconf &debconf)
{
    return debconf.command(ProcessCommand::dpkgConfigurePending(paths));
}

AptOutcome DpkgRepair::run(const SystemPaths &paths, const std::function<bool(const ConffileQuestion &)> &askConffile,
                           const DebconfSocket::Ask &askDebconf)
{
    AptOutcome outcome;
    const ProcessCommand plain = ProcessCommand::dpkgConfigurePending(paths);
    // Looks up both the program and its first argument, the program it is to start, so a missing
    // one is named in the message before anything runs.
    for (const QString &program : {plain.program, plain.arguments.value(0)}) {
        if (ProcessRunner::resolve(program).isEmpty()) {
            outcome.kind = AptOutcome::Kind::ProgramMissing;
            outcome.message = program;
            return outcome;
        }
    }
    // A package's configuration may ask debconf's questions: the window asks them, as in a task.
    AptDebconf debconf(askDebconf);
    // dpkg is never stopped halfway: that is what left the system so.
    AptConversation conversation(askConffile);
    const ProcessRunner::Result result = ProcessRunner::runConversing(
        command(paths, debconf), paths.waitStepMs,
        [&](const QByteArray &output, int unansweredFrom) { return conversation.reply(output, unansweredFrom); },
        debconf.watch(ProcessRunner::Watch()));
    // Taken before the first return below, so every outcome of a run carries the note, a failed
    // one too.
    outcome.debconfNote = debconf.note();
    if (!result.started) {
        outcome.message = result.errorText();
        return outcome;
    }
    if (result.exitedCleanly()) {
        outcome.kind = AptOutcome::Kind::Done;
        return outcome;
    }
    outcome.message = result.errorText().trimmed();
    // dpkg's own failures end with 1 or 2, after its words on the error stream.
    const AptOutcome::Kind authorization = PkexecEnd::kindOf(result);
    // An authorization failure is believed only if nothing was written to standard output: output
    // means that dpkg did run and the exit code is its own.
    if (authorization != AptOutcome::Kind::Failed && result.standardOutput.isEmpty()) {
        outcome.kind = authorization;
        outcome.message = PkexecEnd::words(result);
        return outcome;
    }
    // A failure without any words still gets a message, made from the exit code.
    if (outcome.message.isEmpty())
        outcome.message =
            QCoreApplication::translate("DpkgRepair", "dpkg ended with exit code %1").arg(result.exitCode);
    return outcome;
}
