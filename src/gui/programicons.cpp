// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/programicons.h"

// The bundle lives in the GUI library, whose unreferenced objects the linker would drop.
// (Outside any namespace, as the resource's registration function is.)
static void registerBundle()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(icons);
        return true;
    }();
    Q_UNUSED(registered)
}

namespace {

QIcon themed(const char *name, const char *fallbackFile)
{
    registerBundle();
    return QIcon::fromTheme(QLatin1String(name), QIcon(QLatin1String(fallbackFile)));
}

} // namespace

QIcon ProgramIcons::program()
{
    return themed("zelk-app-manager", ":/icons/zelk-app-manager.svg");
}

QIcon ProgramIcons::reload()
{
    return themed("ukuu", ":/icons/fallback/view-refresh.svg");
}

QIcon ProgramIcons::categories()
{
    return themed("chromium-app-list", ":/icons/fallback/view-app-grid.svg");
}

QIcon ProgramIcons::executable()
{
    return themed("application-x-executable", ":/icons/fallback/application-x-executable.svg");
}
