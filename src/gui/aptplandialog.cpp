// SPDX-License-Identifier: GPL-3.0-or-later
#include "aptplandialog.h"

#include "planreview.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QTreeWidget>

// Shows what APT would do for a task and asks for consent, or says why the task can't go ahead.
// The constructor splits on the plan's isConfirmable(): a refused plan gets one text and an OK
// button, a confirmable one gets cautions, a tree of changes, sizes and two buttons. Consent
// leaves the dialog only through the confirmed signal, which carries the task together with the
// very plan that was shown. The text helpers depend on nothing but their arguments, and
// outcomeText words the result once a run has ended.
DWIDGET_USE_NAMESPACE

namespace {

// Every verb other than "install" counts as a removal, so a new verb that doesn't remove must be
// handled here first: titles, button and outcome wording all follow this answer.
bool isRemoval(const AptTask &task)
{
    return task.verb != QLatin1String("install");
}

QLabel *wrappedLabel(const QString &text, QWidget *parent, const char *name)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText); // APT's and the packages' texts are data, not markup
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

AptPlanDialog::AptPlanDialog(const AptTask &task, const AptPlan &plan, QWidget *parent)
    : DDialog(parent)
    , m_task(task)
    , m_plan(plan)
    , m_confirmable(plan.isConfirmable())
{
    setObjectName(QStringLiteral("aptPlanDialog"));
    const QString names = task.packages.join(QLatin1Char(' '));
    // This branch returns before the signal connection below is made, so a refused plan can never
    // emit confirmed.
    if (!m_confirmable) {
        setTitle(isRemoval(task) ? tr("%1 cannot be removed").arg(names) : tr("%1 cannot be installed").arg(names));
        addContent(wrappedLabel(refusalText(task, plan), this, "refusalLabel"));
        const int ok = addButton(tr("OK"), true, ButtonNormal);
        getButton(ok)->setObjectName(QStringLiteral("okButton"));
        return;
    }

    setTitle(isRemoval(task) ? tr("Remove %1?").arg(names) : tr("Install %1?").arg(names));
    // The cautions decide two things: the red text here and, further down, which button is the
    // default.
    const QStringList cautions = warnings(plan);
    if (!cautions.isEmpty()) {
        QLabel *label = wrappedLabel(cautions.join(QLatin1Char('\n')), this, "warningLabel");
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, QColor(0xd7, 0x1a, 0x1a));
        label->setPalette(palette);
        addContent(label);
    }

    auto *tree = new QTreeWidget(this);
    tree->setObjectName(QStringLiteral("planTree"));
    tree->setColumnCount(3);
    tree->setHeaderLabels({tr("Package"), tr("Version"), tr("Note")});
    tree->setRootIsDecorated(false);
    tree->setSelectionMode(QAbstractItemView::NoSelection);
    tree->setMinimumSize(520, 220);
    fillTree(tree);
    // Must follow fillTree, since it opens only items that already exist; the headings have no
    // arrows to open them with.
    tree->expandAll();
    tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    addContent(tree);

    QStringList sizes;
    const qint64 freed = PlanReview::freedSize(plan);
    // A negative size means there is no figure to show, and the sentence is left out. The freed
    // size is also tied to actual removals, so a plan that only installs never mentions it. The
    // factor 1024 turns the figure into the bytes formattedDataSize expects: 2048 becomes 2097152
    // bytes, shown as 2 MiB.
    if (!plan.removed.isEmpty() && freed >= 0)
        sizes << tr("%1 of disk space will be freed.").arg(QLocale().formattedDataSize(freed * 1024));
    const qint64 download = PlanReview::downloadSize(plan);
    if (download >= 0)
        sizes << tr("%1 will be downloaded.").arg(QLocale().formattedDataSize(download));
    if (!sizes.isEmpty())
        addContent(wrappedLabel(sizes.join(QLatin1Char(' ')), this, "sizeLabel"));

    // With cautions, Cancel is the default button, so pressing Enter out of habit changes nothing;
    // without them the confirming button is.
    const int cancel = addButton(tr("Cancel"), !cautions.isEmpty(), ButtonNormal);
    getButton(cancel)->setObjectName(QStringLiteral("cancelButton"));
    const int confirm =
        addButton(verbText(task), cautions.isEmpty(), isRemoval(task) ? ButtonWarning : ButtonRecommend);
    getButton(confirm)->setObjectName(QStringLiteral("confirmButton"));
    // Buttons are told apart by the index addButton returned, so adding another button before them
    // does no harm. Any index but the confirming one emits nothing.
    connect(this, &DDialog::buttonClicked, this, [this, confirm](int index) {
        if (index == confirm)
            Q_EMIT confirmed(m_task, m_plan);
    });
}

void AptPlanDialog::fillTree(QTreeWidget *tree)
{
    // The groups appear in this order, removals and downgrades first, so the riskier changes stand
    // at the top. The references point into m_plan, which outlives this function.
    const struct
    {
        const QVector<AptPlan::Change> &changes;
        QString heading;
    } groups[] = {
        {m_plan.removed, tr("Removed (%1)").arg(m_plan.removed.size())},
        {m_plan.downgraded, tr("Downgraded (%1)").arg(m_plan.downgraded.size())},
        {m_plan.upgraded, tr("Upgraded (%1)").arg(m_plan.upgraded.size())},
        {m_plan.installed, tr("Newly installed (%1)").arg(m_plan.installed.size())},
    };
    for (const auto &group : groups) {
        if (group.changes.isEmpty())
            continue;
        auto *heading = new QTreeWidgetItem(tree, {group.heading});
        // Takes effect only on an item that is already in a tree, which passing the tree to the
        // constructor ensures.
        heading->setFirstColumnSpanned(true);
        QFont bold = heading->font(0);
        bold.setBold(true);
        heading->setFont(0, bold);
        for (const AptPlan::Change &change : group.changes) {
            // Three cases: from 1.0 with no target shows "1.0", a target of 2.0 with no origin
            // shows "2.0", and both show "1.0 → 2.0".
            QString version = change.fromVersion;
            if (!change.toVersion.isEmpty())
                version = change.fromVersion.isEmpty()
                              ? change.toVersion
                              : QStringLiteral("%1 → %2").arg(change.fromVersion, change.toVersion);
            QStringList notes;
            if (change.essential)
                notes << tr("Essential");
            if (change.priority == QLatin1String("required") || change.priority == QLatin1String("important"))
                notes << tr("Priority %1").arg(change.priority);
            if (change.thisProgram)
                notes << tr("This program");
            if (change.desktop)
                notes << tr("Desktop");
            auto *item = new QTreeWidgetItem(heading, {change.name, version, notes.join(QStringLiteral(", "))});
            // The red rows follow PlanReview::isCritical, while warnings() makes its own tests;
            // when changing what counts as critical, look at both.
            if (PlanReview::isCritical(change)) {
                for (int column = 0; column < 3; ++column) {
                    item->setFont(column, bold);
                    item->setForeground(column, QColor(0xd7, 0x1a, 0x1a));
                }
            }
        }
    }
}

// Looks only at removed and downgraded packages; upgrades and new installs raise no caution. Each
// kind of danger gives one sentence however many packages share it, so the list holds three at
// most, and is empty when there is nothing to warn of.
QStringList AptPlanDialog::warnings(const AptPlan &plan)
{
    bool system = false;
    bool program = false;
    bool desktop = false;
    for (const QVector<AptPlan::Change> *changes : {&plan.removed, &plan.downgraded}) {
        for (const AptPlan::Change &change : *changes) {
            system = system || change.essential || change.priority == QLatin1String("required")
                     || change.priority == QLatin1String("important");
            program = program || change.thisProgram;
            desktop = desktop || change.desktop;
        }
    }
    QStringList texts;
    if (system)
        texts << tr("Packages the system needs are among them (marked Essential, or of priority required or "
                    "important): without them it may no longer start or be updated.");
    if (program)
        texts << tr("This program or the libraries it runs on are among them: it will stop working.");
    if (desktop)
        texts << tr("Packages of the desktop are among them: the desktop session may no longer start.");
    return texts;
}

// The first reason that applies wins: APT's own error, then essential packages, then a plan
// without changes, where APT's notes are preferred to a general sentence. The result is empty when
// none applies.
QString AptPlanDialog::refusalText(const AptTask &task, const AptPlan &plan)
{
    if (!plan.error.isEmpty())
        return tr("APT refuses this. It says:\n%1").arg(plan.error);
    if (!plan.essential.isEmpty())
        return tr("APT refuses to remove essential packages without a typed confirmation: %1.\nIt says: "
                  "WARNING: The following essential packages will be removed. This should NOT be done unless you "
                  "know exactly what you are doing!")
            .arg(plan.essential.join(QStringLiteral(", ")));
    if (plan.changesNothing()) {
        if (!plan.notes.isEmpty())
            return tr("There is nothing to do. APT says:\n%1").arg(plan.notes.join(QLatin1Char('\n')));
        return isRemoval(task)
                   ? tr("%1 is not installed: there is nothing to remove.").arg(task.packages.join(QLatin1Char(' ')))
                   : tr("There is nothing to do.");
    }
    return QString();
}

QString AptPlanDialog::outcomeText(const AptTask &task, const AptOutcome &outcome)
{
    const QString names = task.packages.join(QLatin1Char(' '));
    switch (outcome.kind) {
    case AptOutcome::Kind::Done:
        // A removal can take more packages along than were asked for, so the list from the outcome
        // is named; the task's own packages stand in when that list is empty.
        if (isRemoval(task))
            return tr("Removed: %1.")
                .arg((outcome.listed.removed.isEmpty() ? task.packages : outcome.listed.removed)
                         .join(QStringLiteral(", ")));
        return tr("Done: %1.").arg(names);
    case AptOutcome::Kind::Failed:
        // All three values go into one arg() call, so a "%1" inside APT's message stays as it is
        // instead of being replaced by a later argument.
        return tr("%1 %2 failed. APT says:\n%3").arg(verbText(task), names, outcome.message);
    case AptOutcome::Kind::AuthorizationRefused:
        return tr("The authorisation was refused or cancelled: nothing was changed.");
    case AptOutcome::Kind::ProgramMissing:
        // For this kind the message holds the name of the absent program, not a sentence.
        return tr("%1 is not installed: nothing was changed.").arg(outcome.message);
    case AptOutcome::Kind::PlanChanged:
        return tr("The system changed after the plan was shown: APT would now do something else, so nothing was "
                  "changed. Try again to see the new plan.");
    }
    return QString();
}

QString AptPlanDialog::verbText(const AptTask &task)
{
    return isRemoval(task) ? tr("Remove") : tr("Install");
}
