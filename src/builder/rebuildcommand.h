// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "io/systempaths.h"
#include "records/appinfo.h"
#include "records/buildreport.h"

#include <QCoreApplication>
#include <QStringList>

class QTextStream;

// The builder's command-line entry, for a package that only the administrator may read in
// full:
//     zelk-app-manager-rebuild <name>[:<arch>] <folder>
// Run with administrator rights through the privileged-command program, it builds the
// installed package as the job does and hands the package file to the user who asked for
// it (pkexec's PKEXEC_UID, else the caller): owned by that user, in that user's folder,
// which must belong to them. Prints the file's path; on failure the reason, on the error
// stream, and an exit status that tells the outcome.
class RebuildCommand
{
    Q_DECLARE_TR_FUNCTIONS(RebuildCommand)

public:
    enum Status { Built = 0, Failed = 1, Usage = 2, Refused = 3, Unreadable = 4 };

    static int run(const QStringList &arguments, const SystemPaths &paths, QTextStream &out, QTextStream &err);
    // The outcome that an exit status of run() stands for.
    static BuildReport::Outcome outcomeOf(int status);
    // The installed package as the job knows it: version and architecture from the dpkg
    // status file, the file list from dpkg's info folder. Only the name when it has no record.
    static AM::AppInfo installedPackage(const SystemPaths &paths, const QString &pkgName, const QString &arch);
};
