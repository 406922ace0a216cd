// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "builder/stagingplan.h"
#include "io/systempaths.h"

#include <QCoreApplication>
#include <QString>

#include <functional>

// The installed entries of a package copied into a staging folder as the ordinary user,
// and the fakeroot state that gives each copy its installed type, owner, group and mode.
// The tree lies in "t" of the staging folder, the diverted files come through "d": short
// names, and every call below the tree goes through its descriptor, so that any path dpkg
// can install fits.
class PackageTree
{
    Q_DECLARE_TR_FUNCTIONS(PackageTree)

public:
    PackageTree(const SystemPaths &paths, const QString &stagingDir);
    ~PackageTree();
    Q_DISABLE_COPY(PackageTree)

    QString treeDir() const;
    QString stateFile() const;

    // Makes the tree's folder; false when it cannot be made.
    bool open();
    // Copies what the plan names with tar; staged(done, total) is called as files arrive.
    // False with reason() when a step fails.
    bool stage(const StagingPlan &plan, const QString &tar, const std::function<void(int, int)> &staged);
    // The state file for fakeroot -i, once the tree (control folder included) is complete.
    bool writeState(const StagingPlan &plan);
    QString reason() const { return m_reason; }

private:
    bool stageDirs(const StagingPlan &plan);
    bool stageDevices(const StagingPlan &plan);
    bool copyEntries(const StagingPlan &plan, const QString &tar, const std::function<void(int, int)> &staged);
    bool placeDiverted(const StagingPlan &plan);
    bool fail(const QString &reason);

    const SystemPaths &m_paths;
    QString m_stagingDir;
    int m_treeFd = -1;
    QString m_reason;
};
