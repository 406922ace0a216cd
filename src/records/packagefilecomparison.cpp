// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/packagefilecomparison.h"

#include "records/appinfo.h"
#include "records/debianversion.h"

namespace {

// Places a package file's version between the installed version and the newest one offered.
// Without a record the result keeps its defaults: not installed, nothing offered.
int sign(int value)
{
    return (value > 0) - (value < 0);
}

} // namespace

PackageFileComparison PackageFileComparison::of(const QString &fileVersion, const AM::AppInfo *record)
{
    PackageFileComparison comparison;
    if (!record)
        return comparison;
    if (record->isInstalled) {
        comparison.installedVersion = record->installedPkgInfo.version;
        const int order = DebianVersion::compare(fileVersion, comparison.installedVersion);
        comparison.installed = order > 0 ? Standing::Upgrade : order < 0 ? Standing::Downgrade : Standing::Same;
    }
    for (const AM::PkgInfo &offered : record->pkgInfoList) {
        // An empty string means none was seen yet, so the first version is taken without a
        // comparison.
        if (comparison.newestOffered.isEmpty() || DebianVersion::compare(offered.version, comparison.newestOffered) > 0)
            comparison.newestOffered = offered.version;
    }
    // The offered version stands first here, while the file's does above: file 1.2 with 1.0
    // installed and 1.3 offered gives Upgrade and 1.
    if (!comparison.newestOffered.isEmpty())
        comparison.offeredOrder = sign(DebianVersion::compare(comparison.newestOffered, fileVersion));
    return comparison;
}
