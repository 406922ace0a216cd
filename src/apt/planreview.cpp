// SPDX-License-Identifier: GPL-3.0-or-later
#include "apt/planreview.h"

#include "records/debianversion.h"

#include <QCoreApplication>
#include <QHash>
#include <QList>

namespace {

// Tells what the changes of a plan mean to the user, from data the caller hands in: nothing here
// asks APT or reads a file. annotate() copies facts from the catalogue into each removed,
// installed, upgraded or downgraded change, and isCritical(), downloadSize() and freedSize() then
// read only those fields. annotateUpgrades() adds what the upgrade candidates know; its disk space
// sum uses the installed sizes that annotate() fills in, so annotate() goes first. namedChanges()
// builds a rough plan from the task alone. A negative size stands for an unknown one throughout.
QString bareName(const QString &name)
{
    // An architecture suffix is cut, so that "libc6:i386" is looked up as "libc6".
    const int colon = name.indexOf(QLatin1Char(':'));
    return colon < 0 ? name : name.left(colon);
}

// The repository record of the version that comes, when the catalogue has it.
const AM::PkgInfo *offered(const AM::AppInfo &app, const QString &version)
{
    // The versions must be equal as text. The pointer leads into app's own list and holds only as
    // long as app does.
    for (const AM::PkgInfo &info : app.pkgInfoList) {
        if (info.version == version)
            return &info;
    }
    return nullptr;
}

// Walks the package's files and looks each up in the set; paths match only when spelled alike.
bool loadsAny(const QStringList &installedFiles, const QSet<QString> &programFiles)
{
    // With nothing to compare, the walk over a long file list is spared.
    if (programFiles.isEmpty())
        return false;
    for (const QString &path : installedFiles) {
        if (programFiles.contains(path))
            return true;
    }
    return false;
}

// What goes is the version on the disk, so the facts come from the installed record and not from a
// repository's.
void annotateGoing(AptPlan::Change &change, const AM::AppInfo &app, const QSet<QString> &programFiles)
{
    const AM::PkgInfo &installed = app.installedPkgInfo;
    change.essential = installed.essential;
    change.priority = installed.priority;
    change.installedSize = installed.installedSize;
    // A match by name, set before by annotate(), is kept and spares the file lookup; the files can
    // only add a mark.
    change.thisProgram = change.thisProgram || loadsAny(installed.installedFileList, programFiles);
}

// When the catalogue lacks the exact version that comes, the change keeps the values it came with
// instead of those of another version.
void annotateComing(AptPlan::Change &change, const AM::AppInfo &app)
{
    if (const AM::PkgInfo *info = offered(app, change.toVersion)) {
        change.essential = info->essential;
        change.priority = info->priority;
        change.installedSize = info->installedSize;
        change.downloadSize = info->pkgSize;
    }
}

} // namespace

const QSet<QString> &PlanReview::desktopPackages()
{
    // Built once, at the first call. The names are compared whole and without architecture, so
    // callers pass them through bareName() first.
    static const QSet<QString> packages{
        // display managers and the X server
        QStringLiteral("lightdm"),
        QStringLiteral("gdm3"),
        QStringLiteral("sddm"),
        QStringLiteral("xserver-xorg"),
        QStringLiteral("xserver-xorg-core"),
        QStringLiteral("xorg"),
        QStringLiteral("task-desktop"),
        // Deepin
        QStringLiteral("dde"),
        QStringLiteral("dde-session-shell"),
        QStringLiteral("dde-session-ui"),
        QStringLiteral("dde-desktop"),
        QStringLiteral("dde-dock"),
        QStringLiteral("dde-launcher"),
        QStringLiteral("dde-control-center"),
        QStringLiteral("dde-file-manager"),
        QStringLiteral("dde-kwin"),
        QStringLiteral("dde-qt5integration"),
        QStringLiteral("deepin-wm"),
        QStringLiteral("startdde"),
        QStringLiteral("deepin-desktop-base"),
        QStringLiteral("deepin-desktop-schemas"),
        // GNOME
        QStringLiteral("gnome-shell"),
        QStringLiteral("gnome-session"),
        QStringLiteral("gnome-core"),
        QStringLiteral("gnome"),
        QStringLiteral("mutter"),
        QStringLiteral("task-gnome-desktop"),
        // KDE Plasma
        QStringLiteral("plasma-desktop"),
        QStringLiteral("plasma-workspace"),
        QStringLiteral("kwin-x11"),
        QStringLiteral("kde-plasma-desktop"),
        QStringLiteral("kde-standard"),
        QStringLiteral("task-kde-desktop"),
        // Xfce, LXQt, LXDE, MATE, Cinnamon
        QStringLiteral("xfce4"),
        QStringLiteral("xfce4-session"),
        QStringLiteral("xfwm4"),
        QStringLiteral("xfdesktop4"),
        QStringLiteral("xfce4-panel"),
        QStringLiteral("task-xfce-desktop"),
        QStringLiteral("lxqt"),
        QStringLiteral("lxqt-session"),
        QStringLiteral("lxqt-panel"),
        QStringLiteral("task-lxqt-desktop"),
        QStringLiteral("lxde"),
        QStringLiteral("lxsession"),
        QStringLiteral("task-lxde-desktop"),
        QStringLiteral("mate-desktop-environment"),
        QStringLiteral("mate-session-manager"),
        QStringLiteral("mate-panel"),
        QStringLiteral("marco"),
        QStringLiteral("task-mate-desktop"),
        QStringLiteral("cinnamon"),
        QStringLiteral("cinnamon-session"),
        QStringLiteral("muffin"),
        QStringLiteral("task-cinnamon-desktop"),
        // the window manager of plain sessions
        QStringLiteral("openbox"),
    };
    return packages;
}

QSet<QString> PlanReview::mappedFiles(const QByteArray &maps)
{
    // "address perms offset dev inode pathname": the path begins with the first '/'
    QSet<QString> files;
    // A library is mapped in several segments, one line each; the set folds them into one path.
    for (const QByteArray &line : maps.split('\n')) {
        const int slash = line.indexOf('/');
        // Anonymous memory and entries such as "[heap]" have no path.
        if (slash < 0)
            continue;
        // Taken to the end of the line, as a path may hold spaces.
        QByteArray path = line.mid(slash);
        // The kernel adds this mark once a mapped file is unlinked, as when its package was
        // upgraded while the program runs. With the mark left on, the path would match no
        // package's file list. sizeof counts the closing null, hence 11 - 1 = 10 characters.
        if (path.endsWith(" (deleted)"))
            path.chop(int(sizeof(" (deleted)") - 1));
        files.insert(QString::fromUtf8(path));
    }
    return files;
}

void PlanReview::annotate(AptPlan &plan, const QMap<QString, AM::AppInfo> &catalogue, const QSet<QString> &programFiles)
{
    // The flag going chooses the record to read: the installed one for removals, the offered one
    // for the rest.
    const auto each = [&](QVector<AptPlan::Change> &changes, bool going) {
        for (AptPlan::Change &change : changes) {
            const QString name = bareName(change.name);
            // Set afresh here, so this must come before annotateGoing(), which keeps a mark
            // already made.
            change.thisProgram = name == ownPackage();
            change.desktop = desktopPackages().contains(name);
            const auto found = catalogue.constFind(name);
            // A package unknown to the catalogue still has the two marks made from its name.
            if (found == catalogue.constEnd())
                continue;
            if (going)
                annotateGoing(change, found.value(), programFiles);
            else
                annotateComing(change, found.value());
        }
    };
    // Only removals are checked against the loaded files; for what comes, the name alone marks
    // this program's package.
    each(plan.removed, true);
    each(plan.installed, false);
    each(plan.upgraded, false);
    each(plan.downgraded, false);
}

AptPlan PlanReview::namedChanges(const AptTask &task, const QMap<QString, AM::AppInfo> &catalogue)
{
    AptPlan plan;
    // Other tasks give an empty plan.
    if (!task.isInstall())
        return plan;
    for (const QString &entry : task.packages) {
        const QString name = AptTask::entryName(entry);
        // A name the catalogue lacks gives a default AppInfo here, not an error.
        const AM::AppInfo app = catalogue.value(name);
        const QString installed = app.isInstalled ? app.installedPkgInfo.version : QString();
        if (name.isEmpty())
            continue; // a package file: only the file says which package
        // Checked before the version is looked at, as a removal needs none; the installed version
        // is noted as the one that goes.
        if (AptTask::entryRemoves(entry)) {
            plan.removed.append({name, installed, QString()});
            continue;
        }
        // Everything after the first "=": "foo=1.2-1" gives "1.2-1", a bare "foo" gives an empty
        // string.
        const QString version = entry.section(QLatin1Char('='), 1);
        // With 2.0 installed, "foo=1.9" is a downgrade, "foo=2.1" an upgrade, and "foo=2.0" is
        // left out as no change. A bare "foo" counts as an upgrade whose new version is left
        // empty.
        if (installed.isEmpty())
            plan.installed.append({name, QString(), version});
        else if (!version.isEmpty() && DebianVersion::compare(version, installed) < 0)
            plan.downgraded.append({name, installed, version});
        else if (version != installed)
            plan.upgraded.append({name, installed, version});
    }
    return plan;
}

bool PlanReview::isCritical(const AptPlan::Change &change)
{
    // One reason is enough. The fields are those annotate() fills in, so an unannotated plan says
    // little here.
    return change.essential || change.priority == QLatin1String("required")
           || change.priority == QLatin1String("important") || change.thisProgram || change.desktop;
}

qint64 PlanReview::downloadSize(const AptPlan &plan)
{
    qint64 total = 0;
    // Tells a plan that fetches nothing, which gives -1, from one whose known sizes add up to 0.
    bool any = false;
    for (const QVector<AptPlan::Change> *changes : {&plan.installed, &plan.upgraded, &plan.downgraded}) {
        for (const AptPlan::Change &change : *changes) {
            // One unknown size voids the sum, as a partial one would pass for the whole.
            if (change.downloadSize < 0)
                return -1;
            total += change.downloadSize;
            any = true;
        }
    }
    return any ? total : -1;
}

qint64 PlanReview::freedSize(const AptPlan &plan)
{
    // With no removals the answer is 0, unlike downloadSize(), which gives -1 when it has nothing
    // to add up.
    qint64 total = 0;
    for (const AptPlan::Change &change : plan.removed) {
        if (change.installedSize < 0)
            return -1;
        total += change.installedSize;
    }
    return total;
}

void PlanReview::annotateUpgrades(AptPlan &plan, const UpgradeList &candidates)
{
    // Holds pointers into candidates, which must stay unchanged while the map is in use.
    QHash<QString, const UpgradeCandidate *> byName;
    for (const UpgradeCandidate &candidate : candidates) {
        // Each candidate is found under both of its names, since a plan may use either; when two
        // candidates share a key, the later one replaces the earlier.
        byName.insert(candidate.aptName, &candidate);
        byName.insert(candidate.name, &candidate);
    }
    qint64 space = 0;
    // A figure from APT wins: the flag then starts false and spaceBytes is left alone.
    bool spaceKnown = plan.spaceText.isEmpty();
    for (AptPlan::Change &change : plan.upgraded) {
        const UpgradeCandidate *candidate = byName.value(change.name);
        // Both versions must agree, else the security mark and the size difference would describe
        // another step than the planned one.
        const bool same = candidate && candidate->candidateVersion == change.toVersion
                          && candidate->installedVersion == change.fromVersion;
        change.security = same && candidate->security;
        // The difference is added as it is, in bytes. An upgrade without a matching candidate
        // voids the whole figure.
        if (same)
            space += candidate->installedSizeDelta;
        else
            spaceKnown = false;
    }
    for (const QVector<AptPlan::Change> *changes : {&plan.installed, &plan.removed}) {
        for (const AptPlan::Change &change : *changes) {
            if (change.installedSize < 0)
                spaceKnown = false;
            // Installed sizes are in KiB: 2048 coming and 512 going add (2048 - 512) * 1024 =
            // 1572864 bytes. An unknown size is added too, but the flag then keeps the sum from
            // being used.
            space += (changes == &plan.installed ? 1 : -1) * change.installedSize * 1024;
        }
    }
    // No size difference is gathered for downgrades, so a plan with one gets no figure.
    if (spaceKnown && !plan.downgraded.isEmpty())
        spaceKnown = false;
    if (spaceKnown)
        plan.spaceBytes = space;
    // No versions are compared here: they are filled in from the candidate.
    for (AptPlan::Change &kept : plan.keptBack) {
        const UpgradeCandidate *candidate = byName.value(kept.name);
        if (!candidate)
            continue;
        kept.fromVersion = candidate->installedVersion;
        kept.toVersion = candidate->candidateVersion;
        kept.security = candidate->security;
        // A hold is named before phasing when both apply; dependencies are the reason left when
        // neither does.
        kept.keptBecause = candidate->held ? QCoreApplication::translate("PlanReview", "held (apt-mark hold)")
                           : candidate->phased
                               ? QCoreApplication::translate("PlanReview", "a phased update that "
                                                                           "reaches this system later")
                               : QCoreApplication::translate("PlanReview", "its dependencies cannot be met now");
    }
}
