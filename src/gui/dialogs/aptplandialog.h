// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "apt/aptplan.h"
#include "apt/aptrun.h"
#include "records/apttask.h"

#include <DDialog>

class QTreeWidget;

// Shows what an APT task would do before anything runs: every package that goes, comes,
// is upgraded or downgraded with its versions, the critical ones picked out, and warnings
// for essential, required or important packages, this program and the desktop. With a plan
// that APT refuses or that changes nothing it only says why, with one button to close it.
class AptPlanDialog : public Dtk::Widget::DDialog
{
    Q_OBJECT
    Q_DISABLE_COPY(AptPlanDialog)

public:
    AptPlanDialog(const AptTask &task, const AptPlan &plan, QWidget *parent);

    // For a task made for a purpose of its own (taking a past run back): the title and the
    // confirm button say that purpose, and a note above the plan says what the task leaves out.
    struct Purpose
    {
        QString title;
        QString confirmText;
        QString note; // empty for none
    };
    void setPurpose(const Purpose &purpose);

    bool isConfirmable() const { return m_confirmable; }
    const AptTask &task() const { return m_task; }
    const AptPlan &plan() const { return m_plan; }

    // Why a plan cannot be confirmed, in words for the user; empty when it can.
    static QString refusalText(const AptTask &task, const AptPlan &plan);
    // How a confirmed task ended, in words for the user.
    static QString outcomeText(const AptTask &task, const AptOutcome &outcome);
    // How a run that installs and removes at once ended: what APT listed, by what befell it.
    static QString changesDoneText(const AptOutcome &outcome);
    // The warnings the plan deserves, one sentence each.
    static QStringList warnings(const AptPlan &plan);
    // "卸载" for a removal, "安装" for an install: the word on the confirm button.
    static QString verbText(const AptTask &task);
    // For an install: the change APT plans for the package asked for; null when none.
    static const AptPlan::Change *targetChange(const AptTask &task, const AptPlan &plan);
    // "Install zz-app 1.0?", "Upgrade zz-app from 1.0 to 2.0?", "Downgrade zz-app from 2.0 to 1.0?"
    static QString installTitle(const AptTask &task, const AptPlan &plan);
    // "Install", "Upgrade" or "Downgrade", for the confirm button.
    static QString installVerbText(const AptTask &task, const AptPlan &plan);
    // An upgrade of all that can be upgraded, or of several chosen packages at their candidates.
    static bool isUpgradeTask(const AptTask &task, const AptPlan &plan);
    // What an install changes that the user must not overlook: downgrades, and packages that
    // go beside those that come, unless the task itself names them.
    static QStringList installStatements(const AptTask &task, const AptPlan &plan);

Q_SIGNALS:
    // The user confirmed the plan as shown.
    void confirmed(AptTask task, AptPlan plan);

private:
    void fillTree(QTreeWidget *tree);

    AptTask m_task;
    AptPlan m_plan;
    bool m_confirmable = false;
    int m_confirmIndex = -1;
};
