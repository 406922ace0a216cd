// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/changemarks.h"

#include "records/debianversion.h"
#include "records/installchoice.h"

#include <QHash>

#include <algorithm>

namespace {

// "all" matches on either side, so a package that changes from amd64 to "all" still finds its
// newer version. The relation does not chain: amd64 and i386 both match "all" but not each other.
bool sameArch(const QString &a, const QString &b)
{
    return a == b || a == QLatin1String("all") || b == QLatin1String("all");
}

// The highest version offered for the installed package's architecture; null without one.
const AM::PkgInfo *newestForInstalled(const AM::AppInfo &app)
{
    const AM::PkgInfo *best = nullptr;
    for (const AM::PkgInfo &pkg : app.pkgInfoList) {
        // Strictly greater, so of two equal versions the one listed first stays.
        if (sameArch(pkg.arch, app.installedPkgInfo.arch)
            && (!best || DebianVersion::compare(pkg.version, best->version) > 0))
            best = &pkg;
    }
    return best;
}

// The version must match to the letter. An empty arch takes the first record with that version,
// whatever its architecture. The pointer leads into app's own list and is good only as long as
// that list is.
const AM::PkgInfo *offered(const AM::AppInfo &app, const QString &version, const QString &arch)
{
    const auto found = std::find_if(app.pkgInfoList.cbegin(), app.pkgInfoList.cend(), [&](const AM::PkgInfo &pkg) {
        return pkg.version == version && (arch.isEmpty() || pkg.arch == arch);
    });
    return found != app.pkgInfoList.cend() ? &*found : nullptr;
}

} // namespace

QString ChangeMarks::Mark::entry() const
{
    switch (kind) {
    case Kind::Remove:
        return pkgName + QLatin1Char('-');
    case Kind::Install:
    case Kind::Upgrade:
        break;
    }
    // As a single install names it: the architecture too, so that APT takes exactly that build.
    QString target = pkgName;
    if (!arch.isEmpty() && arch != QLatin1String("all"))
        target += QLatin1Char(':') + arch;
    return target + QLatin1Char('=') + version;
}

// The one place where a mark is tested, for check(), mark() and reconcile() alike. Version and
// arch are written only on success, so a mark that fails keeps what it was last resolved to.
ChangeMarks::Problem ChangeMarks::resolve(Mark &mark, const AM::AppInfo &app)
{
    if (app.pkgName.isEmpty() || app.pkgName != mark.pkgName)
        return Problem::Gone;
    switch (mark.kind) {
    case Kind::Remove:
        return app.isInstalled ? Problem::None : Problem::NotInstalled;
    case Kind::Upgrade: {
        if (!app.isInstalled)
            return Problem::NotInstalled;
        const AM::PkgInfo *newest = newestForInstalled(app);
        // Null means that nothing is offered for the installed architecture, which counts as up to
        // date as well. So does an older offer: with 2.0 installed and 1.9 the highest offered,
        // the comparison is negative and no downgrade gets in as an upgrade.
        if (!newest || DebianVersion::compare(newest->version, app.installedPkgInfo.version) <= 0)
            return Problem::UpToDate;
        mark.version = newest->version;
        mark.arch = newest->arch;
        return Problem::None;
    }
    case Kind::Install:
        break;
    }
    const bool chosen = !mark.chosenVersion.isEmpty();
    // An install of the newest version is no upgrade in disguise: an installed package takes
    // an upgrade mark, or a chosen version.
    if (!chosen && app.isInstalled)
        return Problem::AlreadyInstalled;
    // A local copy that target may point to, so it has to live until the version and arch are
    // taken from it below. With a chosen version it stays empty and unused.
    const AM::PkgInfo candidate = chosen ? AM::PkgInfo() : InstallChoice::candidate(app);
    const AM::PkgInfo *target = chosen ? offered(app, mark.chosenVersion, mark.chosenArch) : &candidate;
    // A chosen version that is not offered gives null; a package without a candidate gives a
    // record with an empty version.
    if (!target || target->version.isEmpty())
        return Problem::NotOffered;
    // Reached by installed packages only with a chosen version, as the test above turns the others
    // away.
    if (InstallChoice::kindOf(app, *target) == InstallChoice::Kind::Current)
        return Problem::AlreadyInstalled;
    mark.version = target->version;
    mark.arch = target->arch;
    return Problem::None;
}

ChangeMarks::Problem ChangeMarks::check(const AM::AppInfo &app, Kind kind, const AM::PkgInfo &chosen)
{
    // Works on a throwaway mark, so asking changes nothing in m_marks. The chosen version is
    // passed for each kind, but resolve() reads it only for an install.
    Mark mark{app.pkgName, kind, chosen.version, chosen.arch, {}, {}};
    return resolve(mark, app);
}

ChangeMarks::Problem ChangeMarks::mark(const AM::AppInfo &app, Kind kind, const AM::PkgInfo &chosen)
{
    Mark mark{app.pkgName,
              kind,
              kind == Kind::Install ? chosen.version : QString(),
              kind == Kind::Install ? chosen.arch : QString(),
              {},
              {}};
    // Resolved before m_marks is touched, so a refused change leaves the package's earlier mark in
    // place.
    const Problem problem = resolve(mark, app);
    if (problem != Problem::None)
        return problem;
    // A replaced mark keeps its place in the order; only a newly marked package goes to the end.
    const auto found = std::find_if(m_marks.begin(), m_marks.end(),
                                    [&app](const Mark &marked) { return marked.pkgName == app.pkgName; });
    if (found != m_marks.end())
        *found = mark;
    else
        m_marks.append(mark);
    return Problem::None;
}

bool ChangeMarks::unmark(const QString &pkgName)
{
    const int before = m_marks.size();
    m_marks.erase(std::remove_if(m_marks.begin(), m_marks.end(),
                                 [&pkgName](const Mark &mark) { return mark.pkgName == pkgName; }),
                  m_marks.end());
    return m_marks.size() != before;
}

// The pointer leads into m_marks, so it must not be kept across a call that marks, unmarks, clears
// or reconciles.
const ChangeMarks::Mark *ChangeMarks::find(const QString &pkgName) const
{
    const auto found = std::find_if(m_marks.cbegin(), m_marks.cend(),
                                    [&pkgName](const Mark &mark) { return mark.pkgName == pkgName; });
    return found != m_marks.cend() ? &*found : nullptr;
}

QStringList ChangeMarks::entries() const
{
    QStringList entries;
    entries.reserve(m_marks.size());
    for (const Mark &mark : m_marks)
        entries << mark.entry();
    return entries;
}

AptTask ChangeMarks::task() const
{
    return AptTask::changes(entries());
}

QVector<ChangeMarks::Dropped> ChangeMarks::reconcile(const QList<AM::AppInfo> &records)
{
    QVector<Dropped> dropped;
    if (m_marks.isEmpty())
        return dropped;
    // Holds just the marked names, each at -1 until its record is found, so one pass over the
    // records serves all marks without indexing the whole catalogue.
    QHash<QString, int> byName;
    byName.reserve(m_marks.size());
    for (const Mark &mark : qAsConst(m_marks))
        byName.insert(mark.pkgName, -1);
    for (int i = 0; i < records.size(); ++i) {
        const auto found = byName.find(records.at(i).pkgName);
        // The test for a negative index makes the first record win when a name occurs twice.
        if (found != byName.end() && found.value() < 0)
            found.value() = i;
    }
    QVector<Mark> kept;
    // Taken by value because resolve() writes to it: an upgrade mark at 2.0 moves to 2.1 once the
    // records offer that.
    for (Mark mark : qAsConst(m_marks)) {
        const int index = byName.value(mark.pkgName, -1);
        // A name still at -1 has no record and is gone. An install mark without a chosen version
        // drops out as AlreadyInstalled once its package is installed.
        const Problem problem = index < 0 ? Problem::Gone : resolve(mark, records.at(index));
        if (problem == Problem::None)
            kept.append(mark);
        else
            dropped.append({mark, problem});
    }
    m_marks.swap(kept);
    return dropped;
}

int ChangeMarks::removeCarriedOut(const AptTask &task)
{
    const int before = m_marks.size();
    // Compared by the full entry and not by name: after a run of "zz-app=1.0", a mark that now
    // reads "zz-app=1.1" stays, since that change was not carried out.
    m_marks.erase(std::remove_if(m_marks.begin(), m_marks.end(),
                                 [&task](const Mark &mark) { return task.packages.contains(mark.entry()); }),
                  m_marks.end());
    return before - m_marks.size();
}
