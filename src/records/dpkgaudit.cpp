// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/dpkgaudit.h"

#include <QCoreApplication>

QStringList DpkgAudit::describedPackages() const
{
    QStringList described;
    for (const Package &package : packages)
        described << QStringLiteral("%1 (%2)").arg(package.name, package.state);
    return described;
}

QString DpkgAudit::notice() const
{
    if (packages.isEmpty())
        return QCoreApplication::translate("DpkgAudit",
                                           "The package system was interrupted in the middle of a change.");
    return QCoreApplication::translate("DpkgAudit",
                                       "The package system was interrupted: not fully installed or configured: %1.")
        .arg(describedPackages().join(QStringLiteral(", ")));
}
