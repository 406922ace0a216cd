// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "records/appinfo.h"

#include <QMetaType>
#include <QString>
#include <QStringList>

// One run of apt-get: "remove zz-base", "install vim=2:9.0.1378-2", or several changes at
// once ("install zz-lib zz-app=2.0 zz-old- zz-conf_"). The same task is simulated first and
// then run as confirmed.
struct AptTask
{
    // "install", "remove", "purge", "upgrade", "full-upgrade", "autoremove" or "update"
    QString verb;
    // The entries apt-get takes after the verb: see isValid() for what each verb allows.
    QStringList packages;

    static AptTask remove(const QString &pkgName) { return {QStringLiteral("remove"), {pkgName}}; }
    static AptTask purge(const QStringList &pkgNames) { return {QStringLiteral("purge"), pkgNames}; }
    // "install name=version", or "name:arch=version" for a version of one architecture, so
    // that APT takes exactly the version that was chosen.
    static AptTask install(const AM::PkgInfo &version);
    // Several changes in one run: "name", "name:arch", "name=version", "name:arch=version" to
    // install, upgrade or downgrade; "name-" to remove; or the absolute path of a package file.
    // (apt-get has no suffix for a purge: that is a run of its own.)
    static AptTask changes(const QStringList &entries) { return {QStringLiteral("install"), entries}; }
    static AptTask upgrade() { return {QStringLiteral("upgrade"), {}}; }
    static AptTask fullUpgrade() { return {QStringLiteral("full-upgrade"), {}}; }
    static AptTask autoremove() { return {QStringLiteral("autoremove"), {}}; }
    static AptTask update() { return {QStringLiteral("update"), {}}; }

    bool isInstall() const { return verb == QLatin1String("install"); }
    // Only takes packages away: a removal, a purge, an autoremove.
    bool isRemoval() const;

    // A known verb with the entries it allows, each a valid name (with "=version" or a
    // trailing '-' in an install, or a package file's absolute path there), so that
    // nothing but packages can reach apt-get's command line.
    bool isValid() const;
    // The verb and the packages, as apt-get takes them.
    QStringList aptArguments() const { return QStringList{verb} + packages; }

    // The package an entry is about: "zz-app" for "zz-app:amd64=1.0", "zz-app-" or "zz-app";
    // empty for a package file, whose package only the file says.
    static QString entryName(const QString &entry);
    // A removal ("name-") entry of an install.
    static bool entryRemoves(const QString &entry);
    // The absolute path of a package file, as an install names it.
    static bool isPackageFile(const QString &entry);

    bool operator==(const AptTask &other) const { return verb == other.verb && packages == other.packages; }
    bool operator!=(const AptTask &other) const { return !(*this == other); }
};

Q_DECLARE_METATYPE(AptTask)
