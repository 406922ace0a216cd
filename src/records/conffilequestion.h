// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMetaType>
#include <QString>

// dpkg's question while it configures a package: a configuration file that the administrator
// changed, and that the package's new version changes too.
struct ConffileQuestion
{
    QString path;    // the file as this system keeps it: /etc/zz-conf.conf
    QString newPath; // the package's version beside it: /etc/zz-conf.conf.dpkg-new
    QString diff;    // from the kept file to the package's, as `diff -u` shows it
    QString noDiff;  // why there is none: a file that cannot be read, or too long to compare
};

Q_DECLARE_METATYPE(ConffileQuestion)
