// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "records/appinfo.h"

#include <QList>

// The list sorted by when each package was installed, newest first: those whose date no
// log or file tells after them, and those not installed last. Equal ones keep their order
// (the names' order, a search's ranking), so the sort works over any list shown.
class InstallDateOrder
{
public:
    static QList<AM::AppInfo> sorted(const QList<AM::AppInfo> &apps);
};
