// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "records/appinfo.h"

// The information text of the panes: a local section and a repository section, each version
// in the same fifteen-line block.
class PkgInfoText
{
public:
    // reasons: lines on why the package is there (or what is left of it), shown at the top of
    // the local section.
    static QString appInfo(const AM::AppInfo &info, const QString &reasons = QString());
    // One block; the desktop-entry values are empty for a repository version.
    static QString versionBlock(const QString &appName, const AM::PkgInfo &pkg, const QString &desktopPath,
                                const QString &exec, const QString &execPath);
};
