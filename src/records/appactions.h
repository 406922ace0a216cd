// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "records/appinfo.h"

// Which actions the record of an application allows. The buttons and the row's menu both ask
// here, so that they never disagree about what can be done with the same package.
class AppActions
{
public:
    enum class Action { Open, Install, Uninstall, Store, FetchOnline, BuildOffline };

    // aptIdle: no change to the package system on its way; dpkg takes one at a time.
    static bool enabled(Action action, const AM::AppInfo &info, bool aptIdle);
};
