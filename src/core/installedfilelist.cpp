// SPDX-License-Identifier: GPL-3.0-or-later
#include "installedfilelist.h"

#include "textlines.h"

// Splits a package's file list into lines and picks its desktop entry by comparing path text
// alone, without looking at the disk.
QStringList InstalledFileList::parse(const QByteArray &data)
{
    return TextLines::split(data);
}

QString InstalledFileList::desktopEntry(const QStringList &files, const QString &pkgName,
                                        const QString &applicationsDir, const QString &appsEntryPattern)
{
    const QString suffix = QStringLiteral(".desktop");
    // Compared as a plain prefix: "/apps/%1/" with "vim" matches only paths that start with
    // "/apps/vim/".
    const QString ownAppsDir = appsEntryPattern.arg(pkgName);
    for (const QString &file : files) {
        if (file.endsWith(suffix) && (file.startsWith(applicationsDir) || file.startsWith(ownAppsDir)))
            return file;
    }
    return QString();
}
