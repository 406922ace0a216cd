// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// What an icon theme's lookup may open for a name, checked before the theme is asked: Qt's
// loader opens the theme's index.theme and the icon's files with a plain open(), so a FIFO
// or a device at one of those places would hold the window for ever. The lookup follows
// the freedesktop icon theme rules as far as they decide which files exist: the theme and
// those it inherits, then hicolor, in every folder of the search paths and every folder
// their index.theme lists, and the unthemed fallback folders.
class ThemeIconFiles
{
public:
    ThemeIconFiles(const QString &theme, const QStringList &searchPaths, const QStringList &fallbackPaths);

    // Whether every file the lookup of name could open is a regular file (or absent).
    bool safe(const QString &name);

    // safe() for the theme and paths given, remembered for the last of them. GUI thread only
    // (as the theme's icons are).
    static bool safeInTheme(const QString &name, const QString &theme, const QStringList &searchPaths,
                            const QStringList &fallbackPaths);

    // The folders that hold a theme's icons, in lookup order (tests).
    const QStringList &iconFolders() const { return m_folders; }

private:
    QStringList m_folders;
    bool m_indexesSafe = true;
    QHash<QString, bool> m_names;
};
