// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/apttask.h"

#include "records/debianversion.h"
#include "records/packagename.h"

AptTask AptTask::install(const AM::PkgInfo &version)
{
    QString target = version.pkgName;
    if (!version.arch.isEmpty() && version.arch != QLatin1String("all"))
        target += QLatin1Char(':') + version.arch;
    return {QStringLiteral("install"), {target + QLatin1Char('=') + version.version}};
}

bool AptTask::isValid() const
{
    const bool install = verb == QLatin1String("install");
    if (!install && verb != QLatin1String("remove") && verb != QLatin1String("purge"))
        return false;
    if (packages.isEmpty())
        return false;
    for (const QString &package : packages) {
        const int equals = package.indexOf(QLatin1Char('='));
        if (equals < 0) {
            if (!PackageName::isValid(package))
                return false;
        } else if (!install || !PackageName::isValid(package.left(equals))
                   || !DebianVersion::isValid(package.mid(equals + 1))) {
            return false;
        }
    }
    return true;
}
