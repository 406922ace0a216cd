// SPDX-License-Identifier: GPL-3.0-or-later
#include "dpkg/dpkginfofiles.h"

#include "io/systempaths.h"

#include <QFileInfo>

// Picks the path by probing the disk, the unqualified name first. When neither file exists the
// unqualified path is returned, so callers must still expect the open to fail.
QString DpkgInfoFiles::path(const SystemPaths &paths, const QString &pkgName, const QString &arch,
                            const QString &suffix)
{
    QString plain = QStringLiteral("%1/%2.%3").arg(paths.dpkgInfoDir, pkgName, suffix);
    if (arch.isEmpty() || QFileInfo::exists(plain))
        return plain;
    const QString qualified = QStringLiteral("%1/%2:%3.%4").arg(paths.dpkgInfoDir, pkgName, arch, suffix);
    return QFileInfo::exists(qualified) ? qualified : plain;
}
