// SPDX-License-Identifier: GPL-3.0-or-later
#include "appmanagerjob.h"

#include "filedownload.h"

#include <QDebug>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStandardItemModel>

#include <unistd.h>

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

void AppManagerJob::downloadFile(const QString &url, const QString &sha256)
{
    if (!m_isInitialized)
        init();
    QString target = url;
    const qint64 total = getRemoteFileSize(target, 3);
    qInfo() << Q_FUNC_INFO << total;

    auto *transfer = new FileDownload(url, sha256, m_paths.waitStepMs, this);
    if (!transfer->open(m_downloadDirPath, FileDownload::fileNameFor(target, url))) {
        qDebug() << Q_FUNC_INFO << transfer->filePath() << "open failed";
        transfer->deleteLater();
        Q_EMIT fileDownloadFinished(url, false);
        return;
    }
    qInfo() << Q_FUNC_INFO << target;
    QNetworkReply *reply = transfer->start(m_netManager, target, total);
    connect(reply, &QNetworkReply::readyRead, this, &AppManagerJob::onHttpReadyRead);
    connect(reply, &QNetworkReply::downloadProgress, this, &AppManagerJob::onDownloadProgressChanged);
    connect(reply, &QNetworkReply::finished, this, &AppManagerJob::onFileDownloadFinished);
}

qint64 AppManagerJob::getRemoteFileSize(QString &url, int tries)
{
    return FileDownload::remoteFileSize(url, tries, m_paths.waitStepMs);
}

void AppManagerJob::onHttpReadyRead()
{
    if (FileDownload *transfer = FileDownload::owning(sender()))
        transfer->writeAvailable();
}

void AppManagerJob::onDownloadProgressChanged(qlonglong bytesRead, qlonglong totalBytes)
{
    if (FileDownload *transfer = FileDownload::owning(sender()))
        Q_EMIT fileDownloadProgressChanged(transfer->url(), bytesRead, totalBytes);
}

void AppManagerJob::onFileDownloadFinished()
{
    FileDownload *transfer = FileDownload::owning(sender());
    if (!transfer)
        return;
    const bool succeeded = transfer->finish();
    if (succeeded)
        sync();
    else
        qDebug() << Q_FUNC_INFO << transfer->url() << transfer->errorString();
    transfer->deleteLater();
    if (transfer->digestMismatched())
        Q_EMIT fileDigestMismatched(transfer->url());
    Q_EMIT fileDownloadFinished(transfer->url(), succeeded);
}

void AppManagerJob::startBuildPkgTask(AM::AppInfo info)
{
    Q_EMIT buildPkgTaskFinished(false, info);
}

void AppManagerJob::startSearchTask(QString text)
{
    const QList<AM::AppInfo> all = m_appInfosMap.values();
    if (text.isEmpty()) {
        QMutexLocker locker(&m_mutex);
        m_searchedAppInfoList = all;
    } else {
        const QString query = text.toLower();
        {
            QMutexLocker locker(&m_mutex);
            m_searchedAppInfoList.clear();
        }
        for (const AM::AppInfo &info : all) {
            QMutexLocker locker(&m_mutex);
            if (info.pkgName.toLower().contains(query) || info.desktopInfo.name.toLower().contains(query))
                m_searchedAppInfoList.append(info);
        }
    }
    Q_EMIT searchTaskFinished();
}

void AppManagerJob::createListViewMode(QList<AM::AppInfo> list)
{
    auto *model = new QStandardItemModel(this);
    for (const AM::AppInfo &info : qAsConst(list)) {
        const QString text = info.desktopInfo.name.isEmpty() ? info.pkgName : info.desktopInfo.name;
        model->appendRow(new QStandardItem(text));
    }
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
