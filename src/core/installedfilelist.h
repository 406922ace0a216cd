// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// dpkg's list of the paths an installed package put on the disk, and the package's
// desktop entry among them.
class InstalledFileList
{
public:
    // One entry per line, exactly as the lines stand: directories and files alike.
    static QStringList parse(const QByteArray &data);

    // The first entry, in list order, that ends with ".desktop" and lies below
    // applicationsDir (subfolders included) or below appsEntryPattern with %1 = pkgName.
    // Empty when there is none.
    static QString desktopEntry(const QStringList &files, const QString &pkgName, const QString &applicationsDir,
                                const QString &appsEntryPattern);
};
