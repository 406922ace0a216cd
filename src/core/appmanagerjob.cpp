// SPDX-License-Identifier: GPL-3.0-or-later
#include "appmanagerjob.h"

#include "appsearch.h"
#include "listviewmodelbuilder.h"

#include <QDebug>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QStandardItemModel>

AppManagerJob::AppManagerJob(QObject *parent)
    : AppManagerJob(SystemPaths::system(), parent)
{
}

AppManagerJob::AppManagerJob(const SystemPaths &paths, QObject *parent)
    : QObject(parent)
    , m_paths(paths)
    , m_downloadDirPath(paths.downloadDir)
    , m_pkgBuildDirPath(paths.pkgBuildDir)
{
}

AppManagerJob::~AppManagerJob() = default;

QMap<QString, AM::AppInfo> AppManagerJob::getAppInfosMap()
{
    QMutexLocker locker(&m_mutex);
    return m_appInfosMap;
}

QList<AM::AppInfo> AppManagerJob::getSearchedAppInfoList()
{
    QMutexLocker locker(&m_mutex);
    return m_searchedAppInfoList;
}

QStandardItemModel *AppManagerJob::getListViewModel()
{
    QMutexLocker locker(&m_mutex);
    return m_listViewModel;
}

QList<AM::AppInfo> AppManagerJob::getShowingAppInfoList()
{
    QMutexLocker locker(&m_mutex);
    return m_showingAppInfoList;
}

QString AppManagerJob::getDownloadDirPath() const
{
    return m_downloadDirPath;
}

QString AppManagerJob::getPkgBuildDirPath() const
{
    return m_pkgBuildDirPath;
}

void AppManagerJob::init()
{
    reloadAppInfos();
    m_netManager = new QNetworkAccessManager(this);
    m_isInitialized = true;
}

void AppManagerJob::reloadAppInfos()
{
    {
        QMutexLocker locker(&m_mutex);
        m_appInfosMap.clear();
    }
    Q_EMIT loadAppInfosFinished();
}

void AppManagerJob::downloadPkg(const QString &pkgName)
{
    Q_EMIT downloadPkgFinished(pkgName);
}

void AppManagerJob::downloadFile(const QString &url)
{
    if (!m_isInitialized)
        init();
    m_downloadingUrl = url;
    Q_EMIT fileDownloadFinished(m_downloadingUrl);
}

void AppManagerJob::onHttpReadyRead()
{
}

void AppManagerJob::onDownloadProgressChanged(qlonglong bytesRead, qlonglong totalBytes)
{
    Q_EMIT fileDownloadProgressChanged(m_downloadingUrl, bytesRead, totalBytes);
}

void AppManagerJob::onFileDownloadFinished()
{
    Q_EMIT fileDownloadFinished(m_downloadingUrl);
}

void AppManagerJob::startBuildPkgTask(AM::AppInfo info)
{
    Q_EMIT buildPkgTaskFinished(false, info);
}

void AppManagerJob::startSearchTask(QString text)
{
    if (text.isEmpty()) {
        const QList<AM::AppInfo> all = m_appInfosMap.values();
        {
            QMutexLocker locker(&m_mutex);
            m_searchedAppInfoList = all;
        }
        Q_EMIT searchTaskFinished();
        return;
    }
    const QString query = text.toLower();
    {
        QMutexLocker locker(&m_mutex);
        m_searchedAppInfoList.clear();
    }
    // Only this thread writes the map, so it is read without the lock; the result is
    // written one application at a time.
    for (auto it = m_appInfosMap.constBegin(); it != m_appInfosMap.constEnd(); ++it) {
        QMutexLocker locker(&m_mutex);
        if (AppSearch::matches(it.value(), query))
            m_searchedAppInfoList.append(it.value());
    }
    Q_EMIT searchTaskFinished();
}

void AppManagerJob::createListViewMode(QList<AM::AppInfo> list)
{
    QStandardItemModel *model = ListViewModelBuilder::build(list, this);
    {
        QMutexLocker locker(&m_mutex);
        m_showingAppInfoList = list;
        m_listViewModel = model;
    }
    Q_EMIT createListViewModeFinished();
}

void AppManagerJob::uninstallPkg(const QString &pkgName)
{
    Q_EMIT uninstallPkgFinished(pkgName);
}
