// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "io/systempaths.h"
#include "records/appinfo.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

// The DEBIAN folder of a package rebuilt from its installed files: the control record
// from dpkg's status file, every file dpkg keeps for the package in its info folder, the
// changelog and copyright from its documentation, and the conffiles that the staged tree
// holds.
class ControlArea
{
    Q_DECLARE_TR_FUNCTIONS(ControlArea)

public:
    // treeDir: the staged package tree, whose DEBIAN folder this fills.
    ControlArea(const SystemPaths &paths, const AM::AppInfo &info, const QString &treeDir);

    // Everything but the conffiles; false with the reason when the control file cannot be
    // written (what else is missing only makes the package poorer, and is logged).
    bool stage(const QByteArray &status, QString &reason) const;
    // Once the installed files are staged: dpkg-deb refuses conffiles that are not there.
    void stageConffiles() const;

    // The package's record of the dpkg status file (Package and, when given, Architecture
    // match) as a control file: without the fields that only the status database holds.
    static QByteArray controlRecord(const QByteArray &status, const QString &pkgName, const QString &arch);
    // The conffiles lines whose file is in the staged tree; "remove-on-upgrade" lines name
    // files that are meant to be absent and stay.
    static QByteArray keptConffiles(const QByteArray &conffiles, const QString &treeDir);

private:
    QString controlDir() const;
    void stageChangelog() const;
    void stageInfoFiles() const;

    const SystemPaths &m_paths;
    const AM::AppInfo &m_info;
    QString m_treeDir;
};
