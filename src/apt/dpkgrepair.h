// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "apt/aptrun.h"
#include "apt/debconfsocket.h"
#include "io/processcommand.h"

class AptDebconf;
struct SystemPaths;

// Finishes what an interrupted dpkg left: `dpkg --configure -a` through the privileged
// program, which configures every unpacked package and runs the pending triggers. Blocks the
// calling thread while dpkg runs; knows nothing of threads.
class DpkgRepair
{
public:
    // askConffile answers dpkg's questions of changed configuration files, askDebconf the
    // maintainer scripts' debconf questions, as for a task.
    static AptOutcome run(const SystemPaths &paths,
                          const std::function<bool(const ConffileQuestion &)> &askConffile = {},
                          const DebconfSocket::Ask &askDebconf = {});

    // What runs: pkexec clears the environment, so debconf's front end and its socket are
    // named in the arguments (env … dpkg --configure -a).
    static ProcessCommand command(const SystemPaths &paths, const AptDebconf &debconf);
};
