// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "appinfo.h"
#include "aptplan.h"
#include "aptrun.h"
#include "apttask.h"
#include "commandsequence.h"
#include "systempaths.h"

#include <QObject>

class AppManagerJob;
class QStandardItemModel;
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
    QList<AM::AppInfo> getSearchedAppInfoList();
    QStandardItemModel *getListViewModel();
    QList<AM::AppInfo> getShowingAppInfoList();
    QString getDownloadDirPath();
    QString getPkgBuildDirPath();
    void setShowingAppInfo(const AM::AppInfo &info);
    AM::AppInfo getShowingAppInfo();

    QString formatPkgInfo(const AM::PkgInfo &info);
    void openStoreAppDetailPage(const QString &pkgName);
    // Lets go of a list of records on the worker thread. After a reload the GUI's lists can
    // hold the last references to tens of thousands of records; freeing them there would
    // stall the window.
    void releaseOnWorker(QList<AM::AppInfo> list);
    // The store client's two calls for a package's page.
    static QList<CommandSequence::Command> storeCommands(const QString &program, const QString &pkgName);

    // The worker object; tests post work to it to hold the worker thread.
    AppManagerJob *job() const { return m_job; }

Q_SIGNALS:
    void notifyThreadreloadAppInfos();
    void loadAppInfosFinished();
    // sha256: the digest the downloaded file must have, or empty.
    void notifyThreadDownloadFile(QString url, QString sha256);
    void fileDownloadProgressChanged(QString url, qlonglong bytesRead, qlonglong totalBytes);
    void fileDownloadFinished(QString url, bool succeeded);
    void fileDigestMismatched(QString url);
    void notifyThreadStartSearchTask(QString text);
    void searchTaskFinished();
    void notifyThreadCreateListViewMode(QList<AM::AppInfo> list);
    void createListViewModeFinished();
    // A change to the package system: first planned (APT's simulation), shown to the user,
    // then run with the plan the user confirmed.
    void notifyThreadPlanAptTask(AptTask task);
    void aptTaskPlanned(AptTask task, AptPlan plan);
    void notifyThreadRunAptTask(AptTask task, AptPlan confirmed);
    void aptTaskFinished(AptTask task, AptOutcome outcome);
    void notifyThreadBuildPkg(AM::AppInfo info);
    void buildPkgTaskFinished(bool successed, AM::AppInfo info);

private:
    SystemPaths m_paths;
    AM::AppInfo m_showingAppInfo;
    AppManagerJob *m_job = nullptr;
    QThread *m_thread = nullptr;
};
