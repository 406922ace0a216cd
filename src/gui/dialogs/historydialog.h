// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "history/packagehistory.h"

#include <QDialog>

class AppManagerModel;
class HistoryModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;
class WrappedTextLabel;

// The package changes on this machine, newest first, as APT's and dpkg's logs remember them
// (see HistoryModel), with a search field, the logs that could not be read, and a button that
// asks for the selected run to be taken back. The logs are read on the worker, again after
// each reload.
class HistoryDialog : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY(HistoryDialog)

public:
    HistoryDialog(AppManagerModel *model, QWidget *parent);

    void setHistory(const PackageHistory &history);
    // The run of the current row, or null when none is current.
    const HistoryEntry *currentEntry() const;
    // A line under the list: why the run cannot be taken back, or what became of it.
    void showNote(const QString &text);
    // While another change to the package system is on its way, none is taken back.
    void setUndoAllowed(bool allowed);

Q_SIGNALS:
    // The user wants the run taken back.
    void undoRequested(HistoryEntry entry);

private:
    void applySearch();
    void updateUndoButton();

    HistoryModel *m_model = nullptr;
    QLineEdit *m_search = nullptr;
    QTreeView *m_tree = nullptr;
    WrappedTextLabel *m_status = nullptr;
    WrappedTextLabel *m_problems = nullptr;
    WrappedTextLabel *m_note = nullptr;
    QPushButton *m_undoButton = nullptr;
    bool m_undoAllowed = true;
    bool m_refilling = false; // the logs' runs are being put in anew
};
