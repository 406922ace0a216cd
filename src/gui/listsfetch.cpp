// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/listsfetch.h"

#include "gui/dialogs/aptoutcomedetails.h"
#include "gui/dialogs/aptplandialog.h"
#include "gui/programicons.h"
#include "worker/apttaskcontroller.h"

#include <QAction>
#include <QPushButton>
#include <QWidget>

// Offers apt-get update as one shared QAction and puts the result of a run into words. Triggering
// the action hands the task to the controller, whose stageChanged signal then sets whether the
// action is enabled. Buttons made here mirror that action and start nothing of their own. The
// static functions keep no state: they judge and describe whatever outcome they are given.
ListsFetch::ListsFetch(AptTaskController *tasks, QWidget *window)
    : QObject(window)
    , m_tasks(tasks)
    , m_action(new QAction(tr("Fetch the lists"), window))
{
    m_action->setObjectName(QStringLiteral("fetchListsAction"));
    m_action->setToolTip(tr("Fetch the package lists of every repository anew (apt-get update)"));
    m_action->setShortcut(QKeySequence(QStringLiteral("Shift+F5"), QKeySequence::PortableText));
    m_action->setShortcutContext(Qt::WindowShortcut);
    m_action->setIcon(ProgramIcons::fetchLists());
    window->addAction(m_action);
    connect(m_action, &QAction::triggered, this, [this] { m_tasks->run(AptTask::update()); });
    connect(m_tasks, &AptTaskController::stageChanged, this, [this] { m_action->setEnabled(m_tasks->isIdle()); });
}

QPushButton *ListsFetch::createButton(QWidget *parent) const
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QStringLiteral("fetchListsButton"));
    button->setAccessibleName(m_action->text());
    button->setFlat(true);
    button->setToolTip(m_action->toolTip());
    button->setIcon(m_action->icon());
    button->setIconSize(QSize(26, 26));
    button->setFixedSize(30, 30);
    button->setEnabled(m_action->isEnabled());
    // The click goes through the action, so the button can start nothing while the action is
    // disabled.
    connect(button, &QAbstractButton::clicked, m_action, &QAction::trigger);
    QAction *action = m_action;
    // changed() carries no arguments, so the state is read back from the action. With the button
    // as context, the connection ends when the button is destroyed.
    connect(m_action, &QAction::changed, button, [button, action] { button->setEnabled(action->isEnabled()); });
    return button;
}

// A run that ended as Done still counts as failed if it lists failures: apt-get update can succeed
// as a whole while single repositories were not reached.
bool ListsFetch::isFailure(const AptOutcome &outcome)
{
    return outcome.kind != AptOutcome::Kind::Done || !outcome.failures.isEmpty();
}

QString ListsFetch::outcomeText(const AptOutcome &outcome)
{
    QStringList repositories;
    for (const QString &failure : outcome.failures) {
        // "URI suite: reason"; a message that names no repository has no such part.
        const QString repository = failure.section(QStringLiteral(": "), 0, 0);
        // The first word must hold a colon, as a URI does. "cdrom:disc stable: timed out" gives
        // "cdrom:disc stable", while "Could not lock: busy" is left out because "Could" has none.
        if (repository.contains(QLatin1Char(' '))
            && repository.section(QLatin1Char(' '), 0, 0).contains(QLatin1Char(':')))
            repositories << repository;
    }
    switch (outcome.kind) {
    case AptOutcome::Kind::Done:
    case AptOutcome::Kind::Failed:
        if (!repositories.isEmpty())
            return tr("Not fetched: %1. The other repositories were fetched.")
                .arg(repositories.join(QStringLiteral(", ")));
        // Done with failures that name no repository falls through to the general failure text
        // below.
        if (outcome.kind == AptOutcome::Kind::Done && outcome.failures.isEmpty())
            return tr("The package lists of every repository were fetched.");
        return tr("Fetching the lists failed.");
    case AptOutcome::Kind::Cancelled:
        if (!outcome.fetching)
            break; // before anything ran
        return tr("Fetching the lists was cancelled: the repositories not fetched by then keep their old lists.");
    case AptOutcome::Kind::AuthorizationRefused:
    case AptOutcome::Kind::AuthorizationUnavailable:
    case AptOutcome::Kind::ProgramMissing:
    case AptOutcome::Kind::PlanChanged:
        break;
    }
    // Outcomes that left the switch by break share the wording of the plan dialog.
    return AptPlanDialog::outcomeText(AptTask::update(), outcome);
}

QString ListsFetch::outcomeDetails(const AptOutcome &outcome)
{
    return AptOutcomeDetails::text(outcome);
}
