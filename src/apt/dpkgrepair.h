// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "apt/aptrun.h"

struct SystemPaths;

// Finishes what an interrupted dpkg left: `dpkg --configure -a` through the privileged
// program, which configures every unpacked package and runs the pending triggers. Blocks the
// calling thread while dpkg runs; knows nothing of threads.
class DpkgRepair
{
public:
    // askConffile answers dpkg's questions of changed configuration files, as for a task.
    static AptOutcome run(const SystemPaths &paths,
                          const std::function<bool(const ConffileQuestion &)> &askConffile = {});
};
