// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/dialogs/apttaskwords.h"

#include "gui/dialogs/aptplandialog.h"
#include "worker/apttaskcontroller.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// "zz-app (1.0 => 2.0)", "zz-app (1.0)" or "zz-app": the name and the versions APT showed.
struct ListedEntry
{
    QString name;
    QString from; // empty when APT showed one version or none
    // The version the change ends with, or the single one shown: "zz-app (1.0)" leaves from empty
    // and puts 1.0 here.
    QString to;
};

// Takes an entry apart with one pattern; an entry that does not fit it keeps the name
// AptPlan::entryName reads and has no versions.
ListedEntry listedEntry(const QString &entry)
{
    // The part before the arrow is optional, so "zz-app (1.0 => 2.0)" gives zz-app, 1.0 and 2.0,
    // while "zz-app (1.0)" leaves the second group unset and puts 1.0 in the third.
    static const QRegularExpression versions(QStringLiteral("^(\\S+) \\((?:(\\S+) => )?(\\S+)\\)$"));
    const QRegularExpressionMatch match = versions.match(entry);
    if (!match.hasMatch())
        return {AptPlan::entryName(entry), QString(), QString()};
    return {match.captured(1), match.captured(2), match.captured(3)};
}

// Gives APT's printed entries the shape of a plan's lists, so that a run's listing can go through
// the same decision as a plan.
QVector<AptPlan::Change> changesOf(const QStringList &entries)
{
    QVector<AptPlan::Change> changes;
    for (const QString &entry : entries) {
        const ListedEntry listed = listedEntry(entry);
        changes.append({listed.name, listed.from, listed.to});
    }
    return changes;
}

} // namespace

// The first test that fits decides: the verb, then an upgrade as a whole, then a batch, then a
// package file, and last the one package's place in the plan. Moving a test changes the answer for
// tasks that fit several.
AptTaskWords::Kind AptTaskWords::kind(const AptTask &task, const AptPlan &plan)
{
    if (task.verb == QLatin1String("remove"))
        return Kind::Remove;
    if (task.verb == QLatin1String("purge"))
        return Kind::Purge;
    if (task.verb == QLatin1String("autoremove"))
        return Kind::Autoremove;
    if (task.verb == QLatin1String("update"))
        return Kind::Fetch;
    // Asked before isBatch, which would otherwise turn an upgrade of several named packages into
    // Changes.
    if (AptPlanDialog::isUpgradeTask(task, plan))
        return Kind::Upgrade;
    if (isBatch(task))
        return Kind::Changes;
    // A package file names no package: what APT lists is what becomes of it, and of what
    // came along with it.
    if (task.packages.size() == 1 && AptTask::isPackageFile(task.packages.first())) {
        // Both directions count as a replacement. A file that brings two new dependencies has
        // three installed and none replaced, which is still Install; one upgraded package with one
        // new dependency falls through to Changes.
        const int replaced = plan.upgraded.size() + plan.downgraded.size();
        if (replaced == 0 && plan.removed.isEmpty())
            return Kind::Install;
        // With exactly one replacement and nothing else, an empty upgraded list means that the one
        // is in downgraded.
        if (replaced == 1 && plan.installed.isEmpty() && plan.removed.isEmpty())
            return plan.upgraded.isEmpty() ? Kind::Downgrade : Kind::Upgrade;
        return Kind::Changes;
    }
    // One package: the plan's lists say what becomes of it.
    const QString name = AptTask::entryName(task.packages.value(0));
    // The plan's names may carry an architecture after a colon: the part before it is compared, so
    // zz-app:amd64 in the plan answers to zz-app.
    const auto names = [&name](const QVector<AptPlan::Change> &changes) {
        return std::any_of(changes.cbegin(), changes.cend(), [&name](const AptPlan::Change &change) {
            return change.name.section(QLatin1Char(':'), 0, 0) == name;
        });
    };
    // A task without packages gives an empty name here, which must match nothing; it then ends as
    // Install, as does a package that neither list names.
    if (!name.isEmpty() && names(plan.downgraded))
        return Kind::Downgrade;
    if (!name.isEmpty() && names(plan.upgraded))
        return Kind::Upgrade;
    return Kind::Install;
}

// Fills just the four lists of changes and leaves the rest of the plan at its defaults, then asks
// the other overload.
AptTaskWords::Kind AptTaskWords::kind(const AptTask &task, const AptPlan::Listing &listed)
{
    AptPlan plan;
    plan.installed = changesOf(listed.installed);
    plan.upgraded = changesOf(listed.upgraded);
    plan.downgraded = changesOf(listed.downgraded);
    plan.removed = changesOf(listed.removed);
    return kind(task, plan);
}

bool AptTaskWords::isBatch(const AptTask &task)
{
    // The list is tested for entries before first(), which must not be called on an empty one. A
    // single entry counts when it is a removal; a single plain entry does not.
    return task.isInstall()
           && (task.packages.size() > 1 || (!task.packages.isEmpty() && AptTask::entryRemoves(task.packages.first())));
}

QString AptTaskWords::runningText(Kind kind)
{
    switch (kind) {
    case Kind::Install:
        return tr("Installing…");
    case Kind::Upgrade:
        return tr("Upgrading…");
    case Kind::Downgrade:
        return tr("Downgrading…");
    case Kind::Remove:
    case Kind::Autoremove:
        return tr("Removing…");
    case Kind::Purge:
        return tr("Purging…");
    case Kind::Changes:
        return tr("Applying…");
    case Kind::Fetch:
        return tr("Fetching…");
    }
    return QString();
}

QString AptTaskWords::busyText(const AptTaskController &tasks)
{
    switch (tasks.stage()) {
    case AptTaskController::Stage::Planning:
        return tr("Checking…");
    case AptTaskController::Stage::Waiting:
        return tr("Waiting…");
    case AptTaskController::Stage::Running:
        return runningText(kind(tasks.task(), tasks.plan()));
    case AptTaskController::Stage::Idle:
    case AptTaskController::Stage::Confirming:
        break;
    }
    return QString();
}

QString AptTaskWords::notStartedText(Kind kind, const QString &reason)
{
    switch (kind) {
    case Kind::Install:
        return tr("The installation was not started: %1").arg(reason);
    case Kind::Upgrade:
        return tr("The upgrade was not started: %1").arg(reason);
    case Kind::Downgrade:
        return tr("The downgrade was not started: %1").arg(reason);
    case Kind::Remove:
        return tr("The removal was not started: %1").arg(reason);
    case Kind::Purge:
        return tr("The purge was not started: %1").arg(reason);
    case Kind::Autoremove:
        return tr("The removal of the packages that nothing needs was not started: %1").arg(reason);
    case Kind::Changes:
        return tr("The changes were not started: %1").arg(reason);
    case Kind::Fetch:
        return tr("The package lists were not fetched: %1").arg(reason);
    }
    return reason;
}

QString AptTaskWords::failedText(Kind kind, const QString &names)
{
    switch (kind) {
    case Kind::Install:
        return tr("Installing %1 failed.").arg(names);
    case Kind::Upgrade:
        // names may be empty for an upgrade, and the text with a name would then have a gap;
        // refusedTitle makes the same choice.
        return names.isEmpty() ? tr("The upgrade failed.") : tr("Upgrading %1 failed.").arg(names);
    case Kind::Downgrade:
        return tr("Downgrading %1 failed.").arg(names);
    case Kind::Remove:
        return tr("Removing %1 failed.").arg(names);
    case Kind::Purge:
        return tr("Purging %1 failed.").arg(names);
    case Kind::Autoremove:
        return tr("Removing the packages that nothing needs failed.");
    case Kind::Changes:
        return tr("The changes failed: %1.").arg(names);
    case Kind::Fetch:
        return tr("Fetching the package lists failed.");
    }
    return QString();
}

QString AptTaskWords::refusedTitle(Kind kind, const QString &names)
{
    switch (kind) {
    case Kind::Install:
        return tr("%1 cannot be installed").arg(names);
    case Kind::Upgrade:
        return names.isEmpty() ? tr("The packages cannot be upgraded") : tr("%1 cannot be upgraded").arg(names);
    case Kind::Downgrade:
        return tr("%1 cannot be downgraded").arg(names);
    case Kind::Remove:
        return tr("%1 cannot be removed").arg(names);
    case Kind::Purge:
        return tr("%1 cannot be purged").arg(names);
    case Kind::Autoremove:
        return tr("The packages that nothing needs cannot be removed");
    case Kind::Changes:
        return tr("These changes cannot be made");
    case Kind::Fetch:
        return tr("The package lists cannot be fetched");
    }
    return QString();
}

QString AptTaskWords::changedNames(const QStringList &entries)
{
    QStringList names;
    for (const QString &entry : entries) {
        const ListedEntry listed = listedEntry(entry);
        // A set from implies a set to, so it is tested first. The three values go into one arg
        // call, which fills all places at once: a percent sign and digit inside a value is not
        // taken for a place.
        if (!listed.from.isEmpty())
            names << QStringLiteral("%1 %2 → %3").arg(listed.name, listed.from, listed.to);
        else if (!listed.to.isEmpty())
            names << QStringLiteral("%1 %2").arg(listed.name, listed.to);
        else
            names << listed.name;
    }
    return names.join(QStringLiteral(", "));
}
