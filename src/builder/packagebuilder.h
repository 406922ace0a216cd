// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "io/processrunner.h"
#include "io/systempaths.h"
#include "records/appinfo.h"
#include "records/buildreport.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

class DpkgDiversions;
class QTemporaryDir;

// Writes the decompressed content of the gzip file gzPath to outPath. 0 on success, -1 on
// every failure, a truncated stream included; what was written stays in place.
int unCompressGzFile(const char *gzPath, const char *outPath);

// Rebuilds a Debian package from the installed files of a package, as dpkg-repack does:
// every listed entry keeps its type, owner, group and mode (setuid and setgid included)
// while the build runs as the ordinary user. A package is built from every listed file or
// not at all: what the user may not read fails the build, naming the files. The tree is
// staged in a private folder under the temporary directory, emptied at the start of each
// build and removed with the builder; the package file appears in the build folder under
// its own name only once it is complete.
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

    // The private staging folder; empty before the first build.
    QString stagingDirPath() const;
    // "%1/%2_%3_%4.deb": build folder, package name, installed version without its epoch
    // and architecture, as Debian names package files.
    static QString outputFilePath(const QString &buildDir, const AM::AppInfo &info);

    // How each listed path is staged. Paths are installed paths ("/usr/bin/ssh").
    struct StagePlan
    {
        // Folders, staged from what stat() says of them (they need not be readable): the
        // root, the listed folders, parents that the list leaves out, and listed local links
        // to folders that the package put files below (a merged /usr's /lib), which the
        // package itself holds as folders. Parents before their contents.
        QStringList dirs;
        // Everything else, copied as it is: files and links (to files, to folders, dangling).
        QStringList files;
        // Device nodes: staged as empty files that fakeroot shows as the devices, as its
        // own mknod does (no user may make one).
        QStringList devices;
        // (where the package's own file lies, the listed path) for paths that another
        // package or the administrator diverted.
        QVector<QPair<QString, QString>> diverted;
        // Vanished since installation: left out, logged.
        QStringList missing;
        // There, but this user may not read them (or look at them): the build fails.
        QStringList unreadable;
    };
    static StagePlan planStaging(const SystemPaths &paths, const QStringList &fileList,
                                 const DpkgDiversions &diversions, const QString &pkgName);

    // The Status value of the package's record in the dpkg status file ("install ok
    // installed"); empty when it has none.
    static QByteArray installState(const QByteArray &status, const QString &pkgName, const QString &arch);
    // The package's record of the dpkg status file (Package and, when given, Architecture
    // match) as a control file: without the fields that only the status database holds.
    static QByteArray controlRecord(const QByteArray &status, const QString &pkgName, const QString &arch);
    // The conffiles lines whose file is in the staged tree (dpkg-deb refuses the others);
    // "remove-on-upgrade" lines name files that are meant to be absent and stay.
    static QByteArray keptConffiles(const QByteArray &conffiles, const QString &treeDir);
    // The build tool's verdict: its exit, not what it wrote to its error stream.
    static bool buildSucceeded(const ProcessRunner::Result &result, bool outputExists);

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
    bool prepareStaging();
    void stageChangelog(const QString &pkgName, const QString &controlDir) const;
    void stageControlFiles(const AM::AppInfo &info, const QString &controlDir) const;
    bool stageControlRecord(const AM::AppInfo &info, const QByteArray &status, const QString &controlDir);
    bool stageFiles(const Tools &tools, const StagePlan &plan);
    bool stageDirs(const StagePlan &plan);
    bool writeState(const StagePlan &plan);
    bool packTree(const Tools &tools, const AM::AppInfo &info);
    QString treeDir() const;
    QString stateFile() const;
    void stageConffiles(const AM::AppInfo &info, const QString &treeDir) const;
    bool fail(BuildReport::Outcome outcome, const QString &reason);
    void progress(BuildReport::Step step, int done = 0, int total = 0) const;

    SystemPaths m_paths;
    std::unique_ptr<QTemporaryDir> m_stagingDir;
    BuildReport m_report;
    ProgressHandler m_progress;
};
