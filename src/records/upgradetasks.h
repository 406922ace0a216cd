// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "records/apttask.h"
#include "records/upgradecandidate.h"

#include <QStringList>

// The APT tasks that upgrade what can be upgraded. Held packages are never named: a hold says
// that the installed version is to stay.
class UpgradeTasks
{
public:
    // The chosen packages (by name) at exactly their candidates, in one run; an empty task
    // when none of them can be upgraded.
    static AptTask chosen(const UpgradeList &candidates, const QStringList &names);
    // Everything, as a full upgrade: new dependencies may come and packages may go, which the
    // plan shows; held packages stay. An empty task when nothing but held packages is left.
    static AptTask all(const UpgradeList &candidates);
    // How many of the candidates are offered: those not held.
    static int offeredCount(const UpgradeList &candidates);
};
