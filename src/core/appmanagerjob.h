// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "appinfo.h"
#include "systempaths.h"

#include <QFile>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QStringList>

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
    QList<AM::AppInfo> getSearchedAppInfoList();
    QStandardItemModel *getListViewModel();
    QList<AM::AppInfo> getShowingAppInfoList();
    QString getDownloadDirPath() const;
    QString getPkgBuildDirPath() const;

    const SystemPaths &systemPaths() const { return m_paths; }

Q_SIGNALS:
    void loadAppInfosFinished();
    void downloadPkgFinished(QString pkgName);
    void fileDownloadProgressChanged(QString url, qlonglong bytesRead, qlonglong totalBytes);
    void fileDownloadFinished(QString url);
    void searchTaskFinished();
    void createListViewModeFinished();
    void uninstallPkgFinished(QString pkgName);
    void buildPkgTaskFinished(bool successed, AM::AppInfo info);

public Q_SLOTS:
    void init();
    void reloadAppInfos();
    void downloadPkg(const QString &pkgName);
    void downloadFile(const QString &url);
    void onHttpReadyRead();
    void onDownloadProgressChanged(qlonglong bytesRead, qlonglong totalBytes);
    void onFileDownloadFinished();
    void startBuildPkgTask(AM::AppInfo info);
    void startSearchTask(QString text);
    void createListViewMode(QList<AM::AppInfo> list);
    void uninstallPkg(const QString &pkgName);

private:
    bool buildPkg(const AM::AppInfo &info);

    SystemPaths m_paths;
    std::unique_ptr<PackageBuilder> m_builder; // made at the first build, with its staging folder

    QMutex m_mutex;
    QStringList m_sourceUrlList;
    QMap<QString, AM::AppInfo> m_appInfosMap; // guarded
    bool m_isInitialized = false;
    QString m_downloadDirPath;
    QFile *m_downloadingFile = nullptr;
    QNetworkAccessManager *m_netManager = nullptr;
    QNetworkReply *m_netReply = nullptr;
    QString m_downloadingUrl;
    QList<AM::AppInfo> m_searchedAppInfoList;     // guarded
    QStandardItemModel *m_listViewModel = nullptr; // guarded
    QList<AM::AppInfo> m_showingAppInfoList;      // guarded
    QString m_pkgBuildCacheDirPath;
    QString m_pkgBuildDirPath;
};
