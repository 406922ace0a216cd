// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "apt/aptplan.h"
#include "apt/aptrun.h"
#include "dpkg/lockholder.h"
#include "records/apttask.h"

#include <QObject>

class AppManagerModel;
class QTimer;

// The one change to the package system on its way, as dpkg allows only one at a time:
// APT's simulation first, the plan for the user to confirm, then the run of exactly that
// plan and its outcome. It holds no widgets: the window shows the plan and the stages.
class AptTaskController : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(AptTaskController)

public:
    enum class Stage { Idle, Planning, Confirming, Waiting, Running };
    Q_ENUM(Stage)

    explicit AptTaskController(AppManagerModel *model, QObject *parent = nullptr);

    Stage stage() const { return m_stage; }
    bool isIdle() const { return m_stage == Stage::Idle; }
    // The task of the stage, or the last one once idle again.
    const AptTask &task() const { return m_task; }
    // The plan the user confirmed for it; empty before the confirmation.
    const AptPlan &plan() const { return m_plan; }

    // Asks APT what the task takes; nothing runs yet. False, doing nothing, while another
    // task is on its way.
    bool start(const AptTask &task);
    // The user agreed to the plan that planned() brought: the task runs, held to it.
    void confirm(const AptPlan &plan);
    // The user turned the plan down: nothing runs.
    void dismiss();
    // dpkg --configure -a, for a system that dpkg left half-changed: shown like a confirmed
    // task, waiting for the lock as it does. False, doing nothing, while a task is on its way.
    bool repair();
    // The stage is the repair's, not the task's.
    bool isRepairing() const { return m_repairing && m_stage != Stage::Idle; }
    // The user no longer waits for the package system's lock: the confirmed plan does not run,
    // and it ends as cancelled before anything ran.
    void cancelWaiting();
    // A task that installs nothing (fetching the lists) runs without a plan to confirm; false,
    // doing nothing, while another task is on its way.
    bool run(const AptTask &task);
    // Stops the running task while it still downloads: it then ends as cancelled. Once dpkg
    // has started it runs to its end, and so does a task whose download is over.
    void cancelRunning();
    // The running task may still be cancelled: it has not reached dpkg.
    bool isCancellable() const { return m_stage == Stage::Running && !m_changing && !m_repairing; }

Q_SIGNALS:
    void stageChanged(AptTaskController::Stage stage);
    // APT's answer, waiting for confirm() or dismiss().
    void planned(AptTask task, AptPlan plan);
    // A confirmed plan waits for another program to let go of the package system's lock;
    // again when the holder changes. It runs once the lock is free.
    void waiting(LockHolder holder);
    void finished(AptTask task, AptOutcome outcome);
    // A step of the running task, as apt-get reports it.
    void progress(AptProgress progress);
    void repairFinished(AptOutcome outcome);

private:
    void onPlanned(const AptTask &task, const AptPlan &plan);
    void onFinished(const AptTask &task, const AptOutcome &outcome);
    void onRepaired(const AptOutcome &outcome);
    void setStage(Stage stage);
    // Runs the confirmed plan, or waits while another program holds the lock: apt-get would
    // fail at once with its own English words.
    void runWhenFree();

    AppManagerModel *m_model;
    Stage m_stage = Stage::Idle;
    AptTask m_task;
    AptPlan m_plan;
    LockHolder m_holder;
    bool m_changing = false; // the running task reached dpkg
    QTimer *m_lockPoll = nullptr;
    bool m_repairing = false;
};
