// SPDX-License-Identifier: GPL-3.0-or-later
#include "appmanagerjob.h"

#include "appsearch.h"
#include "controlrecordparser.h"
#include "desktopentryreader.h"
#include "dpkginfofiles.h"
#include "filedownload.h"
#include "installedfilelist.h"
#include "installedpkgmerge.h"
#include "listviewmodelbuilder.h"
#include "packagebuilder.h"
#include "packagename.h"
#include "planreview.h"
#include "processrunner.h"
#include "sourcelistreader.h"

#include <QDebug>
#include <QDir>
#include <QLocale>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStandardItemModel>
#include <QThread>

#include <unistd.h>

namespace {

using AppInfoMap = QMap<QString, AM::AppInfo>;

// The entry of a package, created when missing.
AppInfoMap::iterator entryOf(AppInfoMap &map, const QString &name)
{
    const AppInfoMap::iterator found = map.find(name);
    return found != map.end() ? found : map.insert(name, AM::AppInfo());
}

// The same, for a package that most likely belongs just before hint.
AppInfoMap::iterator entryNear(AppInfoMap &map, AppInfoMap::iterator hint, const QString &name)
{
    if (hint != map.begin()) {
        const AppInfoMap::iterator previous = std::prev(hint);
        if (previous.key() == name)
            return previous;
        if (!(previous.key() < name))
            return entryOf(map, name);
    }
    if (hint != map.end() && !(name < hint.key()))
        return entryOf(map, name);
    return map.insert(AppInfoMap::const_iterator(hint), name, AM::AppInfo());
}

} // namespace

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

QList<AM::AppInfo> AppManagerJob::getAppInfoList()
{
    QMap<QString, AM::AppInfo> map;
    {
        QMutexLocker locker(&m_mutex);
        if (!m_appInfoList.isEmpty())
            return m_appInfoList;
        map = m_appInfosMap;
    }
    return map.values();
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
        // Emptied under the lock, freed outside it: freeing tens of thousands of records
        // would keep the GUI thread waiting far longer than one record.
        QMap<QString, AM::AppInfo> previous;
        QList<AM::AppInfo> previousList;
        QMutexLocker locker(&m_mutex);
        previous.swap(m_appInfosMap);
        previousList.swap(m_appInfoList);
        locker.unlock();
    }
    reloadSourceUrlList();

    const QDir listsDir(m_paths.aptListsDir);
    const QStringList names = listsDir.entryList(QDir::Files | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        if (name.endsWith(QLatin1String("_Packages")))
            loadSrvAppInfosFromFile(m_appInfosMap, QStringLiteral("%1/%2").arg(m_paths.aptListsDir, name));
    }
    loadInstalledAppInfosFromFile(m_appInfosMap, m_paths.dpkgStatusFile);

    QList<AM::AppInfo> list = m_appInfosMap.values();
    {
        QMutexLocker locker(&m_mutex);
        m_appInfoList.swap(list);
    }
    Q_EMIT loadAppInfosFinished();
}

void AppManagerJob::reloadSourceUrlList()
{
    m_sourceUrlList.clear();
    m_sourceUrlList += readSourceUrlList(m_paths.aptSourcesList);

    const QDir dir(m_paths.aptSourcesListDir);
    const QStringList names = dir.entryList(QDir::Files | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        const QString path = QStringLiteral("%1/%2").arg(m_paths.aptSourcesListDir, name);
        qInfo() << "void AppManagerJob::reloadSourceUrlList()" << path;
        m_sourceUrlList += readSourceUrlList(path);
    }
}

QList<QString> AppManagerJob::readSourceUrlList(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug() << "QList<QString> AppManagerJob::readSourceUrlList(const QString&)" << file.fileName()
                 << "open failed!";
        return {};
    }
    return SourceListReader::parse(file.readAll());
}

bool AppManagerJob::getPkgInfoListFromFile(QList<AM::PkgInfo> &list, const QString &path)
{
    return readPkgInfoFile(path, ControlRecordParser::appendTo(list));
}

bool AppManagerJob::readPkgInfoFile(const QString &path, const std::function<void(AM::PkgInfo &)> &sink)
{
    static const char signature[] = "bool AppManagerJob::getPkgInfoListFromFile(QList<AM::PkgInfo>&, const QString&)";
    const QString url = ControlRecordParser::repositoryUrl(path, m_sourceUrlList);
    qInfo() << signature << url;
    // A package list of a repository that no source list names is of no use.
    if (path != m_paths.dpkgStatusFile && url.isEmpty())
        return true;

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        qDebug() << signature << "open" << file.fileName() << "failed!";
        return false;
    }
    ControlRecordParser::parse(file, url, sink);
    qInfo() << signature << "end";
    return true;
}

void AppManagerJob::loadSrvAppInfosFromFile(QMap<QString, AM::AppInfo> &infosMap, const QString &path)
{
    // Each record is merged as soon as it is read, under the lock for that record alone:
    // a package list holds tens of thousands of records, and a list of them all would
    // only be copied and dropped again.
    // A package list comes sorted by name, so a record's entry mostly belongs right after
    // the previous record's: told where, the map compares two names instead of searching.
    AppInfoMap::iterator next;
    bool haveNext = false;
    int count = 0;
    const QString suite = ControlRecordParser::suiteOf(path);
    readPkgInfoFile(path, [&](AM::PkgInfo &record) {
        ++count;
        record.suite = suite;
        QMutexLocker locker(&m_mutex);
        // A copy that the GUI thread took meanwhile makes the next write copy the map;
        // a position in the old one is of no use then.
        if (!infosMap.isDetached())
            haveNext = false;
        const AppInfoMap::iterator entry =
            haveNext ? entryNear(infosMap, next, record.pkgName) : entryOf(infosMap, record.pkgName);
        next = std::next(entry);
        haveNext = true;
        AM::AppInfo &app = entry.value();
        app.pkgName = record.pkgName;
        app.pkgInfoList.append(AM::PkgInfo());
        std::swap(app.pkgInfoList.last(), record);
    });
    qInfo() << "void AppManagerJob::loadSrvAppInfosFromFile(QMap<QString, AM::AppInfo>&, const QString&)" << count;
}

void AppManagerJob::loadInstalledAppInfosFromFile(QMap<QString, AM::AppInfo> &infosMap, const QString &path)
{
    QList<AM::PkgInfo> records;
    getPkgInfoListFromFile(records, path);
    for (const AM::PkgInfo &record : qAsConst(records)) {
        // Held for the whole record, file list and desktop entry included, and no longer.
        QMutexLocker locker(&m_mutex);
        AM::AppInfo &app = infosMap[record.pkgName];
        InstalledPkgMerge::merge(app, record);
        app.installedPkgInfo.installedFileList = getAppInstalledFileList(record.pkgName, record.arch);
        app.desktopInfo.desktopPath = getAppDesktopPath(app.installedPkgInfo.installedFileList, record.pkgName);
        app.desktopInfo = getAppDesktopInfo(app.desktopInfo.desktopPath);
    }
}

QStringList AppManagerJob::getAppInstalledFileList(const QString &pkgName, const QString &arch)
{
    QFile file(DpkgInfoFiles::path(m_paths, pkgName, arch, QStringLiteral("list")));
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug() << "QStringList AppManagerJob::getAppInstalledFileList(const QString&)"
                 << "open" << file.fileName() << "failed!";
        return {};
    }
    return InstalledFileList::parse(file.readAll());
}

QString AppManagerJob::getAppDesktopPath(const QStringList &fileList, const QString &pkgName)
{
    return InstalledFileList::desktopEntry(fileList, pkgName, m_paths.desktopEntryPrefix, m_paths.appsEntryPattern);
}

AM::DesktopInfo AppManagerJob::getAppDesktopInfo(const QString &desktopPath)
{
    return DesktopEntryReader(QLocale::system().name(), m_paths.fileRoot).read(desktopPath);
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
    const bool successed = buildPkg(info);
    Q_EMIT buildPkgTaskFinished(successed, info);
}

bool AppManagerJob::buildPkg(const AM::AppInfo &info)
{
    if (!m_builder) {
        m_builder = std::make_unique<PackageBuilder>(m_paths);
        // The staging folder goes when the worker thread ends, whether or not the job is
        // deleted afterwards.
        connect(
            QThread::currentThread(), &QThread::finished, this, [this] { m_builder.reset(); }, Qt::DirectConnection);
    }
    const bool built = m_builder->build(info);
    m_pkgBuildCacheDirPath = m_builder->stagingDirPath();
    return built;
}

namespace {

// Asks the processor for an application's package name ahead of its test: the map's nodes
// and strings lie scattered in memory, and the search is bound by fetching them.
void prefetchNode(QMap<QString, AM::AppInfo>::const_iterator it, QMap<QString, AM::AppInfo>::const_iterator end)
{
    if (it != end) {
        __builtin_prefetch(&it.value().pkgName);
        __builtin_prefetch(&it.value().desktopInfo.name);
    }
}

void prefetchName(QMap<QString, AM::AppInfo>::const_iterator it, QMap<QString, AM::AppInfo>::const_iterator end)
{
    if (it != end)
        __builtin_prefetch(it.value().pkgName.constData());
}

} // namespace

void AppManagerJob::startSearchTask(QString text)
{
    // Old results are let go of outside the lock.
    QList<AM::AppInfo> previous;
    if (text.isEmpty()) {
        previous = m_appInfosMap.values();
        {
            QMutexLocker locker(&m_mutex);
            m_searchedAppInfoList.swap(previous);
        }
        Q_EMIT searchTaskFinished();
        return;
    }
    const QString query = text.toLower();
    {
        QMutexLocker locker(&m_mutex);
        m_searchedAppInfoList.swap(previous);
    }
    // Only this thread writes the map, so it is read without the lock; the result is
    // written one application at a time. Two applications ahead are fetched meanwhile.
    const auto end = m_appInfosMap.constEnd();
    auto next = m_appInfosMap.constBegin();
    auto afterNext = next == end ? end : std::next(next);
    for (auto it = m_appInfosMap.constBegin(); it != end; ++it) {
        if (next != end)
            ++next;
        if (afterNext != end)
            ++afterNext;
        prefetchNode(afterNext, end);
        prefetchName(next, end);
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
        m_showingAppInfoList.swap(list);
        m_listViewModel = model;
    }
    Q_EMIT createListViewModeFinished();
}

void AppManagerJob::planAptTask(AptTask task)
{
    AptPlan plan = AptRun::simulate(task, m_paths.waitStepMs);
    QFile maps(QStringLiteral("/proc/self/maps"));
    const QSet<QString> programFiles =
        maps.open(QIODevice::ReadOnly) ? PlanReview::mappedFiles(maps.readAll()) : QSet<QString>();
    // Only this thread writes the map: it is read without the lock.
    PlanReview::annotate(plan, m_appInfosMap, programFiles);
    if (!plan.error.isEmpty())
        qDebug().noquote() << Q_FUNC_INFO << task.aptArguments().join(QLatin1Char(' ')) << plan.error;
    Q_EMIT aptTaskPlanned(task, plan);
}

void AppManagerJob::runAptTask(AptTask task, AptPlan confirmed)
{
    // A removal is never stopped halfway: APT would leave the package database half-changed.
    const AptOutcome outcome = AptRun::execute(m_paths, task, confirmed.listing());
    if (outcome.kind != AptOutcome::Kind::Done)
        qDebug().noquote() << Q_FUNC_INFO << task.aptArguments().join(QLatin1Char(' ')) << "failed!"
                           << int(outcome.kind) << outcome.message;
    Q_EMIT aptTaskFinished(task, outcome);
}
