// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "records/appinfo.h"

#include <QList>
#include <QMetaType>
#include <QVector>

#include <iterator>

// A list of applications that shares its records: every record of a list, or some of them
// picked by position from that list and a second one (rows made for single desktop entries).
// A search that finds most of the catalogue then costs an int a row instead of a copy of
// each record, made and later freed.
class AppRows
{
public:
    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = AM::AppInfo;
        using difference_type = int;
        using pointer = const AM::AppInfo *;
        using reference = const AM::AppInfo &;

        const_iterator(const AppRows *rows, int row)
            : m_rows(rows)
            , m_row(row)
        {
        }
        reference operator*() const { return m_rows->at(m_row); }
        pointer operator->() const { return &m_rows->at(m_row); }
        const_iterator &operator++()
        {
            ++m_row;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++m_row;
            return before;
        }
        difference_type operator-(const const_iterator &other) const { return m_row - other.m_row; }
        bool operator==(const const_iterator &other) const { return m_row == other.m_row && m_rows == other.m_rows; }
        bool operator!=(const const_iterator &other) const { return !(*this == other); }

    private:
        const AppRows *m_rows;
        int m_row;
    };

    AppRows() = default;
    // Every record of apps, in its order.
    AppRows(QList<AM::AppInfo> apps); // NOLINT(google-explicit-constructor): a list is a list of rows
    // The rows picked: position i < apps.size() is apps[i], further ones are more[i - apps.size()].
    AppRows(QList<AM::AppInfo> apps, QList<AM::AppInfo> more, QVector<int> picked);

    int size() const { return m_all ? m_apps.size() : m_picked.size(); }
    bool isEmpty() const { return size() == 0; }
    const AM::AppInfo &at(int row) const;
    // The same records in another order: row i of the result is row order[i] of these.
    AppRows reordered(const QVector<int> &order) const;

    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    // Whether these are the records of list, shared rather than copied.
    bool isSharedWith(const QList<AM::AppInfo> &list) const { return m_all && m_apps.isSharedWith(list); }

private:
    QList<AM::AppInfo> m_apps;
    QList<AM::AppInfo> m_more;
    QVector<int> m_picked;
    bool m_all = true;
};

Q_DECLARE_METATYPE(AppRows)
