// SPDX-License-Identifier: GPL-3.0-or-later
#include "apttask.h"

#include "packagename.h"

#include <QRegularExpression>

namespace {

// Debian's version syntax: an optional numeric epoch, then an upstream version starting with
// a digit, then an optional revision; never a blank or anything apt-get would read otherwise.
bool isValidVersion(const QString &version)
{
    static const QRegularExpression pattern(QStringLiteral("^([0-9]+:)?[0-9][A-Za-z0-9.+~:-]*$"));
    return pattern.match(version).hasMatch();
}

} // namespace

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
                   || !isValidVersion(package.mid(equals + 1))) {
            return false;
        }
    }
    return true;
}
