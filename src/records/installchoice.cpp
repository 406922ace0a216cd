// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/installchoice.h"

#include "records/debianversion.h"

// Tells what installing a chosen version would do to an application, and picks the default version
// by the same Debian order. Another architecture counts as a fresh install, so versions are
// compared only within one architecture.
InstallChoice::Kind InstallChoice::kindOf(const AM::AppInfo &app, const AM::PkgInfo &chosen)
{
    if (!app.isInstalled || app.installedPkgInfo.arch != chosen.arch)
        return Kind::Install;
    const int order = DebianVersion::compare(chosen.version, app.installedPkgInfo.version);
    if (order > 0)
        return Kind::Upgrade;
    if (order < 0)
        return Kind::Downgrade;
    return Kind::Current;
}

AM::PkgInfo InstallChoice::candidate(const AM::AppInfo &app)
{
    const AM::PkgInfo *best = nullptr;
    for (const AM::PkgInfo &pkg : app.pkgInfoList) {
        // Strictly greater, so the first listed of equal versions stays.
        if (!best || DebianVersion::compare(pkg.version, best->version) > 0)
            best = &pkg;
    }
    return best ? *best : AM::PkgInfo();
}
