// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "records/appinfo.h"

// The information text of the panes: a local section and a repository section, each version
// in the same fifteen-line block.
class PkgInfoText
{
public:
    static QString appInfo(const AM::AppInfo &info);
    // One block; the desktop-entry values are empty for a repository version.
    static QString versionBlock(const QString &appName, const AM::PkgInfo &pkg, const QString &desktopPath,
                                const QString &exec, const QString &execPath);
};
