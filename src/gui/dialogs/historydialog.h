// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "history/packagehistory.h"

#include <QDialog>

class AppManagerModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The package changes on this machine, newest first, as APT's and dpkg's logs remember them:
// when, the command, who asked, and the packages of each run grouped by what happened to
// them, those that only came along marked. The search keeps the runs that name a package or
// a command with its text. The logs are read on the worker, again after each reload.
class HistoryDialog : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY(HistoryDialog)

public:
    HistoryDialog(AppManagerModel *model, QWidget *parent);

    void setHistory(const PackageHistory &history);
    const PackageHistory &history() const { return m_history; }
    // The run of the current row, or null when none is current.
    const HistoryEntry *currentEntry() const;
    // A line under the list: why the run cannot be taken back, or what became of it.
    void showNote(const QString &text);
    // While another change to the package system is on its way, none is taken back.
    void setUndoAllowed(bool allowed);

    // The text of a run's row: its time, its command and who asked for it.
    static QStringList entryTexts(const HistoryEntry &entry);
    // Whether a run names text in a package's name or its command line.
    static bool matches(const HistoryEntry &entry, const QString &text);

Q_SIGNALS:
    // The user wants the run taken back.
    void undoRequested(HistoryEntry entry);

private:
    void applySearch();
    // A run's packages, put in when its row is first opened.
    void fillEntry(QTreeWidgetItem *item);
    void updateUndoButton();

    PackageHistory m_history;
    QLineEdit *m_search = nullptr;
    QTreeWidget *m_tree = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_problems = nullptr;
    QLabel *m_note = nullptr;
    QPushButton *m_undoButton = nullptr;
    bool m_undoAllowed = true;
};
