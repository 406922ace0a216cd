// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "records/approws.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVector>

#include <vector>

// The texts the search looks in, made once for a list of applications: each record's names
// (package name, display names, the desktop entry's further names and keywords, the pinyin
// and initials of its Chinese names) and its description, lower-cased where the search
// folds case, laid end to end as UTF-8. A query is then a few scans of two byte strings
// instead of tens of thousands of scattered strings with pinyin made anew.
class SearchIndex
{
public:
    // Where a hit stands in the result: exact names first (a Chinese name also by its
    // toneless pinyin), then names that start with the query, then names or keywords that
    // hold it, then descriptions with a word that starts with it.
    enum class Rank { Exact, Prefix, Other, Description };

    SearchIndex() = default;
    explicit SearchIndex(const QList<AM::AppInfo> &apps);

    // The applications that match text (case folded, blanks kept), by rank and within a
    // rank in the list's order; a package with several shown desktop entries is searched,
    // and found, one entry row at a time. The rows share the records of the list.
    AppRows search(const QString &text) const;
    // The rank of each hit, in the order search() gives them.
    QList<Rank> ranks(const QString &text) const;

    // Rows searched: one per application, one per entry of those with several.
    int size() const { return int(m_rowPicks.size()); }
    // The bytes the index holds beyond the shared records.
    qint64 byteSize() const;

private:
    struct Hit
    {
        int record;
        Rank rank;
    };
    void addRow(const AM::AppInfo &app, int pick);
    std::vector<Hit> hits(const QString &text) const;
    Rank nameRank(int record, const QByteArray &query) const;

    QList<AM::AppInfo> m_apps;
    // The rows of the packages with several shown entries, made once.
    QList<AM::AppInfo> m_entryRows;
    // Per searched row, where AppRows finds it in the two.
    QVector<int> m_rowPicks;
    // Per record: fields, each a kind byte, its text and a line break.
    QByteArray m_names;
    // Per record: the lower-cased description and a line break.
    QByteArray m_descriptions;
    // Where each record starts in the two, and one past the last.
    std::vector<int> m_nameStarts;
    std::vector<int> m_descriptionStarts;
};
