// SPDX-License-Identifier: GPL-3.0-or-later
#include "apt/pkexecend.h"

AptOutcome::Kind PkexecEnd::kindOf(const ProcessRunner::Result &result)
{
    if (!result.started || result.exitedCleanly())
        return AptOutcome::Kind::Failed;
    // It asked for a password on the run's own terminal, which nobody reads: the desktop
    // has no agent to ask, whatever pkexec made of the interrupted prompt.
    if (!result.interruptedPrompt.isEmpty())
        return AptOutcome::Kind::AuthorizationUnavailable;
    if (result.exitStatus != QProcess::NormalExit)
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

QString PkexecEnd::words(const ProcessRunner::Result &result)
{
    QString said = result.errorText().trimmed();
    if (result.interruptedPrompt.isEmpty())
        return said;
    // What it asked on the terminal comes first: it is why nothing ran.
    const QString asked = QString::fromUtf8(result.interruptedPrompt).trimmed();
    return said.isEmpty() ? asked : asked + QLatin1Char('\n') + said;
}
