// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "history/packagehistory.h"
#include "records/appinfo.h"
#include "records/apttask.h"

#include <QCoreApplication>
#include <QHash>
#include <QStringList>

// How to take back one past run: what it installed goes, what it removed comes again, and
// what it upgraded or downgraded returns to the version it replaced, in one run of APT.
// Versions that no repository offers any more cannot come back: they are named, not dropped.
class UndoPlanner
{
    Q_DECLARE_TR_FUNCTIONS(UndoPlanner)

public:
    // The versions the repositories offer, by package name. What is installed now is left to
    // APT: the window's records may not have seen a change made a moment ago, and APT's plan
    // says what is left to do (a package gone since is "not installed, so not removed").
    struct Packages
    {
        QHash<QString, QStringList> offered;
    };

    struct Plan
    {
        QStringList entries; // for AptTask::changes()
        QStringList missing; // "zz-app 1.0": the versions no repository offers
        AptTask task() const { return AptTask::changes(entries); }
    };

    // The facts of the packages the entry names, out of the catalogue's records.
    static Packages packagesOf(const HistoryEntry &entry, const QList<AM::AppInfo> &apps);
    // What takes the entry back; a reinstall changed no version and has nothing to take back.
    static Plan plan(const HistoryEntry &entry, const Packages &packages);
    // One sentence for the plan dialog naming what cannot be taken back; empty when all can.
    static QString missingText(const Plan &plan);
};
