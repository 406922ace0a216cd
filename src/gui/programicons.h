// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>

// The icons of the window: the desktop's theme first, and where it lacks one (any desktop but
// Deepin's has no "ukuu" or "chromium-app-list"), the one of the program's bundle.
class ProgramIcons
{
public:
    // The program's own icon, the one the package installs for its launcher.
    static QIcon program();
    static QIcon reload();
    static QIcon categories();
    // An application's icon by its desktop entry's Icon value: a theme name or a file's path;
    // the theme's or the bundle's icon for applications without one.
    static QIcon application(const QString &iconName);
    // The icon of an application that has none of its own.
    static QIcon executable();
};
