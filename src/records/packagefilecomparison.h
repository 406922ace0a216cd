// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace AM {
struct AppInfo;
}

// How the version of a package file stands against the installed version of its package and
// the newest version the repositories offer, in Debian's order of versions.
struct PackageFileComparison
{
    enum class Standing {
        NotInstalled,
        Downgrade, // the installed version is newer than the file's
        Same,
        Upgrade, // the installed version is older than the file's
    };

    Standing installed = Standing::NotInstalled;
    QString installedVersion;
    QString newestOffered; // empty when no repository offers the package
    int offeredOrder = 0;  // below, at or above zero: the offered version is older, the same, newer

    // record: the catalogue's record of the file's package, null when it knows none.
    static PackageFileComparison of(const QString &fileVersion, const AM::AppInfo *record);
};
