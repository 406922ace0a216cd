// SPDX-License-Identifier: GPL-3.0-or-later
#include "worker/apttaskcontroller.h"

#include "dpkg/systemwatch.h"
#include "worker/appmanagermodel.h"

#include <QTimer>

// Takes one package task at a time from request to outcome, with m_stage deciding which calls and
// answers count. start() asks the model for a plan and confirm() accepts it, while run() and
// repair() go straight to Confirming; all but start() lead to runWhenFree(), the one place that
// launches work. That method either hands the task to the model or polls until the package
// system's lock is free. The model's signals reach every listener, so the handlers drop answers
// that don't fit the current stage and task.
AptTaskController::AptTaskController(AppManagerModel *model, QObject *parent)
    : QObject(parent)
    , m_model(model)
    , m_lockPoll(new QTimer(this))
{
    // The kernel's list of locks tells nobody when one goes: it is read again shortly.
    m_lockPoll->setSingleShot(true);
    // A quarter of a second between looks at the lock. The timer fires once and runWhenFree()
    // restarts it only while the lock is held, so no polling goes on after that.
    m_lockPoll->setInterval(250);
    connect(m_lockPoll, &QTimer::timeout, this, &AptTaskController::runWhenFree);
    connect(m_model, &AppManagerModel::aptTaskPlanned, this,
            [this](const AptTask &task, const AptPlan &plan) { onPlanned(task, plan); });
    connect(m_model, &AppManagerModel::aptTaskFinished, this,
            [this](const AptTask &task, const AptOutcome &outcome) { onFinished(task, outcome); });
    connect(m_model, &AppManagerModel::aptTaskProgress, this, [this](const AptTask &task, const AptProgress &step) {
        if (m_stage != Stage::Running || task != m_task)
            return;
        // The first step past the download ends the time for cancelling. The flag stays set until
        // the next run begins, even if another download step is reported.
        if (step.phase != AptProgress::Phase::Download)
            m_changing = true;
        Q_EMIT progress(step);
    });
    connect(m_model, &AppManagerModel::packageSystemRepaired, this,
            [this](const AptOutcome &outcome) { onRepaired(outcome); });
}

bool AptTaskController::run(const AptTask &task)
{
    if (m_stage != Stage::Idle)
        return false;
    m_task = task;
    m_plan = AptPlan();
    m_holder = LockHolder();
    m_repairing = false;
    // There is no plan to confirm, but runWhenFree() acts only in Confirming or Waiting. Listeners
    // therefore see Confirming briefly, followed by Running or Waiting within the same call.
    setStage(Stage::Confirming);
    runWhenFree();
    return true;
}

void AptTaskController::cancelRunning()
{
    if (isCancellable())
        m_model->requestCancelAptRun();
}

bool AptTaskController::start(const AptTask &task)
{
    if (m_stage != Stage::Idle)
        return false;
    m_task = task;
    m_plan = AptPlan();
    m_repairing = false;
    // Set before the request, so the answer finds the stage that onPlanned() checks for.
    setStage(Stage::Planning);
    m_model->requestAptPlan(task);
    return true;
}

void AptTaskController::confirm(const AptPlan &plan)
{
    // A second confirmation finds the stage at Waiting or Running and does nothing, so one plan
    // can't be launched twice.
    if (m_stage != Stage::Confirming)
        return;
    m_plan = plan;
    m_holder = LockHolder();
    runWhenFree();
}

bool AptTaskController::repair()
{
    if (m_stage != Stage::Idle)
        return false;
    // m_task keeps the previous task during a repair; this flag tells the two apart.
    m_repairing = true;
    m_holder = LockHolder();
    setStage(Stage::Confirming);
    runWhenFree();
    return true;
}

void AptTaskController::runWhenFree()
{
    if (m_stage != Stage::Confirming && m_stage != Stage::Waiting)
        return;
    const LockHolder holder = LockHolder::find(m_model->paths());
    if (holder.isHeld()) {
        // Worked out before the stage and the holder are overwritten. If process 812 holds the
        // lock for three polls and then 950 takes it, waiting() is emitted twice: at the first
        // poll and at the change.
        const bool news = m_stage != Stage::Waiting || holder.pid != m_holder.pid;
        m_holder = holder;
        setStage(Stage::Waiting);
        if (news)
            Q_EMIT waiting(holder);
        m_lockPoll->start();
        return;
    }
    // Cleared before the stage changes, since a slot on stageChanged may ask isCancellable() and
    // would get the last run's answer.
    m_changing = false;
    setStage(Stage::Running);
    if (m_repairing)
        m_model->requestPackageSystemRepair();
    else
        m_model->requestAptRun(m_task, m_plan);
}

void AptTaskController::cancelWaiting()
{
    if (m_stage != Stage::Waiting)
        return;
    m_lockPoll->stop();
    setStage(Stage::Idle);
    // Said as a run's end is: nothing ran, so nothing changed.
    AptOutcome cancelled;
    cancelled.kind = AptOutcome::Kind::Cancelled;
    // m_repairing still tells what was waiting, as going idle doesn't clear it.
    if (m_repairing)
        Q_EMIT repairFinished(cancelled);
    else
        Q_EMIT finished(m_task, cancelled);
}

void AptTaskController::dismiss()
{
    if (m_stage == Stage::Confirming)
        setStage(Stage::Idle);
}

void AptTaskController::onPlanned(const AptTask &task, const AptPlan &plan)
{
    // Only the answer to this controller's own question counts: not a plan nobody waits for
    // any more, nor one that someone else asked for.
    if (m_stage != Stage::Planning || task != m_task)
        return;
    setStage(Stage::Confirming);
    Q_EMIT planned(task, plan);
}

void AptTaskController::onFinished(const AptTask &task, const AptOutcome &outcome)
{
    // The m_repairing test is needed because m_task still names the last task during a repair: an
    // outcome for an equal task would otherwise end the repair's stage.
    if (m_stage != Stage::Running || m_repairing || task != m_task)
        return;
    // Idle comes first, so a slot on finished() can start the next task right away.
    setStage(Stage::Idle);
    Q_EMIT finished(task, outcome);
    // The view follows the system by itself; this change is known already.
    if (outcome.kind == AptOutcome::Kind::Done)
        m_model->systemWatch()->poke();
}

void AptTaskController::onRepaired(const AptOutcome &outcome)
{
    // This outcome names no task, so the stage and the flag alone decide whether it belongs here.
    if (m_stage != Stage::Running || !m_repairing)
        return;
    setStage(Stage::Idle);
    Q_EMIT repairFinished(outcome);
    // Failed or not, dpkg may have finished some of the packages.
    m_model->systemWatch()->poke();
}

void AptTaskController::setStage(Stage stage)
{
    // Repeated polls set Waiting again and again; only a real change is announced.
    if (m_stage == stage)
        return;
    m_stage = stage;
    Q_EMIT stageChanged(stage);
}
