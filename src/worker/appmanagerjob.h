// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "apt/aptplan.h"
#include "apt/aptrun.h"
#include "catalogue/appcatalogue.h"
#include "catalogue/cataloguereader.h"
#include "catalogue/searchindex.h"
#include "history/packagehistory.h"
#include "io/systempaths.h"
#include "records/appinfo.h"
#include "records/approws.h"
#include "records/apttask.h"
#include "records/buildreport.h"
#include "records/dpkgaudit.h"
#include "records/reloadreport.h"

#include <QFile>
#include <QMap>
#include <QObject>
#include <QStringList>

#include <atomic>
#include <memory>

class ConffileQuestions;
class DebconfQuestions;
class DownloadQueue;
class PackageBuilder;

// The worker: lives on the worker thread, runs one request at a time. The slots stay
// short and hand the work to units (readers, the builder, the download, APT's runs); only
// the reload spreads its reading, and the freeing of what it replaced, over helper threads.
class AppManagerJob : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(AppManagerJob)

public:
    explicit AppManagerJob(QObject *parent = nullptr);
    explicit AppManagerJob(const SystemPaths &paths, QObject *parent = nullptr);
    ~AppManagerJob() override;

    // Where a run's questions of configuration files go; without it they find no one.
    void setConffileQuestions(ConffileQuestions *questions) { m_conffileQuestions = questions; }
    void setDebconfQuestions(DebconfQuestions *questions) { m_debconfQuestions = questions; }

    // Called from the GUI thread; the catalogue keeps the data and its lock.
    QMap<QString, AM::AppInfo> getAppInfosMap();
    QList<AM::AppInfo> getAppInfoList();
    AppRows getSearchedAppInfoList();
    // The list of the newest list view mode; serial: which one (see AppCatalogue).
    AppRows getShowingAppInfoList(quint64 *serial = nullptr);
    QString getDownloadDirPath() const;
    QString getPkgBuildDirPath() const;

    // What the last reload read; any thread, after loadAppInfosFinished.
    ReloadReport getReloadReport() const;
    // The installed packages with a newer candidate, after loadAppInfosFinished.
    UpgradeList getUpgrades() const;
    InstallReasons getInstallReasons() const;

    // The reload's steps, as the catalogue reader does them; worker thread only.
    const QStringList &sourceUrlList() const;
    void reloadSourceUrlList();
    QList<QString> readSourceUrlList(const QString &path);
    bool getPkgInfoListFromFile(QList<AM::PkgInfo> &list, const QString &path);
    void loadSrvAppInfosFromFile(QMap<QString, AM::AppInfo> &infosMap, const QString &path);
    void loadInstalledAppInfosFromFile(QMap<QString, AM::AppInfo> &infosMap, const QString &path);
    // arch: the architecture of the package's status record, for dpkg's "<name>:<arch>.list".
    QStringList getAppInstalledFileList(const QString &pkgName, const QString &arch = QString());
    QString getAppDesktopPath(const QStringList &fileList, const QString &pkgName);
    AM::DesktopInfo getAppDesktopInfo(const QString &desktopPath);

Q_SIGNALS:
    void loadAppInfosFinished();
    void downloadPkgFinished(QString pkgName);
    void fileDownloadProgressChanged(QString url, qlonglong bytesRead, qlonglong totalBytes);
    void fileDownloadFinished(QString url, bool succeeded);
    // The whole file of url arrived but its record has no digest: it waits, under a
    // temporary name, for decideUnverifiedDownload().
    void fileDownloadUnverified(QString url);
    // Sent just before the failed completion of a download whose data did not match its digest.
    void fileDigestMismatched(QString url);
    // Sent just before every failed completion: why, in words for the user.
    void fileDownloadFailed(QString url, QString reason);
    void searchTaskFinished();
    void createListViewModeFinished();
    // What a task would do (or why APT refuses it), with the catalogue's facts filled in.
    void aptTaskPlanned(AptTask task, AptPlan plan);
    void aptTaskFinished(AptTask task, AptOutcome outcome);
    // A step of the running task as apt-get reports it; a repeated step is not sent again.
    void aptTaskProgress(AptTask task, AptProgress progress);
    // Whether dpkg was interrupted, after checkPackageSystem() and before each plan.
    void packageSystemChecked(DpkgAudit audit);
    void packageSystemRepaired(AptOutcome outcome);
    // The package changes the logs remember, newest first, with what could not be read.
    void historyRead(PackageHistory history);
    // While a build runs: its step, and for the staging step the files staged of the total.
    void buildPkgProgressChanged(QString pkgName, int step, int done, int total);
    // Just before buildPkgTaskFinished: what became of the build, for the user.
    void buildPkgReported(QString pkgName, BuildReport report);
    void buildPkgTaskFinished(bool successed, AM::AppInfo info);

public Q_SLOTS:
    void init();
    void reloadAppInfos();
    void downloadPkg(const QString &pkgName);
    // The package file of the record (see DownloadQueue), reported under its downloadUrl.
    void downloadFile(const AM::PkgInfo &record);
    // Stops the running download of url, if any; it then ends as failed, its file gone.
    void cancelDownload(const QString &url);
    // The user's answer for the unverified file of url: kept under its name, or removed.
    void decideUnverifiedDownload(const QString &url, bool keep);
    void startBuildPkgTask(const AM::AppInfo &info);
    // The same build with administrator rights, through the privileged-command program and
    // the builder's command-line entry, once the user has agreed to it.
    void startPrivilegedBuildPkgTask(const AM::AppInfo &info);
    void startSearchTask(const QString &text);
    void createListViewMode(AppRows list);
    void planAptTask(const AptTask &task);
    // Runs the task through the privileged program; APT goes on only when it would do
    // exactly what the confirmed plan lists.
    void runAptTask(const AptTask &task, const AptPlan &confirmed);
    void checkPackageSystem();
    // dpkg --configure -a through the privileged program.
    void repairPackageSystem();
    void readHistory();

public:
    // Any thread: the run of that number (the first is 1, counted as they were asked for)
    // stops while it still downloads, and ends as cancelled; once dpkg runs it goes on to its end.
    void cancelAptRun(quint64 run) { m_aptRunCancelled = run; }

private:
    bool buildPkg(const AM::AppInfo &info);
    // dpkg's questions of configuration files, for the window to answer.
    std::function<bool(const ConffileQuestion &)> conffileAsker();
    // Debconf's questions of the maintainer scripts, asked through the window.
    DebconfSocket::Ask debconfAsker();
    BuildReport buildPkgPrivileged(const AM::AppInfo &info);

    SystemPaths m_paths;
    std::unique_ptr<PackageBuilder> m_builder; // made at the first build, with its staging folder
    BuildReport m_buildReport;                 // of the last build

    // The search index of the catalogue, made anew when the map has changed since.
    const SearchIndex &searchIndex();

    AppCatalogue m_catalogue;
    SearchIndex m_searchIndex;
    quint64 m_searchIndexGeneration = ~quint64(0);
    CatalogueReader m_reader; // fills m_catalogue
    bool m_isInitialized = false;
    QString m_downloadDirPath;
    DownloadQueue *m_downloads = nullptr; // a child, so that it moves to the worker thread with the job
    QString m_pkgBuildDirPath;
    std::atomic<quint64> m_aptRunCancelled{0}; // set from the GUI thread while the run blocks this one
    quint64 m_aptRunsStarted = 0;
    ConffileQuestions *m_conffileQuestions = nullptr; // the model's, which outlives this job
    DebconfQuestions *m_debconfQuestions = nullptr;   // the model's too
};
