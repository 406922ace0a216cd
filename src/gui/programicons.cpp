// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/programicons.h"

#include "io/themeiconfiles.h"

// The bundle lives in the GUI library, whose unreferenced objects the linker would drop.
// (Outside any namespace, as the resource's registration function is.)
static void registerBundle()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(icons);
        // DTK's style marks a checked menu entry with the theme's "mark_indicator", which only
        // Deepin's theme has: elsewhere no entry would show a mark. A theme's own comes first.
        QIcon::setFallbackSearchPaths(QIcon::fallbackSearchPaths() << QStringLiteral(":/icons/style"));
        return true;
    }();
    Q_UNUSED(registered)
}

namespace {

QIcon themed(const char *name, const char *fallbackFile)
{
    registerBundle();
    QIcon fallback{QLatin1String(fallbackFile)};
    // A FIFO among the theme's files would hold the window as the icon is drawn.
    if (!ThemeIconFiles::safeInTheme(QLatin1String(name), QIcon::themeName(), QIcon::themeSearchPaths(),
                                     QIcon::fallbackSearchPaths()))
        return fallback;
    return QIcon::fromTheme(QLatin1String(name), fallback);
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

QIcon ProgramIcons::fetchLists()
{
    return themed("system-software-update", ":/icons/fallback/system-software-update.svg");
}

QIcon ProgramIcons::executable()
{
    return themed("application-x-executable", ":/icons/fallback/application-x-executable.svg");
}
