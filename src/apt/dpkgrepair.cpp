// SPDX-License-Identifier: GPL-3.0-or-later
#include "apt/dpkgrepair.h"

#include "apt/aptconversation.h"
#include "io/processcommand.h"
#include "io/processrunner.h"
#include "io/systempaths.h"

#include <QCoreApplication>

AptOutcome DpkgRepair::run(const SystemPaths &paths, const std::function<bool(const ConffileQuestion &)> &askConffile)
{
    AptOutcome outcome;
    const ProcessCommand command = ProcessCommand::dpkgConfigurePending(paths);
    for (const QString &program : {command.program, command.arguments.value(0)}) {
        if (ProcessRunner::resolve(program).isEmpty()) {
            outcome.kind = AptOutcome::Kind::ProgramMissing;
            outcome.message = program;
            return outcome;
        }
    }
    // dpkg is never stopped halfway: that is what left the system so.
    AptConversation conversation(askConffile);
    const ProcessRunner::Result result =
        ProcessRunner::runConversing(command, paths.waitStepMs, [&](const QByteArray &output, int unansweredFrom) {
            return conversation.reply(output, unansweredFrom);
        });
    if (!result.started) {
        outcome.message = result.errorText();
        return outcome;
    }
    if (result.exitedCleanly()) {
        outcome.kind = AptOutcome::Kind::Done;
        return outcome;
    }
    outcome.message = result.errorText().trimmed();
    // pkexec's codes for a prompt dismissed (126) or a user not authorised (127); dpkg's own
    // failures end with 1 or 2, after its words on the error stream.
    if (result.exitStatus == QProcess::NormalExit && (result.exitCode == 126 || result.exitCode == 127)
        && result.standardOutput.isEmpty()) {
        outcome.kind = AptOutcome::Kind::AuthorizationRefused;
        return outcome;
    }
    if (outcome.message.isEmpty())
        outcome.message =
            QCoreApplication::translate("DpkgRepair", "dpkg ended with exit code %1").arg(result.exitCode);
    return outcome;
}
