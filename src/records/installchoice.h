// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "records/appinfo.h"

// What installing one repository version of an application means, given what is installed.
class InstallChoice
{
public:
    enum class Kind {
        Install,   // not installed, or installed for another architecture
        Upgrade,   // installed in an older version
        Downgrade, // installed in a newer version
        Current,   // installed in this very version: nothing to do
    };

    static Kind kindOf(const AM::AppInfo &app, const AM::PkgInfo &chosen);

    // The version that installing the application takes when the user picks none: the
    // highest by Debian's order, the first listed among equals; empty without any.
    static AM::PkgInfo candidate(const AM::AppInfo &app);
};
