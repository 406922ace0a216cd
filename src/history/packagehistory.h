// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVector>

// What APT's history log tells of one package in one run: "foo:amd64 (1.0, 1.1)".
struct PackageChange
{
    enum class Action {
        Install,
        Reinstall,
        Upgrade,
        Downgrade,
        Remove,
        Purge,
    };
    Action action = Action::Install;
    QString name;           // without the architecture
    QString arch;           // empty when the log names none
    QString oldVersion;     // empty for an install
    QString newVersion;     // empty for a removal
    bool automatic = false; // brought in as a dependency, not asked for
};

// One run of APT (or of a program built on it), from Start-Date to End-Date; or a run of
// dpkg that no APT run made, from dpkg's log, which names neither its command nor its user.
struct HistoryEntry
{
    enum class Source { Apt, Dpkg };
    Source source = Source::Apt;
    qint64 start = 0; // seconds since the epoch; the log keeps local time
    qint64 end = 0;   // 0 when the run never wrote its end (killed, or the log cut short)
    QString commandLine;
    QString requestedBy; // "user (1000)" under sudo or pkexec; empty when root ran it
    QVector<PackageChange> changes;
};

// When a package came and when it last changed version; 0 where nothing says.
struct PackageDates
{
    qint64 installed = 0;
    qint64 upgraded = 0;

    qint64 latest() const { return qMax(installed, upgraded); }
};

// Everything the logs gave, with the entries newest first.
struct PackageHistory
{
    QVector<HistoryEntry> entries;
    QHash<QString, PackageDates> dates; // by package name without architecture
    // One sentence per log that could not be read in full (not readable without
    // administrator rights, too large, damaged): what it was and why.
    QStringList problems;
};

Q_DECLARE_METATYPE(HistoryEntry)
Q_DECLARE_METATYPE(PackageHistory)
