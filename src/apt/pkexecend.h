// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "apt/aptrun.h"
#include "io/processrunner.h"

// How pkexec ended when it did not run its command. It says so with its own exit codes: 126
// when the user dismissed the prompt, 127 when the user was not authorised ("Not authorized")
// and also when it could not ask at all (polkit's daemon not reachable, no authentication
// agent, or its own password prompt on a terminal that nobody reads): those two must not read
// alike, the second is no answer of the user's.
class PkexecEnd
{
public:
    // AuthorizationRefused, AuthorizationUnavailable, or Failed when the command ran (or the
    // end is not pkexec's own).
    static AptOutcome::Kind kindOf(const ProcessRunner::Result &result);
    // pkexec's own words for the details: its error stream, after the prompt it showed on the
    // terminal when there was one.
    static QString words(const ProcessRunner::Result &result);
};
