// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

namespace AM {
struct PkgInfo;
}

// Debian's package versions: their syntax, and their order as dpkg and APT sort them.
class DebianVersion
{
public:
    // [epoch:]upstream[-revision]: the epoch digits only, the upstream part starting with a
    // digit and made of letters, digits and ". + ~" (and "-" when a revision follows), the
    // revision of letters, digits and ". + ~". Whatever reaches apt-get as a version is
    // checked here first, so that nothing else can ride along in "name=version".
    static bool isValid(const QString &version);

    // Negative, zero or positive as a sorts before, equal to or after b; dpkg's own rules
    // (epoch first, "~" before everything, letters before other characters, digits as numbers).
    static int compare(const QString &a, const QString &b);

    // The versions sorted newest first; equal versions keep their order.
    static QList<AM::PkgInfo> newestFirst(QList<AM::PkgInfo> versions);
};
