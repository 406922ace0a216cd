// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "apt/aptplan.h"
#include "records/appinfo.h"
#include "records/apttask.h"
#include "records/upgradecandidate.h"

#include <QByteArray>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

// What the user should know about the packages of a plan before confirming it: marked
// Essential, of priority required or important, this program's own, the desktop's own.
class PlanReview
{
public:
    // This program's package.
    static QString ownPackage() { return QStringLiteral("zelk-app-manager"); }
    // The packages a desktop session is made of: display managers, the X server, and the
    // session, shell, panel and window manager of the common desktops with their meta packages.
    static const QSet<QString> &desktopPackages();
    // The files a process has mapped (its libraries and plugins), from /proc/<pid>/maps.
    static QSet<QString> mappedFiles(const QByteArray &maps);

    // Fills in each change's facts from the catalogue. programFiles: the files this program
    // has loaded; a package that installed one of them is marked as this program's.
    static void annotate(AptPlan &plan, const QMap<QString, AM::AppInfo> &catalogue, const QSet<QString> &programFiles);

    // Marks the security updates among the changes, gives what is kept back its versions and
    // the reason, and when APT gave no figure, the disk space from the installed sizes.
    static void annotateUpgrades(AptPlan &plan, const UpgradeList &candidates);

    // What an install task names, as far as the catalogue knows without asking APT: each
    // "name=version" entry upgraded, downgraded or installed, each "name-" removed. For a plan
    // that is refused before APT is asked, so that its words fit the task.
    static AptPlan namedChanges(const AptTask &task, const QMap<QString, AM::AppInfo> &catalogue);

    // A change that the user should look at twice.
    static bool isCritical(const AptPlan::Change &change);
    // Sum of the known download sizes of what comes; -1 when one is unknown or nothing comes.
    static qint64 downloadSize(const AptPlan &plan);
    // Sum of the installed sizes of what goes, in KiB; -1 when one is unknown.
    static qint64 freedSize(const AptPlan &plan);
};
