// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "apt/aptrun.h"
#include "records/changemarks.h"

#include <QHash>
#include <QWidget>

#include <functional>

class QAction;
class QLabel;
class QListWidget;
class QPushButton;

// The changes marked on several packages, under the application list: how many, each one
// named, the marks a reload dropped and why; Apply plans them all as one task, Clear
// forgets them. Hidden while there is nothing to show.
class MarksPanel : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(MarksPanel)

public:
    explicit MarksPanel(QWidget *parent = nullptr);

    const ChangeMarks &marks() const { return m_marks; }
    void clear();

    // The rows the mark actions act on: the selected ones of the list.
    void setTargets(std::function<QList<AM::AppInfo>()> targets) { m_targets = std::move(targets); }
    // Mark for installation, upgrade, removal, removal with the settings; unmark. Keys on the
    // list, entries of its menus.
    QList<QAction *> markActions() const;
    // Each action enabled when one of the targets can take it.
    void updateActions();

    // After a reload: the marks that no longer hold go, and the panel says which and why.
    void reconcile(const QList<AM::AppInfo> &records);
    // A task has ended: when it succeeded, the marks it carried out go.
    void taskFinished(const AptTask &task, const AptOutcome &outcome);
    // Apply waits while a task is on its way; applying: the marks' own task is that one, and
    // applyText the words of Apply meanwhile ("Waiting…", "Applying…"; empty: as it is).
    void setBusy(bool busy, bool applying, const QString &applyText = QString());

    // "marked to remove", as the list's row shows it beside the name.
    static QString rowText(ChangeMarks::Kind kind);
    // "Upgrade zz-app to 2.0", as the panel lists the mark.
    static QString markText(const ChangeMarks::Mark &mark);
    // Why a package cannot take a mark, or a mark no longer holds: "not installed".
    static QString problemText(ChangeMarks::Problem problem);
    // The row texts of the marked packages, by package name.
    QHash<QString, QString> rowTexts() const;

Q_SIGNALS:
    void marksChanged();
    // The user wants the marks carried out: one task for APT to plan.
    void applyRequested(AptTask task);
    // No target could take the mark: why, in words for the user.
    void markRefused(QString text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The count, the list and the buttons as the marks stand.
    void refresh();
    void setDroppedNote(const QString &text);
    QAction *addMarkAction(const QString &text, const char *name, const QKeySequence &keys);
    void markTargets(ChangeMarks::Kind kind);
    void unmarkTargets();

    ChangeMarks m_marks;
    bool m_busy = false;
    bool m_applying = false;
    QString m_applyText;
    QLabel *m_countLabel;
    QListWidget *m_list;
    QLabel *m_droppedLabel;
    QPushButton *m_applyButton;
    QPushButton *m_clearButton;
    std::function<QList<AM::AppInfo>()> m_targets;
    QAction *m_installAction;
    QAction *m_upgradeAction;
    QAction *m_removeAction;
    QAction *m_unmarkAction;
};
