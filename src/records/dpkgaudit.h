// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

// Whether dpkg was stopped in the middle of its work, as `dpkg --audit` tells: packages left
// between two of its steps (half-installed, unpacked, half-configured, waiting for triggers),
// or records in its journal that no run merged into the status file.
struct DpkgAudit
{
    struct Package
    {
        QString name; // with ":arch" for a package of another architecture than dpkg's
        QString state;
        bool operator==(const Package &other) const { return name == other.name && state == other.state; }
    };
    QList<Package> packages; // by name
    bool journalPending = false;
    // Another program holds dpkg's lock: its packages are between two steps as they should be.
    bool busy = false;
    QString error; // the status file could not be read: nothing is known

    bool isInterrupted() const { return !busy && (journalPending || !packages.isEmpty()); }
    // "zz-broken (half-configured)", one for each package.
    QStringList describedPackages() const;
    // What the user is told of it: that dpkg was interrupted, naming the packages it left.
    QString notice() const;
    // Why a change does not start meanwhile: the notice, and that the repair comes first.
    QString refusal() const;
    // A state dpkg leaves a package in ("half-configured"), in the user's words.
    static QString stateText(const QString &state);
};

Q_DECLARE_METATYPE(DpkgAudit)
