// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "history/packagehistory.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QVector>

// The runs of the history as a tree for a view: a row per run (its time, command and who
// asked for it), under it a row per kind of change, and under that the packages, those that
// only came along after those asked for. Rows are made as the view asks for them, so that a
// log of many thousand runs shows at once; a filter keeps the runs that name a text.
class HistoryModel : public QAbstractItemModel
{
    Q_OBJECT
    Q_DISABLE_COPY(HistoryModel)

public:
    explicit HistoryModel(QObject *parent = nullptr);

    void setHistory(const PackageHistory &history);
    const PackageHistory &history() const { return m_history; }
    // Keeps the runs that name text in a package's name or the command line; all when empty.
    void setFilter(const QString &text);
    int shownCount() const { return m_shown.size(); }

    // The run a row of any level belongs to: its index in history().entries, -1 for none.
    int entryOf(const QModelIndex &index) const;
    // The row of a run, invalid when the filter hides it.
    QModelIndex indexOfEntry(int entry) const;

    // The texts of a run's row: its time, its command and who asked for it.
    static QStringList entryTexts(const HistoryEntry &entry);
    // A command line as a user reads it: apt-get's configuration options ("-o Name=value")
    // left out, as this program's own runs carry many.
    static QString readableCommand(const QString &commandLine);
    // The whole command line for a tooltip, each option on a line of its own.
    static QString commandToolTip(const QString &commandLine);
    static bool matches(const HistoryEntry &entry, const QString &text);

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    // One kind of change in a run: the indexes of its packages in the run's changes.
    struct Group
    {
        PackageChange::Action action;
        QVector<int> changes;
    };
    const QVector<Group> &groupsOf(int shownRow) const;

    PackageHistory m_history;
    QVector<int> m_shown;                        // the runs the filter keeps, in order
    mutable QHash<int, QVector<Group>> m_groups; // by run, made when first asked for
};
