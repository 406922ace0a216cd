// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "records/appinfo.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// Why each installed package is there, from dpkg's status file and APT's extended states:
// installed by the user or automatically, which installed packages need it, and what nothing
// needs any more. Also the packages on hold and those removed with their configuration left.
// Made once per reload on the worker; copies share the one immutable set of data.
class InstallReasons
{
public:
    // What APT's autoremove keeps besides what is installed by hand, as its configuration says.
    struct AutoRemoveRules
    {
        // APT::NeverAutoRemove: regular expressions on names, kept like packages installed by hand.
        QStringList neverAutoRemove;
        // APT::AutoRemove::RecommendsImportant and SuggestsImportant: what these name is kept too.
        bool recommendsImportant = true;
        bool suggestsImportant = true;

        // APT's own configuration (apt.conf, apt.conf.d, APT_CONFIG), or configFile alone.
        static AutoRemoveRules fromAptConfig(const QString &configFile = QString());
    };

    InstallReasons();

    static InstallReasons parse(const QByteArray &status, const QByteArray &extendedStates,
                                const AutoRemoveRules &rules);
    // The same from the files; a missing extended_states means nothing was installed
    // automatically. Empty, with error set, when the status file cannot be read.
    static InstallReasons read(const QString &statusFile, const QString &extendedStatesFile,
                               const AutoRemoveRules &rules, QString *error = nullptr);

    bool isEmpty() const;
    bool isInstalled(const QString &name) const;
    // Installed for another package's sake (Auto-Installed: 1).
    bool isAutomatic(const QString &name) const;
    bool isHeld(const QString &name) const;
    // Installed automatically, and no package installed by hand needs it, directly or
    // through others: what apt-get autoremove would remove.
    bool isAutoRemovable(const QString &name) const;
    // The installed packages whose Depends, Pre-Depends or Recommends the package meets, by
    // its name or by what it provides; sorted.
    QStringList neededBy(const QString &name) const;

    // Sorted names.
    QStringList autoRemovable() const;
    QStringList held() const;
    // Removed, with their configuration files left (dpkg's "config-files" state).
    QStringList configFilesLeft() const;
    bool hasConfigFilesLeft(const QString &name) const;
    // The version a package of configFilesLeft() had.
    QString configFilesVersion(const QString &name) const;

    // The leftovers among apps (a catalogue's records in name order), in name order: what
    // nothing needs, and what is left of removed packages, a bare record for one that no
    // repository offers.
    QList<AM::AppInfo> leftoverApps(const QList<AM::AppInfo> &apps) const;

private:
    struct Data;
    std::shared_ptr<const Data> m_data;
};
