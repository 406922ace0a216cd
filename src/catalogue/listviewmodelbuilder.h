// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "records/appinfo.h"

class QObject;
class QStandardItemModel;

// The item model of one list view mode: one row per application, in the list's order.
class ListViewModelBuilder
{
public:
    // Text: the display name, else the package name. Icon: the theme icon of the
    // desktop entry's icon name, else "application-x-executable".
    static QStandardItemModel *build(const QList<AM::AppInfo> &list, QObject *parent);
};
