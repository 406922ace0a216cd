// SPDX-License-Identifier: GPL-3.0-or-later
#include "appmanagerjob.h"

#include "packagebuilder.h"
#include "packagename.h"
#include "processrunner.h"

#include <QDebug>
#include <QDir>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QStandardItemModel>
#include <QThread>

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
    if (!PackageName::isValid(pkgName)) {
        qDebug().noquote() << Q_FUNC_INFO << "refused package name" << pkgName;
        Q_EMIT downloadPkgFinished(pkgName);
        return;
    }
    QDir().mkpath(m_downloadDirPath);
    const ProcessCommand command = ProcessCommand::aptDownload(pkgName, m_downloadDirPath);
    qInfo().noquote() << Q_FUNC_INFO << command.commandLine();
    const ProcessRunner::Result result = ProcessRunner::run(command, m_paths.waitStepMs);
    const QString error = result.errorText();
    if (!error.isEmpty())
        qInfo().noquote() << Q_FUNC_INFO << error;
    qInfo().noquote() << Q_FUNC_INFO << result.standardOutput;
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
    const bool successed = buildPkg(info);
    Q_EMIT buildPkgTaskFinished(successed, info);
}

bool AppManagerJob::buildPkg(const AM::AppInfo &info)
{
    if (!m_builder) {
        m_builder = std::make_unique<PackageBuilder>(m_paths);
        // The staging folder goes when the worker thread ends, whether or not the job is
        // deleted afterwards.
        connect(QThread::currentThread(), &QThread::finished, this, [this] { m_builder.reset(); },
                Qt::DirectConnection);
    }
    const bool built = m_builder->build(info);
    m_pkgBuildCacheDirPath = m_builder->stagingDirPath();
    return built;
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
    if (!PackageName::isValid(pkgName)) {
        qDebug().noquote() << Q_FUNC_INFO << "refused package name" << pkgName;
    } else {
        // A removal that outlasts the waits is not killed: APT would leave the package
        // database half-changed. The job waits for it to end.
        const ProcessRunner::Result result =
            ProcessRunner::run(ProcessCommand::uninstall(m_paths, pkgName), m_paths.waitStepMs, "Y\n");
        const QString error = result.errorText();
        if (!error.isEmpty() || !result.exitedCleanly())
            qDebug().noquote() << Q_FUNC_INFO << QStringLiteral("uninstall %1 failed! ").arg(pkgName) << error;
    }
    Q_EMIT uninstallPkgFinished(pkgName);
}
