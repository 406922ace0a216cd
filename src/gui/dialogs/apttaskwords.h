// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "apt/aptplan.h"
#include "records/apttask.h"

#include <QCoreApplication>
#include <QString>

class AptTaskController;

// What a task does in the words its texts use: an install entry "zz-app=2.0" is an upgrade
// when the plan (or the run's own lists) has zz-app upgraded, several entries are the changes
// the user marked unless each one is an upgrade.
class AptTaskWords
{
    Q_DECLARE_TR_FUNCTIONS(AptTaskWords)

public:
    enum class Kind { Install, Upgrade, Downgrade, Remove, Purge, Autoremove, Changes, Fetch };

    static Kind kind(const AptTask &task, const AptPlan &plan);
    // The same from what APT listed when it ran ("zz-app (1.0 => 2.0)").
    static Kind kind(const AptTask &task, const AptPlan::Listing &listed);
    // Several entries in one install run, or one that takes a package away.
    static bool isBatch(const AptTask &task);

    // A button's words while the confirmed run runs: "Installing…", "Upgrading…", "Removing…".
    static QString runningText(Kind kind);
    // The words of the button whose task is on its way: "Checking…" while APT is asked, none
    // while the plan is shown (nothing is confirmed: the button is only disabled), "Waiting…"
    // while the confirmed run waits for the package system's lock, then what the run does.
    static QString busyText(const AptTaskController &tasks);
    // Why this program did not start the task, reason being its own words (not APT's).
    static QString notStartedText(Kind kind, const QString &reason);
    // That the run failed, naming the task; names: the task's packages as read.
    static QString failedText(Kind kind, const QString &names);
    // The title of a plan that cannot be confirmed; names: the task's packages as read.
    static QString refusedTitle(Kind kind, const QString &names);
    // "zz-app 1.0 → 2.0" for each entry "zz-app (1.0 => 2.0)", the name alone where APT
    // showed no versions.
    static QString changedNames(const QStringList &entries);
};
