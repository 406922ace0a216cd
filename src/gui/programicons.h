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
    static QIcon fetchLists();
    // The icon of an application that has none of its own.
    static QIcon executable();
};
