// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/undoplanner.h"

#include <QSet>

namespace {

// "zz-app", or "zz-lib:i386" where the log named an architecture: APT then takes that one.
QString target(const PackageChange &change)
{
    // "all" is left off like an empty architecture: a change to "zz-doc" logged with "all" gives
    // "zz-doc", not "zz-doc:all".
    if (change.arch.isEmpty() || change.arch == QLatin1String("all"))
        return change.name;
    return change.name + QLatin1Char(':') + change.arch;
}

} // namespace

UndoPlanner::Packages UndoPlanner::packagesOf(const HistoryEntry &entry, const QList<AM::AppInfo> &apps)
{
    QSet<QString> names;
    for (const PackageChange &change : entry.changes)
        names.insert(change.name);
    Packages packages;
    for (const AM::AppInfo &app : apps) {
        if (!names.contains(app.pkgName))
            continue;
        // Records that share a pkgName add to one list, so the offered versions are not kept apart
        // by architecture. A name without any record gets no list at all.
        QStringList &offered = packages.offered[app.pkgName];
        for (const AM::PkgInfo &version : app.pkgInfoList)
            offered.append(version.version);
    }
    return packages;
}

UndoPlanner::Plan UndoPlanner::plan(const HistoryEntry &entry, const Packages &packages)
{
    Plan plan;
    for (const PackageChange &change : entry.changes) {
        switch (change.action) {
        case PackageChange::Action::Reinstall:
            break; // the version stayed: nothing to take back
        case PackageChange::Action::Install:
            // A trailing minus asks APT to remove the package: an install of "zz-lib" for i386
            // becomes "zz-lib:i386-".
            plan.entries.append(target(change) + QLatin1Char('-'));
            break;
        case PackageChange::Action::Remove:
        case PackageChange::Action::Purge:
        case PackageChange::Action::Upgrade:
        case PackageChange::Action::Downgrade:
            // Back to the version the run replaced.
            if (change.oldVersion.isEmpty())
                break;
            // The version must match as an exact string. An upgrade of "zz-app" from 1.0 to 1.1
            // gives "zz-app=1.0" if 1.0 is still offered, else "zz-app 1.0" goes to missing. A
            // package that packagesOf() found no record for has an empty list here, so it counts
            // as missing too.
            if (packages.offered.value(change.name).contains(change.oldVersion))
                plan.entries.append(target(change) + QLatin1Char('=') + change.oldVersion);
            else
                plan.missing.append(change.name + QLatin1Char(' ') + change.oldVersion);
            break;
        }
    }
    return plan;
}

QString UndoPlanner::missingText(const Plan &plan)
{
    if (plan.missing.isEmpty())
        return QString();
    return tr("No repository offers these versions any more; they cannot be brought back: %1.")
        .arg(plan.missing.join(QStringLiteral(", ")));
}
