// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "records/appinfo.h"
#include "records/apttask.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

// The changes the user has marked on several packages, planned and carried out together in one
// apt-get run. A package has one mark at most: marking it again replaces the mark. The marks
// hold what they install as versions, so that the run installs what the user saw.
class ChangeMarks
{
public:
    enum class Kind {
        Install, // the newest repository version, or the one chosen
        Upgrade, // the installed package to its newest version
        Remove,
    };
    // Why a package cannot take a mark, or a mark no longer holds after a reload.
    enum class Problem {
        None,
        Gone,             // no such package in the records
        NotOffered,       // no repository offers it, or no longer the chosen version
        AlreadyInstalled, // installed at the version it would take
        UpToDate,         // installed at its newest version: no upgrade
        NotInstalled,     // nothing to remove or upgrade
    };

    struct Mark
    {
        QString pkgName;
        Kind kind = Kind::Install;
        // An install of a version the user chose; both empty: the newest repository version.
        QString chosenVersion;
        QString chosenArch;
        // What an install or upgrade takes, as resolved against the records last seen.
        QString version;
        QString arch;

        // The mark as apt-get's command line takes it: "name:arch=version" or "name-".
        QString entry() const;
    };
    struct Dropped
    {
        Mark mark;
        Problem problem = Problem::None;
    };

    // Whether the package can take the mark now; chosen: the version for an install, if any.
    static Problem check(const AM::AppInfo &app, Kind kind, const AM::PkgInfo &chosen = AM::PkgInfo());

    // Marks the package (replacing its mark), or leaves the marks as they are and says why not.
    Problem mark(const AM::AppInfo &app, Kind kind, const AM::PkgInfo &chosen = AM::PkgInfo());
    // False when the package had no mark.
    bool unmark(const QString &pkgName);
    void clear() { m_marks.clear(); }

    bool isEmpty() const { return m_marks.isEmpty(); }
    int count() const { return m_marks.size(); }
    // In the order they were marked.
    const QVector<Mark> &marks() const { return m_marks; }
    // The package's mark; null when it has none.
    const Mark *find(const QString &pkgName) const;

    QStringList entries() const;
    // All marks as one task for APT.
    AptTask task() const;

    // After a reload: the marks that no longer hold drop out (returned, for the user to see);
    // the others take the newest version the records offer now where they ask for the newest.
    QVector<Dropped> reconcile(const QList<AM::AppInfo> &records);
    // After a run that succeeded: the marks it carried out go. Returns how many did.
    int removeCarriedOut(const AptTask &task);

private:
    // Resolves what the mark installs; a problem when it cannot hold for the record.
    static Problem resolve(Mark &mark, const AM::AppInfo &app);

    QVector<Mark> m_marks;
};
