// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/upgradetasks.h"

#include <QSet>

#include <algorithm>

// Turns upgrade candidates into an APT task, for chosen packages or for all. Held candidates never
// count as offered, and a default AptTask is returned when nothing is left to do. Names are
// matched by the catalogue's name, but the task carries APT's name with the exact version.
AptTask UpgradeTasks::chosen(const UpgradeList &candidates, const QStringList &names)
{
    const QSet<QString> wanted(names.cbegin(), names.cend());
    AptTask task = AptTask::changes({});
    for (const UpgradeCandidate &candidate : candidates) {
        if (!candidate.held && wanted.contains(candidate.name))
            task.packages << candidate.entry();
    }
    return task.packages.isEmpty() ? AptTask() : task;
}

AptTask UpgradeTasks::all(const UpgradeList &candidates)
{
    // The count only decides whether to run; the full upgrade is given no package list.
    return offeredCount(candidates) > 0 ? AptTask::fullUpgrade() : AptTask();
}

int UpgradeTasks::offeredCount(const UpgradeList &candidates)
{
    return int(std::count_if(candidates.cbegin(), candidates.cend(),
                             [](const UpgradeCandidate &candidate) { return !candidate.held; }));
}
