// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVector>

// What apt-get says a task would do, read from its output in the C locale: from its
// simulation (-s), whose "Inst", "Remv" and "Conf" lines give the versions, or from the
// lists it prints before its question.
class AptPlan
{
public:
    struct Change
    {
        QString name;        // as APT writes it: "name", or "name:arch" for another architecture
        QString fromVersion; // the installed version; empty for a new package
        QString toVersion;   // the version afterwards; empty for a removal

        // Facts from the package catalogue (PlanReview fills them in).
        bool essential = false;
        QString priority = {};
        bool thisProgram = false;  // this program's own package, or one whose files it has loaded
        bool desktop = false;      // a package the desktop itself is made of
        qint64 installedSize = -1; // KiB, of the version that goes (removal) or comes; -1: unknown
        qint64 downloadSize = -1;  // bytes to fetch for the version that comes; -1: unknown
        bool security = false;     // the version that comes is from a security archive
        QString keptBecause = {};  // for a package kept back: why, in words for the user

        bool operator==(const Change &other) const
        {
            return name == other.name && fromVersion == other.fromVersion && toVersion == other.toVersion;
        }
    };

    // The entries of APT's lists of what it will do, each list sorted: "name (version)" or
    // "name (old => new)" as APT shows versions, a bare name where it does not. A real run is
    // let go on only when its lists equal those of the confirmed plan, versions and all.
    struct Listing
    {
        QStringList removed;
        QStringList installed; // new packages
        QStringList upgraded;
        QStringList downgraded;
        QStringList held; // by name: held packages that the lists above change

        bool isEmpty() const
        {
            return removed.isEmpty() && installed.isEmpty() && upgraded.isEmpty() && downgraded.isEmpty();
        }
        bool operator==(const Listing &other) const
        {
            return removed == other.removed && installed == other.installed && upgraded == other.upgraded
                   && downgraded == other.downgraded && held == other.held;
        }
        bool operator!=(const Listing &other) const { return !(*this == other); }
        // Whether a run's lists (other) hold it to these confirmed ones: packages that come
        // or change by name and versions, those that go by name alone, since APT lists a
        // package that goes with its candidate version, not with the installed one that goes.
        bool heldBy(const Listing &other) const;
    };

    QVector<Change> removed;
    QVector<Change> installed;
    QVector<Change> upgraded;
    QVector<Change> downgraded;
    QStringList held; // held packages (apt-mark hold) the task would change, by name
    // Upgradable packages that an upgrade leaves as they are ("kept back"), by name; the
    // versions and the reason when the candidates know them.
    QVector<Change> keptBack;
    QStringList essential; // APT's warning: essential packages the task would remove
    QStringList notes;     // lines such as "Package 'x' is not installed, so not removed"
    QString error;         // APT's refusal: its "E:" lines with the explanation before them
    QString refusal;       // why this program will not run a plan that APT would carry out
    QString downloadText;  // "Need to get ..." as APT prints it (a simulation does not)
    QString spaceText;     // "After this operation, ..." as APT prints it
    // What APT would fetch, in bytes: the sum of the sizes --print-uris lists; -1: unknown.
    qint64 downloadBytes = -1;
    // Disk space used afterwards (negative: freed), in bytes, from spaceText; 0: unknown.
    qint64 spaceBytes = 0;

    // APT would change nothing (and did not refuse): nothing to confirm.
    bool changesNothing() const;
    // Whether the user may be asked: APT did not refuse, something changes, nothing essential goes.
    bool isConfirmable() const
    {
        return error.isEmpty() && refusal.isEmpty() && essential.isEmpty() && !changesNothing();
    }
    Listing listing() const;

    // "zz-app (1.0 => 2.0)" -> "zz-app": the package of an entry of a Listing.
    static QString entryName(const QString &entry) { return entry.section(QLatin1Char(' '), 0, 0); }

    // Reads a simulation's standard output and error (in either order).
    static AptPlan parse(const QString &output);
    // The sum of the sizes of the files --print-uris lists ("'uri' file size hash") that are
    // fetched (file: ones are not); -1 when
    // the output does not come from a --print-uris run that went as far as its summary.
    static qint64 parseUriSizes(const QString &output);
    // "After this operation, 284 kB of additional disk space will be used." -> 284000;
    // "... 1,024 kB disk space will be freed." -> -1024000; 0 for another text.
    static qint64 parseSpaceText(const QString &spaceText);
    // The lists APT prints before its question; the part of the output after them is ignored.
    static Listing parseListing(const QString &output);
    // The output ends with a question APT waits to have answered: its "[Y/n] " or the
    // "?] " after which it wants a phrase typed in.
    static bool endsWithQuestion(const QString &output);
    // The same, and it is the plain yes/no question.
    static bool endsWithYesNoQuestion(const QString &output);
};

Q_DECLARE_METATYPE(AptPlan)
Q_DECLARE_METATYPE(AptPlan::Listing)
