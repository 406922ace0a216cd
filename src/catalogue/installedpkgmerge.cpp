// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/installedpkgmerge.h"

void InstalledPkgMerge::merge(AM::AppInfo &app, const AM::PkgInfo &installed)
{
    app.pkgName = installed.pkgName;
    app.isInstalled = true;
    app.installedPkgInfo = installed;
    for (const AM::PkgInfo &offered : qAsConst(app.pkgInfoList)) {
        if (offered.version == installed.version) {
            app.installedPkgInfo.pkgSize = offered.pkgSize;
            app.installedPkgInfo.downloadUrl = offered.downloadUrl;
            app.installedPkgInfo.digest = offered.digest; // the digest goes with the address
            // The status file holds the English text; the repository's may be in the user's language.
            if (offered.descriptionTranslated) {
                app.installedPkgInfo.description = offered.description;
                app.installedPkgInfo.descriptionTranslated = true;
            }
            break;
        }
    }
}
