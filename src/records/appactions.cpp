// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/appactions.h"

#include "records/installchoice.h"

bool AppActions::enabled(Action action, const AM::AppInfo &info, bool aptIdle)
{
    if (info.pkgName.isEmpty())
        return false;
    switch (action) {
    case Action::Open:
        // A desktop entry left behind by a removed package starts nothing.
        return info.isInstalled && !info.desktopInfo.exec.trimmed().isEmpty();
    case Action::Install:
        return aptIdle && !info.isInstalled && !InstallChoice::candidate(info).version.isEmpty();
    case Action::Uninstall:
        return aptIdle && info.isInstalled;
    case Action::Store:
        // The store knows packages that this machine's lists may not.
        return true;
    case Action::FetchOnline:
        return !info.pkgInfoList.isEmpty();
    case Action::BuildOffline:
        return info.isInstalled;
    }
    return false;
}
