// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

// dpkg's list of the paths an installed package put on the disk, and the package's
// desktop entries among them.
class InstalledFileList
{
public:
    // One entry per line, exactly as the lines stand: directories and files alike.
    static QStringList parse(const QByteArray &data);

    // The package's desktop entry among the entries, in list order, that end with ".desktop"
    // and lie below applicationsDir (subfolders included) or below appsEntryPattern with
    // %1 = pkgName: the one named after the package if it is shown, else the first one shown,
    // else the first one. Empty when there is none. Named after the package "mousepad" are
    // mousepad.desktop, org.xfce.mousepad.desktop and debian-mousepad.desktop, in any case.
    static QString desktopEntry(const QStringList &files, const QString &pkgName, const QString &applicationsDir,
                                const QString &appsEntryPattern,
                                const std::function<bool(const QString &path)> &isShown);
    // The entries among the same ones that are shown: desktopEntry() first, then the others in
    // list order. Only desktopEntry()'s when none is shown; empty when there is none.
    static QStringList desktopEntries(const QStringList &files, const QString &pkgName, const QString &applicationsDir,
                                      const QString &appsEntryPattern,
                                      const std::function<bool(const QString &path)> &isShown);
};
