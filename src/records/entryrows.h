// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "records/appinfo.h"

#include <QList>

// The rows of the lists that show applications rather than packages: one per shown desktop
// entry of a package, each a copy of the package's record whose desktopInfo is that entry, so
// that the package actions act on the package and Open starts the row's own command.
class EntryRows
{
public:
    // The package's rows: the record as it is when it has one entry or none.
    static QList<AM::AppInfo> of(const AM::AppInfo &app);
    // Appends the rows of app whose entry is shown.
    static void appendShown(QList<AM::AppInfo> &rows, const AM::AppInfo &app);

    // A row is known by its package and its entry file.
    static bool sameRow(const AM::AppInfo &a, const AM::AppInfo &b);
};
