// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/dialogs/aptplandialog.h"

#include "apt/planreview.h"
#include "display/displaytext.h"
#include "gui/dialogs/apttaskwords.h"
#include "gui/widgets/wrappedtextlabel.h"
#include "records/debianversion.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QScreen>
#include <QStyle>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>

// Builds the question put to the user before an APT task runs, and the words for how it ended. The
// constructor takes one of two ways: a plan that cannot be confirmed gets its reason and an OK
// button, another gets a title, cautions, a tree of changes, sizes and a Cancel and confirm pair.
// Confirming emits the stored task and plan; running them is left to whoever receives the signal.
// The static functions derive the wording from a task with its plan or its outcome, so they work
// without a dialog. setPurpose() rewords a dialog that is already built.
DWIDGET_USE_NAMESPACE

namespace {

bool isRemoval(const AptTask &task)
{
    return task.isRemoval();
}

// "zz-app:amd64=1.0" -> "zz-app"; "zz-app" -> "zz-app".
QString bareName(const QString &package)
{
    // An epoch's colon does no harm: "zz-app=1:2.0" is cut at the "=" to "zz-app" before a colon
    // is looked for.
    return package.section(QLatin1Char('='), 0, 0).section(QLatin1Char(':'), 0, 0);
}

bool isBatch(const AptTask &task)
{
    return AptTaskWords::isBatch(task);
}

// The task's packages as a user reads them: "zz-app 1.0" for "zz-app:amd64=1.0", "zz-old
// (removed)" for "zz-old-".
// What a removal's question names: the autoremove has no names of its own, and a purge
// takes the configuration files too.
QString removalTitle(const AptTask &task, const QString &names)
{
    if (task.verb == QLatin1String("autoremove"))
        return AptPlanDialog::tr("Remove the packages that nothing needs any more?");
    if (task.verb == QLatin1String("purge"))
        return AptPlanDialog::tr("Remove %1 with their configuration files?").arg(names);
    return AptPlanDialog::tr("Remove %1?").arg(names);
}

// Only in an install task can an entry stand for a removal; its last character, the mark, is
// dropped. An entry without "=" stays as written, architecture included: "zz-app:amd64" is kept
// whole, while "zz-app:amd64=1.0" becomes "zz-app 1.0".
QString readableNames(const AptTask &task)
{
    QStringList names;
    for (const QString &package : task.packages) {
        const int equals = package.indexOf(QLatin1Char('='));
        if (task.isInstall() && AptTask::entryRemoves(package))
            names << AptPlanDialog::tr("%1 (removed)").arg(package.chopped(1));
        else
            names << (equals < 0 ? package : bareName(package) + QLatin1Char(' ') + package.mid(equals + 1));
    }
    return names.join(QStringLiteral(", "));
}

QStringList changeNames(const QVector<AptPlan::Change> &changes)
{
    QStringList names;
    for (const AptPlan::Change &change : changes)
        names << change.name;
    return names;
}

QLabel *wrappedLabel(const QString &text, QWidget *parent, const char *name)
{
    auto *label = new WrappedTextLabel(text, parent); // APT's and the packages' texts are data
    label->setObjectName(QLatin1String(name));
    return label;
}

// The plan's columns side by side, as wide as their texts where the screen has room: the
// dialog grows up to the screen's free width, and past that the note takes what is left, cut
// with "…" (each cell has its whole text as tooltip) while the package and its versions stay
// whole, scrolled sideways where even they do not fit.
void fitToScreen(QTreeWidget *tree, const QWidget *parent)
{
    QHeaderView *header = tree->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Must follow the call above, which sets the mode of every column and would undo this one. The
    // note column alone stretches, so it alone gives way when space is short.
    header->setSectionResizeMode(2, QHeaderView::Stretch);
    tree->setTextElideMode(Qt::ElideRight);
    const QAbstractItemView *view = tree; // QTreeView hides the widths of its cells
    // The vertical scroll bar's width is counted from the start, so that its appearing does not
    // take room from the columns.
    int wanted = 2 * tree->frameWidth() + tree->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, tree);
    for (int column = 0; column < tree->columnCount(); ++column)
        wanted += qMax(view->sizeHintForColumn(column), header->sectionSizeHint(column));
    // The parent's screen is asked, as that is where the dialog is expected; without a parent the
    // primary one serves. Should there be no screen at all, the wanted sizes apply without a cap.
    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    // The dialog's margins and frame beside the list.
    constexpr int besideTree = 60;
    const int room = screen ? screen->availableGeometry().width() - besideTree : wanted;
    // The minimum set earlier is the floor and the screen the ceiling. With a floor of 520 and a
    // screen 1920 wide, room is 1860: a wanted width of 900 gives 900, 2500 gives 1860 and 300
    // gives 520.
    tree->setMinimumWidth(qMax(qMin(wanted, room), tree->minimumWidth()));

    // As tall as its rows, up to half the screen: a long plan is read in the list, not in a slit.
    int rows = 0;
    // The iterator goes into children too, so group headings and packages both count as rows.
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        ++rows;
    // A row's height hint is -1 when there is no row; qMax keeps such a value from making the sum
    // smaller. Ten rows of 20 pixels under a 25 pixel header, with a frame of 1, want 227 pixels.
    const int tall = 2 * tree->frameWidth() + header->sizeHint().height() + rows * qMax(view->sizeHintForRow(0), 1);
    const int half = screen ? screen->availableGeometry().height() / 2 : tall;
    tree->setMinimumHeight(qMax(qMin(tall, half), tree->minimumHeight()));
}

// What the user must not pass over.
QLabel *alertLabel(const QString &text, QWidget *parent, const char *name)
{
    QLabel *label = wrappedLabel(text, parent, name);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0xd7, 0x1a, 0x1a));
    label->setPalette(palette);
    return label;
}

} // namespace

// The task and the plan are copied into members, so the confirmed signal carries what was shown
// even if the caller's objects have changed or gone by then.
AptPlanDialog::AptPlanDialog(const AptTask &task, const AptPlan &plan, QWidget *parent)
    : DDialog(parent)
    , m_task(task)
    , m_plan(plan)
    , m_confirmable(plan.isConfirmable())
{
    setObjectName(QStringLiteral("aptPlanDialog"));
    const QString names = readableNames(task);
    if (!m_confirmable) {
        setTitle(DisplayText::unbroken(AptTaskWords::refusedTitle(AptTaskWords::kind(task, plan), names)));
        addContent(wrappedLabel(refusalText(task, plan), this, "refusalLabel"));
        const int ok = addButton(tr("OK"), true, ButtonNormal);
        getButton(ok)->setObjectName(QStringLiteral("okButton"));
        // Leaving here keeps m_confirmIndex at -1 and buttonClicked unconnected, so a refused plan
        // can never emit confirmed.
        return;
    }

    // Worked out once for both the title and the confirm button, so that the two speak of the same
    // action.
    const bool upgrade = isUpgradeTask(task, plan);
    // The title wraps: never inside a name.
    setTitle(DisplayText::unbroken(isRemoval(task) ? removalTitle(task, names)
                                   : upgrade       ? tr("Upgrade %n package(s)?", nullptr, plan.upgraded.size())
                                                   : installTitle(task, plan)));
    if (!isRemoval(task)) {
        // A downgrade, or a package that goes, is said in words before the list shows it.
        const QStringList statements = installStatements(task, plan);
        if (!statements.isEmpty())
            addContent(wrappedLabel(statements.join(QLatin1Char('\n')), this, "changeLabel"));
    }
    if (!plan.held.isEmpty()) {
        // apt-get lists them apart: a hold says that someone wanted the version to stay
        addContent(alertLabel(tr("Held packages will be changed: %1. They stay held afterwards.")
                                  .arg(plan.held.join(QStringLiteral(", "))),
                              this, "heldLabel"));
    }
    // These sentences also decide the default button further down, not just whether the label
    // appears.
    const QStringList cautions = warnings(plan);
    if (!cautions.isEmpty()) {
        addContent(alertLabel(cautions.join(QLatin1Char('\n')), this, "warningLabel"));
    }

    auto *tree = new QTreeWidget(this);
    tree->setObjectName(QStringLiteral("planTree"));
    tree->setColumnCount(3);
    tree->setHeaderLabels({tr("Package"), tr("Version"), tr("Note")});
    tree->setRootIsDecorated(false);
    tree->setSelectionMode(QAbstractItemView::NoSelection);
    // fitToScreen() takes this size as its lower bound, so it has to be set before that call.
    tree->setMinimumSize(520, 220);
    // The order matters: the tree is filled, then expanded, then measured. Measured earlier, the
    // packages under their headings would not count towards the column widths.
    fillTree(tree);
    tree->expandAll();
    fitToScreen(tree, parent);
    addContent(tree);
    // A taller dialog shows more of the list, not more room around the title.
    if (auto *content = qobject_cast<QBoxLayout *>(tree->parentWidget()->layout()))
        content->setStretchFactor(tree, 1);

    QStringList sizes;
    // PlanReview's figure is in units of 1024 bytes, hence the factor below: 2048 becomes 2097152
    // bytes, shown as 2 MiB. A negative figure is not shown.
    const qint64 freed = PlanReview::freedSize(plan);
    if (!plan.removed.isEmpty() && freed >= 0)
        sizes << tr("%1 of disk space will be freed.").arg(QLocale().formattedDataSize(freed * 1024));
    // APT's own figure where it gave one, else the sum of the package sizes of the lists.
    const qint64 download = plan.downloadBytes >= 0 ? plan.downloadBytes : PlanReview::downloadSize(plan);
    // A zero is put into words only when APT itself reported it. With downloadBytes at -1 and a
    // sum of 0 from the lists, neither sentence appears.
    if (download > 0)
        sizes << tr("%1 will be downloaded.").arg(QLocale().formattedDataSize(download));
    else if (download == 0 && plan.downloadBytes == 0)
        sizes << tr("Nothing needs to be downloaded.");
    // The sign tells the direction: above zero the plan takes space, below zero it gives some
    // back. The freed sentence here needs a plan without removals and the one above needs
    // removals, so the two never appear together.
    if (plan.spaceBytes > 0)
        sizes << tr("%1 of additional disk space will be used.").arg(QLocale().formattedDataSize(plan.spaceBytes));
    else if (plan.spaceBytes < 0 && plan.removed.isEmpty())
        sizes << tr("%1 of disk space will be freed.").arg(QLocale().formattedDataSize(-plan.spaceBytes));
    if (!sizes.isEmpty())
        addContent(wrappedLabel(sizes.join(QLatin1Char(' ')), this, "sizeLabel"));

    // With cautions Cancel is the default button, so pressing Enter by habit does not confirm;
    // without them the confirm button is the default. Exactly one of the two calls passes true.
    const int cancel = addButton(tr("Cancel"), !cautions.isEmpty(), ButtonNormal);
    getButton(cancel)->setObjectName(QStringLiteral("cancelButton"));
    // The warning style depends on what the plan does, not on the cautions: removing one
    // unimportant package already gives it, though the confirm button stays the default then.
    const bool warn = isRemoval(task) || !plan.downgraded.isEmpty() || !plan.removed.isEmpty();
    const int confirm = addButton(isRemoval(task) ? verbText(task)
                                  : upgrade       ? tr("Upgrade")
                                                  : installVerbText(task, plan),
                                  cautions.isEmpty(), warn ? ButtonWarning : ButtonRecommend);
    getButton(confirm)->setObjectName(QStringLiteral("confirmButton"));
    // Kept for setPurpose(), which finds the button again by this index.
    m_confirmIndex = confirm;
    // Only the confirm index leads to the signal; a click on Cancel emits nothing of the dialog's
    // own.
    connect(this, &DDialog::buttonClicked, this, [this, confirm](int index) {
        if (index == confirm)
            Q_EMIT confirmed(m_task, m_plan);
    });
}

// Works on both forms of the dialog: on a refused plan the index is still -1, so the button's text
// is left alone and only the title and the note apply. The note goes in at position 0, above all
// content the constructor added.
void AptPlanDialog::setPurpose(const Purpose &purpose)
{
    setTitle(DisplayText::unbroken(purpose.title));
    if (m_confirmIndex >= 0)
        getButton(m_confirmIndex)->setText(purpose.confirmText);
    if (!purpose.note.isEmpty())
        insertContent(0, alertLabel(purpose.note, this, "purposeLabel"));
}

void AptPlanDialog::fillTree(QTreeWidget *tree)
{
    // The lists are held by reference into m_plan, which outlives this function, so no changes are
    // copied. The order here is the order on screen, with what is lost or goes back to an older
    // version first.
    const struct
    {
        const QVector<AptPlan::Change> &changes;
        QString heading;
    } groups[] = {
        {m_plan.removed, tr("Removed (%1)").arg(m_plan.removed.size())},
        {m_plan.downgraded, tr("Downgraded (%1)").arg(m_plan.downgraded.size())},
        {m_plan.upgraded, tr("Upgraded (%1)").arg(m_plan.upgraded.size())},
        {m_plan.installed, tr("Newly installed (%1)").arg(m_plan.installed.size())},
        {m_plan.keptBack, tr("Kept back (%1)").arg(m_plan.keptBack.size())},
    };
    for (const auto &group : groups) {
        if (group.changes.isEmpty())
            continue;
        auto *heading = new QTreeWidgetItem(tree, {group.heading});
        // Spanning works only on an item that is already in a tree, which is why the heading is
        // created with the tree as its parent.
        heading->setFirstColumnSpanned(true);
        QFont bold = heading->font(0);
        bold.setBold(true);
        heading->setFont(0, bold);
        for (const AptPlan::Change &change : group.changes) {
            // Covers all three cases: 1.0 to 2.0 reads "1.0 → 2.0", a package with only a new
            // version shows that one, and one with only an old version, such as a removal, shows
            // the old.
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
            // The name is compared as the plan writes it, without cutting off an architecture, so
            // both lists must spell it alike.
            const bool held = m_plan.held.contains(change.name);
            if (held)
                notes << tr("Held");
            if (change.security)
                notes << tr("Security update");
            if (!change.keptBecause.isEmpty())
                notes << tr("Not changed: %1").arg(change.keptBecause);
            auto *item =
                new QTreeWidgetItem({DisplayText::line(change.name), version, notes.join(QStringLiteral(", "))});
            for (int column = 0; column < 3; ++column)
                item->setToolTip(column, item->text(column));
            // The item was made without a parent; from here the heading owns it and deletes it
            // along with itself.
            heading->addChild(item);
            // A held package is picked out even when it is not critical, in the same red as the
            // alert labels above the tree.
            if (held || PlanReview::isCritical(change)) {
                for (int column = 0; column < 3; ++column) {
                    item->setFont(column, bold);
                    item->setForeground(column, QColor(0xd7, 0x1a, 0x1a));
                }
            }
        }
    }
}

// Looks only at what is removed or downgraded: upgrading an essential package raises no caution.
// The flags gather over both lists, so five required packages still give one sentence, while a
// single package can set off all three. An empty result lets the constructor make confirm the
// default button.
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

// The first reason that applies wins, so the order is a ranking: APT's own error comes before a
// refusal to start, then essential packages, then a plan without changes. The last must stay
// behind the others, or a plan that failed and therefore lists nothing could be told as "nothing
// to do".
QString AptPlanDialog::refusalText(const AptTask &task, const AptPlan &plan)
{
    if (!plan.error.isEmpty())
        return tr("APT refuses this. It says:\n%1").arg(plan.error);
    if (!plan.refusal.isEmpty())
        return AptTaskWords::notStartedText(AptTaskWords::kind(task, plan), plan.refusal);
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
    // A removal's entries are shown as the task gives them; other tasks may carry versions or
    // removal marks, which readableNames() turns into words.
    const QString names = isRemoval(task) ? task.packages.join(QLatin1Char(' ')) : readableNames(task);
    // The words of what APT listed when it ran; of the task alone when it listed nothing.
    const AptTaskWords::Kind kind = AptTaskWords::kind(task, outcome.listed);
    // A hold or a mark that could not be put back is said after what was done.
    const auto withMessage = [&outcome](const QString &text) {
        return outcome.message.isEmpty() ? text : text + QLatin1Char(' ') + outcome.message;
    };
    switch (outcome.kind) {
    case AptOutcome::Kind::Done:
        if (isRemoval(task)) {
            // The task's own names are only the fallback. APT's list, where there is one, replaces
            // them, which also covers packages that went along and an autoremove, whose task names
            // none.
            QStringList removed = task.packages;
            if (!outcome.listed.removed.isEmpty()) {
                removed.clear();
                for (const QString &entry : outcome.listed.removed)
                    removed << AptPlan::entryName(entry);
            }
            return tr("Removed: %1.").arg(removed.join(QStringLiteral(", ")));
        }
        // Several changes, or one that removes: each named under what befell it.
        if (std::any_of(task.packages.cbegin(), task.packages.cend(), AptTask::entryRemoves)
            || (kind == AptTaskWords::Kind::Changes && !outcome.listed.isEmpty()))
            return changesDoneText(outcome);
        if (kind == AptTaskWords::Kind::Upgrade || kind == AptTaskWords::Kind::Downgrade) {
            // Both directions share the code below; this picks the list and the sentence.
            const bool up = kind == AptTaskWords::Kind::Upgrade;
            QStringList entries = up ? outcome.listed.upgraded : outcome.listed.downgraded;
            // A name is set only when the task has exactly one entry. For "zz-app=2.0" with zz-app
            // and zz-lib upgraded, just zz-app is reported; with several entries or none the name
            // stays empty and the whole list is kept.
            const QString name = task.packages.size() == 1 ? AptTask::entryName(task.packages.first()) : QString();
            if (!name.isEmpty()) {
                // The package asked for, not the dependencies that went along
                entries.erase(std::remove_if(entries.begin(), entries.end(),
                                             [&name](const QString &entry) {
                                                 return bareName(AptPlan::entryName(entry)) != name;
                                             }),
                              entries.end());
            }
            const QString changed = AptTaskWords::changedNames(entries);
            return withMessage(up ? tr("Upgraded: %1.").arg(changed) : tr("Downgraded: %1.").arg(changed));
        }
        if (isBatch(task))
            return withMessage(tr("Changes made: %1.").arg(names));
        // A package file is named by what APT installed from it, not by its path.
        if (AptTask::isPackageFile(task.packages.value(0)) && !outcome.listed.installed.isEmpty())
            return withMessage(tr("Installed: %1.").arg(AptTaskWords::changedNames(outcome.listed.installed)));
        return withMessage(tr("Installed: %1.").arg(names));
    case AptOutcome::Kind::Failed: {
        // APT's first words say why at a glance; all of them, and dpkg's, are the details.
        const QString failed = AptTaskWords::failedText(kind, names);
        // For "E: one\nE: two" this gives "E: one".
        const QString first = outcome.message.section(QLatin1Char('\n'), 0, 0).trimmed();
        // The first line is added only when no failure is listed for a package or repository;
        // otherwise those lines carry the reason in the details.
        return first.isEmpty() || !outcome.failures.isEmpty() ? failed : failed + QLatin1Char('\n') + first;
    }
    case AptOutcome::Kind::AuthorizationRefused:
        return tr("The authorisation was refused or cancelled: nothing was changed.");
    case AptOutcome::Kind::AuthorizationUnavailable:
        return tr("The authorisation could not be asked for (no authentication agent, or polkit is not running): "
                  "nothing was changed.");
    case AptOutcome::Kind::ProgramMissing:
        // For this kind the message is put in as the program's name, not as a sentence of its own.
        return tr("%1 is not installed: nothing was changed.").arg(outcome.message);
    case AptOutcome::Kind::PlanChanged:
        return tr("The system changed after the plan was shown: APT would now do something else, so nothing was "
                  "changed. Try again to see the new plan.");
    case AptOutcome::Kind::Cancelled:
        return outcome.fetching ? tr("Cancelled while downloading: nothing was changed.")
                                : tr("Cancelled before anything ran: nothing was changed.");
    }
    // The switch has no default, so a compiler that checks enum switches can point out a kind
    // added later without a case; such a kind would end up here with an empty text.
    return QString();
}

// Goes by what APT listed, not by what the task asked for. With zz-app installed and zz-old
// removed it gives "Done: installed zz-app; removed zz-old."; with nothing listed it is just
// "Done.". A message of the run follows after a space.
QString AptPlanDialog::changesDoneText(const AptOutcome &outcome)
{
    // A run that installs some packages and removes others: each named under what befell it.
    const auto named = [](const QStringList &entries) {
        QStringList names;
        for (const QString &entry : entries)
            names << AptPlan::entryName(entry);
        return names.join(QStringLiteral(", "));
    };
    QStringList parts;
    if (!outcome.listed.installed.isEmpty())
        parts << tr("installed %1").arg(named(outcome.listed.installed));
    if (!outcome.listed.upgraded.isEmpty())
        parts << tr("upgraded %1").arg(named(outcome.listed.upgraded));
    if (!outcome.listed.downgraded.isEmpty())
        parts << tr("downgraded %1").arg(named(outcome.listed.downgraded));
    if (!outcome.listed.removed.isEmpty())
        parts << tr("removed %1").arg(named(outcome.listed.removed));
    QString text = parts.isEmpty() ? tr("Done.") : tr("Done: %1.").arg(parts.join(QStringLiteral("; ")));
    if (!outcome.message.isEmpty())
        text += QLatin1Char(' ') + outcome.message;
    return text;
}

// Only the task's first entry is looked up, by bare name, so its architecture and version play no
// part. The pointer leads into the plan's own lists: it is valid only while that plan lives
// unchanged, so a temporary plan must not be passed if the result is kept.
const AptPlan::Change *AptPlanDialog::targetChange(const AptTask &task, const AptPlan &plan)
{
    if (task.packages.isEmpty())
        return nullptr;
    const QString name = bareName(task.packages.first());
    for (const QVector<AptPlan::Change> *changes : {&plan.installed, &plan.upgraded, &plan.downgraded}) {
        for (const AptPlan::Change &change : *changes) {
            if (bareName(change.name) == name)
                return &change;
        }
    }
    return nullptr;
}

QString AptPlanDialog::installTitle(const AptTask &task, const AptPlan &plan)
{
    if (isBatch(task))
        return task.packages.size() == 1 ? tr("Make 1 change?") : tr("Make %1 changes?").arg(task.packages.size());
    // Null when APT neither installs, upgrades nor downgrades the first package; the title then
    // falls back on the task's own words.
    const AptPlan::Change *change = targetChange(task, plan);
    if (!change)
        return tr("Install %1?").arg(readableNames(task));
    if (change->fromVersion.isEmpty())
        return tr("Install %1 %2?").arg(change->name, change->toVersion);
    // Versions are compared by Debian's rules, not as text: from 1.9 to 1.10 is an upgrade, though
    // as plain text "1.10" sorts before "1.9".
    if (DebianVersion::compare(change->toVersion, change->fromVersion) < 0)
        return tr("Downgrade %1 from %2 to %3?").arg(change->name, change->fromVersion, change->toVersion);
    return tr("Upgrade %1 from %2 to %3?").arg(change->name, change->fromVersion, change->toVersion);
}

// Asks the same questions in the same order as installTitle(), so the button's word fits the
// title; a change to one needs the same change in the other.
QString AptPlanDialog::installVerbText(const AptTask &task, const AptPlan &plan)
{
    if (isBatch(task))
        return tr("Apply");
    const AptPlan::Change *change = targetChange(task, plan);
    if (!change || change->fromVersion.isEmpty())
        return tr("Install");
    return DebianVersion::compare(change->toVersion, change->fromVersion) < 0 ? tr("Downgrade") : tr("Upgrade");
}

QStringList AptPlanDialog::installStatements(const AptTask &task, const AptPlan &plan)
{
    QStringList texts;
    if (!plan.downgraded.isEmpty())
        texts << tr("This is a downgrade: %1 will be replaced by an older version. Debian does not test "
                    "downgrades; settings or data that the newer version wrote may not work with the older one.")
                     .arg(changeNames(plan.downgraded).join(QStringLiteral(", ")));
    // A removal is "also" only beside something that comes: removals alone are what the title
    // asks, and one that the task names itself is part of it.
    if (plan.installed.isEmpty() && plan.upgraded.isEmpty() && plan.downgraded.isEmpty())
        return texts;
    // Names the task itself marks for removal. For "zz-app" and "zz-old-", with a plan that
    // removes zz-old and zz-lib, only zz-lib is left for the "also" sentence.
    QStringList asked;
    for (const QString &entry : task.packages) {
        if (AptTask::entryRemoves(entry))
            asked << AptTask::entryName(entry);
    }
    QStringList also;
    for (const AptPlan::Change &change : plan.removed) {
        if (!asked.contains(bareName(change.name)))
            also << change.name;
    }
    if (!also.isEmpty())
        texts << tr("This also removes %n package(s): %1.", nullptr, also.size()).arg(also.join(QStringLiteral(", ")));
    return texts;
}

// The constructor takes only the word for a removal from here; for other tasks it uses
// installVerbText(), which sees the plan and can tell an upgrade from an install.
QString AptPlanDialog::verbText(const AptTask &task)
{
    return isRemoval(task) ? tr("Remove") : isBatch(task) ? tr("Apply") : tr("Install");
}

bool AptPlanDialog::isUpgradeTask(const AptTask &task, const AptPlan &plan)
{
    if (task.verb == QLatin1String("full-upgrade") || task.verb == QLatin1String("upgrade"))
        return true;
    // A single package is left to installTitle(), which names its two versions, and one downgrade
    // anywhere in the plan is enough to rule out the plain upgrade wording. The upgrade verbs
    // above are accepted before this test, whatever the plan holds.
    if (!task.isInstall() || task.packages.size() < 2 || !plan.downgraded.isEmpty())
        return false;
    // Every entry an installed package that APT upgrades.
    return std::all_of(task.packages.cbegin(), task.packages.cend(), [&plan](const QString &entry) {
        // New dependencies in the plan do not matter, since only the task's entries are checked.
        // With zz-app and zz-lib asked for and only zz-app among the upgrades, the answer is
        // false.
        const QString name = AptTask::entryName(entry);
        return std::any_of(plan.upgraded.cbegin(), plan.upgraded.cend(),
                           [&name](const AptPlan::Change &change) { return bareName(change.name) == name; });
    });
}
