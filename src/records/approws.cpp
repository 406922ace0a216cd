// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/approws.h"

// Rows are served straight from one list, or through a vector of positions into two lists, so a
// selection or a new order moves ints and not records.
AppRows::AppRows(QList<AM::AppInfo> apps)
    : m_apps(std::move(apps))
{
}

AppRows::AppRows(QList<AM::AppInfo> apps, QList<AM::AppInfo> more, QVector<int> picked)
    : m_apps(std::move(apps))
    , m_more(std::move(more))
    , m_picked(std::move(picked))
    , m_all(false)
{
}

const AM::AppInfo &AppRows::at(int row) const
{
    if (m_all)
        return m_apps.at(row);
    const int picked = m_picked.at(row);
    return picked < m_apps.size() ? m_apps.at(picked) : m_more.at(picked - m_apps.size());
}

AppRows AppRows::reordered(const QVector<int> &order) const
{
    // Positions are looked up through m_picked, so the result never refers to this object's rows:
    // picked {5, 2} with order {1, 0} gives {2, 5}.
    QVector<int> picked;
    picked.reserve(order.size());
    for (const int row : order)
        picked.append(m_all ? row : m_picked.at(row));
    return AppRows(m_apps, m_more, std::move(picked));
}
