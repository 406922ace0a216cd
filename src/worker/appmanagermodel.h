// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "apt/aptplan.h"
#include "apt/aptrun.h"
#include "catalogue/installreasons.h"
#include "history/packagehistory.h"
#include "io/processcommand.h"
#include "io/processrunner.h"
#include "io/systempaths.h"
#include "records/appinfo.h"
#include "records/approws.h"
#include "records/apttask.h"
#include "records/buildreport.h"
#include "records/dpkgaudit.h"
#include "records/reloadreport.h"
#include "records/upgradecandidate.h"

#include <QObject>

#include <memory>

class AppListModel;
class AppManagerJob;
class ConffileQuestions;
class DebconfQuestions;
class SystemWatch;
class QThread;

// The GUI thread's facade of the worker: owns the worker thread and the job, relays
// requests and results, and hands out copies of the job's data.
class AppManagerModel : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(AppManagerModel)

public:
    explicit AppManagerModel(QObject *parent = nullptr);
    explicit AppManagerModel(const SystemPaths &paths, QObject *parent = nullptr);
    ~AppManagerModel() override;

    QList<AM::AppInfo> getAppInfoList();
    // What the last reload read, once loadAppInfosFinished has come.
    ReloadReport getReloadReport();
    // What can be upgraded, as APT's policy sees it at the last reload.
    UpgradeList getUpgrades();
    // Why each installed package is there, likewise.
    InstallReasons getInstallReasons();
    AppRows getSearchedAppInfoList();
    // The application list, one model for every list view mode, a child of this facade. It
    // shows the newest mode once createListViewModeFinished comes.
    AppListModel *getListViewModel();
    // The list that model shows, row by row.
    AppRows getShowingAppInfoList();
    QString getDownloadDirPath();
    QString getPkgBuildDirPath();
    void setShowingAppInfo(const AM::AppInfo &info);
    AM::AppInfo getShowingAppInfo();

    // Requests to the worker: each emits its notifyThread signal, which the worker takes up
    // in its turn; the outcome comes as the matching completion signal.
    void requestReload();
    void requestSearch(const QString &text);
    void requestListViewMode(const AppRows &list);
    // The record's package file, checked against its digest and size.
    void requestDownloadFile(const AM::PkgInfo &record);
    void requestCancelDownload(const QString &url);
    // Keeps or removes the file of url that arrived but could not be verified.
    void requestDecideUnverifiedDownload(const QString &url, bool keep);
    void requestAptPlan(const AptTask &task);
    void requestAptRun(const AptTask &task, const AptPlan &confirmed);
    // Stops the running task while it still downloads (see AppManagerJob::cancelAptRun).
    void requestCancelAptRun();
    // Whether dpkg was interrupted (packageSystemChecked), and its repair (packageSystemRepaired).
    void requestPackageSystemCheck();
    void requestPackageSystemRepair();
    void requestBuildPkg(const AM::AppInfo &info);
    // The logs of package changes, read on the worker; historyRead brings them.
    void requestHistory();
    void requestPrivilegedBuildPkg(const AM::AppInfo &info);

    QString formatPkgInfo(const AM::PkgInfo &info);
    void openStoreAppDetailPage(const QString &pkgName);
    // Lets go of a list of records on the worker thread. After a reload the GUI's lists can
    // hold the last references to tens of thousands of records; freeing them there would
    // stall the window.
    void releaseOnWorker(AppRows list);
    // The store client's two calls for a package's page.
    static QVector<ProcessCommand> storeCommands(const QString &program, const QString &pkgName);
    // Why the store did not open the page, from the result of its first call; empty when it did.
    static QString storeFailure(const ProcessRunner::Result &call);

    // Tells when the package database changed, so that the view can follow.
    SystemWatch *systemWatch() const { return m_watch; }
    const SystemPaths &paths() const { return m_paths; }

    // dpkg's questions of changed configuration files while a task runs; answer each one.
    ConffileQuestions *conffileQuestions() const { return m_conffileQuestions; }
    DebconfQuestions *debconfQuestions() const { return m_debconfQuestions; }

    // The worker object; tests post work to it to hold the worker thread.
    AppManagerJob *job() const { return m_job; }

Q_SIGNALS:
    void notifyThreadreloadAppInfos();
    void loadAppInfosFinished();
    void notifyThreadDownloadFile(AM::PkgInfo record);
    void notifyThreadDecideUnverifiedDownload(QString url, bool keep);
    void notifyThreadCancelDownload(QString url);
    void fileDownloadProgressChanged(QString url, qlonglong bytesRead, qlonglong totalBytes);
    void fileDownloadFinished(QString url, bool succeeded);
    void fileDigestMismatched(QString url);
    void fileDownloadUnverified(QString url);
    void fileDownloadFailed(QString url, QString reason);
    void notifyThreadStartSearchTask(QString text);
    void searchTaskFinished();
    void notifyThreadCreateListViewMode(AppRows list);
    void createListViewModeFinished();
    // A change to the package system: first planned (APT's simulation), shown to the user,
    // then run with the plan the user confirmed.
    void notifyThreadPlanAptTask(AptTask task);
    void aptTaskPlanned(AptTask task, AptPlan plan);
    void notifyThreadRunAptTask(AptTask task, AptPlan confirmed);
    void aptTaskFinished(AptTask task, AptOutcome outcome);
    void aptTaskProgress(AptTask task, AptProgress progress);
    void notifyThreadCheckPackageSystem();
    // Also before each plan: an interrupted system is refused.
    void packageSystemChecked(DpkgAudit audit);
    void notifyThreadRepairPackageSystem();
    void packageSystemRepaired(AptOutcome outcome);
    void notifyThreadReadHistory();
    void historyRead(PackageHistory history);
    void notifyThreadBuildPkg(AM::AppInfo info);
    // The same build with administrator rights, which the user agreed to.
    void notifyThreadBuildPkgPrivileged(AM::AppInfo info);
    void buildPkgProgressChanged(QString pkgName, int step, int done, int total);
    void buildPkgReported(QString pkgName, BuildReport report);
    void buildPkgTaskFinished(bool successed, AM::AppInfo info);
    // The store calls for a package's page are over; reason says why the page could not be
    // opened (no store client, its D-Bus service not there), empty when it was.
    void storeCallFinished(QString pkgName, QString reason);

private:
    // The newest list view mode of the job into the list model, unless it shows it already.
    void showNewestListViewMode();

    SystemPaths m_paths;
    AM::AppInfo m_showingAppInfo;
    // Deleted on the worker thread as it ends, when its thread's finished signal comes.
    AppManagerJob *m_job = nullptr;
    std::unique_ptr<QThread> m_thread;
    SystemWatch *m_watch = nullptr;
    AppListModel *m_listModel = nullptr;
    quint64 m_aptRunsRequested = 0;
    ConffileQuestions *m_conffileQuestions = nullptr;
    DebconfQuestions *m_debconfQuestions = nullptr;
};
