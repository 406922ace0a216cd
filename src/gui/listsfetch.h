// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "apt/aptrun.h"

#include <QObject>
#include <QString>

class AptTaskController;
class QAction;
class QPushButton;
class QWidget;

// "Fetch the lists": apt-get update through the authorisation prompt, as the one APT task
// of the moment, without a plan to confirm since it installs nothing. Its action (for the
// window's menu, a button and Shift+F5) is enabled while no other task is on its way. The
// view then follows the new lists as it follows every change of the package database;
// reloading stays the re-reading of what is on the disk.
class ListsFetch : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(ListsFetch)

public:
    // The action's shortcut works anywhere in window.
    ListsFetch(AptTaskController *tasks, QWidget *window);

    QAction *action() const { return m_action; }
    // The action as an icon button, as the reload button is: its words are the button's name
    // and tooltip.
    QPushButton *createButton(QWidget *parent) const;
    static bool isFetch(const AptTask &task) { return task.verb == QLatin1String("update"); }

    // The sentence of the outcome line: done, or which repositories failed (the others were
    // fetched); and its details, each failed repository with APT's reason.
    static QString outcomeText(const AptOutcome &outcome);
    static bool isFailure(const AptOutcome &outcome);
    static QString outcomeDetails(const AptOutcome &outcome);

private:
    AptTaskController *m_tasks;
    QAction *m_action;
};
