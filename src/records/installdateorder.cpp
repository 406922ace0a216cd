// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/installdateorder.h"

#include <QVector>

#include <algorithm>

AppRows InstallDateOrder::sorted(const AppRows &rows)
{
    // The keys apart, so that the sort moves pairs of integers and not tens of thousands of records.
    struct Key
    {
        qint64 date; // -1 installed without a date, -2 not installed
        int row;
    };
    QVector<Key> keys;
    keys.reserve(rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        const AM::AppInfo &app = rows.at(i);
        const qint64 at = app.installedPkgInfo.installedAt;
        keys.append({!app.isInstalled ? -2 : at > 0 ? at : -1, i});
    }
    std::stable_sort(keys.begin(), keys.end(), [](const Key &a, const Key &b) { return a.date > b.date; });
    QVector<int> order;
    order.reserve(keys.size());
    for (const Key &key : qAsConst(keys))
        order.append(key.row);
    return rows.reordered(order);
}
