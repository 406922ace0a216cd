// SPDX-License-Identifier: GPL-3.0-or-later
#include "apt/pkexecend.h"

AptOutcome::Kind PkexecEnd::kindOf(const ProcessRunner::Result &result)
{
    if (!result.started || result.exitStatus != QProcess::NormalExit)
        return AptOutcome::Kind::Failed;
    if (result.exitCode == 126)
        return AptOutcome::Kind::AuthorizationRefused;
    if (result.exitCode != 127)
        return AptOutcome::Kind::Failed;
    // pkexec's words are its own, untranslated: "Error executing command as another user: Not
    // authorized" after a refusal; "Error getting authority: …", "Error checking for
    // authorization …", "… No authentication agent found." when it could not ask. Other words
    // with 127 are not pkexec's ("Cannot run program …", a program it ran).
    const QString words = result.errorText().trimmed();
    if (words.contains(QLatin1String("Not authorized")))
        return AptOutcome::Kind::AuthorizationRefused;
    return words.startsWith(QLatin1String("Error ")) ? AptOutcome::Kind::AuthorizationUnavailable
                                                     : AptOutcome::Kind::Failed;
}
