// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/packagename.h"

namespace {

bool isLowerAlnum(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

// dpkg keeps files named "<name>.<suffix>" or "<name>:<arch>.<suffix>" for each package, and
// a file name has at most 255 bytes: a longer name is no installed package's, and a name of
// megabytes from a repository would only be laid out by every text that shows it.
const int kMaxNameLength = 200;

bool isBareName(const QStringRef &name)
{
    if (name.size() < 2 || name.size() > kMaxNameLength || !isLowerAlnum(name.at(0)))
        return false;
    for (const QChar c : name) {
        if (!isLowerAlnum(c) && c != QLatin1Char('+') && c != QLatin1Char('-') && c != QLatin1Char('.'))
            return false;
    }
    return true;
}

bool isArchName(const QStringRef &arch)
{
    if (arch.isEmpty() || !isLowerAlnum(arch.at(0)))
        return false;
    for (const QChar c : arch) {
        if (!isLowerAlnum(c) && c != QLatin1Char('-'))
            return false;
    }
    return true;
}

} // namespace

bool PackageName::isValid(const QString &name, Arch arch)
{
    const int colon = name.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return isBareName(QStringRef(&name));
    if (arch == Arch::Refused)
        return false;
    return isBareName(name.leftRef(colon)) && isArchName(name.midRef(colon + 1));
}
