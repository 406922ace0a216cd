// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "appinfo.h"
#include "aptplan.h"
#include "aptrun.h"
#include "apttask.h"
#include "systempaths.h"

#include <QFile>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class PackageBuilder;
class QNetworkAccessManager;
class QNetworkReply;
class QStandardItemModel;

// The worker: lives on the worker thread, runs one request at a time. The slots stay
// short and hand the work to units that know nothing of threads.
class AppManagerJob : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(AppManagerJob)

public:
    explicit AppManagerJob(QObject *parent = nullptr);
    explicit AppManagerJob(const SystemPaths &paths, QObject *parent = nullptr);
    ~AppManagerJob() override;

    // Called from the GUI thread; each copies under m_mutex.
    QMap<QString, AM::AppInfo> getAppInfosMap();
    // The map's values in key order: the list made when the last reload ended, or while
    // one runs, those of the map as it stands.
    QList<AM::AppInfo> getAppInfoList();
    QList<AM::AppInfo> getSearchedAppInfoList();
    QStandardItemModel *getListViewModel();
    QList<AM::AppInfo> getShowingAppInfoList();
    QString getDownloadDirPath() const;
    QString getPkgBuildDirPath() const;

    // Readers of the reload; worker thread only.
    const QStringList &sourceUrlList() const { return m_sourceUrlList; }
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
    // Sent just before the failed completion of a download whose data did not match its SHA256.
    void fileDigestMismatched(QString url);
    void searchTaskFinished();
    void createListViewModeFinished();
    // What a task would do (or why APT refuses it), with the catalogue's facts filled in.
    void aptTaskPlanned(AptTask task, AptPlan plan);
    void aptTaskFinished(AptTask task, AptOutcome outcome);
    void buildPkgTaskFinished(bool successed, AM::AppInfo info);

public Q_SLOTS:
    void init();
    void reloadAppInfos();
    void downloadPkg(const QString &pkgName);
    void downloadFile(const QString &url, const QString &sha256 = QString());
    void onHttpReadyRead();
    void onDownloadProgressChanged(qlonglong bytesRead, qlonglong totalBytes);
    void onFileDownloadFinished();
    void startBuildPkgTask(AM::AppInfo info);
    void startSearchTask(QString text);
    void createListViewMode(QList<AM::AppInfo> list);
    void planAptTask(AptTask task);
    // Runs the task through the privileged program; APT goes on only when it would do
    // exactly what the confirmed plan lists.
    void runAptTask(AptTask task, AptPlan confirmed);

private:
    // getPkgInfoListFromFile, handing over each record as soon as it is read.
    bool readPkgInfoFile(const QString &path, const std::function<void(AM::PkgInfo &)> &sink);
    qint64 getRemoteFileSize(QString &url, int tries);
    bool buildPkg(const AM::AppInfo &info);

    SystemPaths m_paths;
    std::unique_ptr<PackageBuilder> m_builder; // made at the first build, with its staging folder

    QMutex m_mutex;
    QStringList m_sourceUrlList;
    QMap<QString, AM::AppInfo> m_appInfosMap; // guarded
    // The values of m_appInfosMap, made on this thread when a reload ends, so that the GUI
    // thread does not copy tens of thousands of records; empty while a reload runs.
    QList<AM::AppInfo> m_appInfoList; // guarded
    bool m_isInitialized = false;
    QString m_downloadDirPath;
    // Each running download is a FileDownload child of the job that owns its own reply and file.
    QNetworkAccessManager *m_netManager = nullptr;
    QList<AM::AppInfo> m_searchedAppInfoList;      // guarded
    QStandardItemModel *m_listViewModel = nullptr; // guarded
    QList<AM::AppInfo> m_showingAppInfoList;       // guarded
    QString m_pkgBuildCacheDirPath;
    QString m_pkgBuildDirPath;
};
