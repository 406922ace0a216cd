// SPDX-License-Identifier: GPL-3.0-or-later
#include "installedrecord.h"

#include "dpkg/dpkginfofiles.h"
#include "io/systempaths.h"

#include <QFile>

// Fills an AppInfo for a package taken as installed, with the path list read from dpkg's "list"
// file for that name and architecture.
AM::AppInfo InstalledRecord::make(const SystemPaths &paths, const QString &name, const QString &version,
                                  const QString &arch)
{
    AM::AppInfo info;
    info.pkgName = name;
    info.isInstalled = true;
    info.installedPkgInfo.pkgName = name;
    info.installedPkgInfo.version = version;
    info.installedPkgInfo.arch = arch;
    QFile list(DpkgInfoFiles::path(paths, name, arch, QStringLiteral("list")));
    // When the file cannot be opened the path list stays empty, yet the record still says
    // installed.
    if (list.open(QIODevice::ReadOnly))
        info.installedPkgInfo.installedFileList =
            QString::fromUtf8(list.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return info;
}
