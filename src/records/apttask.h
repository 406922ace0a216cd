// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "records/appinfo.h"

#include <QMetaType>
#include <QString>
#include <QStringList>

// One change to the package system that apt-get carries out: "remove zz-base",
// "install vim=2:9.0.1378-2". The same task is simulated first and then run as confirmed.
struct AptTask
{
    QString verb;         // "remove", "purge" or "install"
    QStringList packages; // package names; for install also "name=version"

    static AptTask remove(const QString &pkgName) { return {QStringLiteral("remove"), {pkgName}}; }
    // "install name=version", or "name:arch=version" for a version of one architecture, so
    // that APT takes exactly the version that was chosen.
    static AptTask install(const AM::PkgInfo &version);
    bool isInstall() const { return verb == QLatin1String("install"); }

    // A known verb and at least one package, each a valid name (with "=version" for install),
    // so that nothing but packages can reach apt-get's command line.
    bool isValid() const;
    // The verb and the packages, as apt-get takes them.
    QStringList aptArguments() const { return QStringList{verb} + packages; }

    bool operator==(const AptTask &other) const { return verb == other.verb && packages == other.packages; }
    bool operator!=(const AptTask &other) const { return !(*this == other); }
};

Q_DECLARE_METATYPE(AptTask)
