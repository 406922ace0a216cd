// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "io/processrunner.h"
#include "io/systempaths.h"
#include "records/appinfo.h"
#include "records/buildreport.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <functional>

// Rebuilds a Debian package from the installed files of a package, as dpkg-repack does:
// every listed entry keeps its name (as bytes), type, owner, group and mode (setuid and
// setgid included) while the build runs as the ordinary user. A package is built from
// every listed file or not at all: what is gone or what the user may not read fails the
// build, naming the files. The tree is staged in a private folder under the temporary
// directory, which goes when the build ends, whatever the outcome; the package file
// appears in the build folder under its own name only once it is complete.
class PackageBuilder
{
    Q_DISABLE_COPY(PackageBuilder)
    Q_DECLARE_TR_FUNCTIONS(PackageBuilder)

public:
    explicit PackageBuilder(const SystemPaths &paths);
    ~PackageBuilder();

    // Stages the package and runs dpkg-deb -b; true when it exited with status 0 and the
    // package file is in place. report() tells the rest.
    bool build(const AM::AppInfo &info);
    const BuildReport &report() const { return m_report; }
    // Called on the building thread as the build goes on; done and total count files for
    // the staging step.
    using ProgressHandler = std::function<void(BuildReport::Step step, int done, int total)>;
    void setProgressHandler(const ProgressHandler &handler) { m_progress = handler; }

    // Whether a build of the package may start at all: a package name, and a folder for
    // the package file. False with the refusal in report.
    static bool mayBuild(const SystemPaths &paths, const AM::AppInfo &info, BuildReport &report);

    // Where a package built with administrator rights goes: "<build folder>/private", which
    // only its owner may enter, since it holds files other users may not read.
    static QString privateFolder(const QString &buildDir);
    // Makes the private folder, or closes it to others if it is there; false with reason.
    static bool makePrivateFolder(const QString &buildDir, QString &reason);
    // The staging folders are "<temp>/<stagingPrefix>XXXXXX".
    static QString stagingPrefix();
    // "%1/%2_%3_%4.deb": build folder, package name, installed version without its epoch
    // and architecture, as Debian names package files.
    static QString outputFilePath(const QString &buildDir, const AM::AppInfo &info);

    // The Status value of the package's record in the dpkg status file ("install ok
    // installed"); empty when it has none.
    static QByteArray installState(const QByteArray &status, const QString &pkgName, const QString &arch);
    // The build tool's verdict: its exit, not what it wrote to its error stream.
    static bool buildSucceeded(const ProcessRunner::Result &result, bool outputExists);
    // A failure said as a full disk, naming the folder, when one of the folders has no room
    // left or the tool said so; else the reason as it was.
    static QString withFullDisk(const QString &reason, const QStringList &folders);

private:
    struct Tools
    {
        QString tar;
        QString fakeroot;
        QString dpkgDeb;
    };

    bool buildChecked(const AM::AppInfo &info);
    bool findTools(Tools &tools);
    bool checkInstalled(const AM::AppInfo &info, QByteArray &status);
    bool readFileList(const AM::AppInfo &info, QByteArray &list);
    bool stageAndPack(const AM::AppInfo &info, const Tools &tools, const QByteArray &status,
                      const struct StagingPlan &plan, const QString &stagingDir);
    bool packTree(const Tools &tools, const AM::AppInfo &info, const QString &treeDir, const QString &stateFile);
    bool fail(BuildReport::Outcome outcome, const QString &reason);
    void progress(BuildReport::Step step, int done = 0, int total = 0) const;

    SystemPaths m_paths;
    BuildReport m_report;
    ProgressHandler m_progress;
};
