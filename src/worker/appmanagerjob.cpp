// SPDX-License-Identifier: GPL-3.0-or-later
#include "worker/appmanagerjob.h"

#include "apt/aptlistname.h"
#include "apt/controlrecordparser.h"
#include "apt/descriptiontranslations.h"
#include "apt/planreview.h"
#include "apt/sourcelistreader.h"
#include "builder/packagebuilder.h"
#include "builder/rebuildcommand.h"
#include "catalogue/appsearch.h"
#include "catalogue/installedpkgmerge.h"
#include "catalogue/listviewmodelbuilder.h"
#include "desktop/desktopentryreader.h"
#include "download/filedownload.h"
#include "dpkg/controlparagraphreader.h"
#include "dpkg/dpkginfofiles.h"
#include "dpkg/installedfilelist.h"
#include "io/decompressingdevice.h"
#include "io/heapreserve.h"
#include "io/processrunner.h"
#include "io/regularfile.h"
#include "records/packagename.h"
#include "text/logsignature.h"
#include "worker/loglines.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QScopeGuard>
#include <QStandardItemModel>
#include <QThread>

#include <sched.h>
#include <unistd.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <atomic>
#include <condition_variable>
#include <exception>
#include <future>
#include <mutex>
#include <new>
#include <vector>

namespace {

using AppInfoMap = QMap<QString, AM::AppInfo>;

// Far beyond any real file of its kind; a larger one is no such file.
constexpr qint64 kMaxSourceListSize = Q_INT64_C(16) * 1024 * 1024;
// Threads that parse parts of one package list or Translation file beside the worker: one
// for each further core the process may run on (Qt 5 counts the machine's cores).
int parseThreads()
{
    int cores = QThread::idealThreadCount();
#ifdef Q_OS_LINUX
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        cores = qMin(cores, CPU_COUNT(&allowed));
#endif
    return qBound(1, cores - 1, 8);
}
const int kParseThreads = parseThreads();
// Threads that read the installed-file lists while the package lists are parsed.
const int kInstalledThreads = qMax(1, kParseThreads / 4);

// How many entries the map will likely hold: as many as last time, or one for every 800
// bytes of the package lists (a compressed list holds some three times its size).
int likelyEntries(const QDir &listsDir, const QStringList &packageLists, int previousEntries)
{
    if (previousEntries > 0)
        return previousEntries;
    qint64 text = 0;
    for (const QString &name : packageLists) {
        const qint64 size = QFileInfo(listsDir.filePath(name)).size();
        text += name.endsWith(QLatin1String("_Packages")) ? size : 3 * size;
    }
    return int(qMin<qint64>(text / 800, 1 << 20));
}

// The entry of a package, created when missing: one search, and the new entry put where
// it ended.
AppInfoMap::iterator entryOf(AppInfoMap &map, const QString &name)
{
    const AppInfoMap::iterator found = map.lowerBound(name);
    if (found != map.end() && !(name < found.key()))
        return found;
    return map.insert(AppInfoMap::const_iterator(found), name, AM::AppInfo());
}

// The same, for a package that most likely belongs at hint or just before it.
AppInfoMap::iterator entryNear(AppInfoMap &map, AppInfoMap::iterator hint, const QString &name)
{
    if (hint != map.begin()) {
        const int order = QString::compare(std::prev(hint).key(), name);
        if (order == 0)
            return std::prev(hint);
        if (order > 0)
            return entryOf(map, name);
    }
    if (hint != map.end()) {
        const int order = QString::compare(name, hint.key());
        if (order == 0)
            return hint;
        if (order > 0)
            return entryOf(map, name);
    }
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
    if (paths.pkgBuildDir.isEmpty() || paths.downloadDir.isEmpty())
        qWarning().noquote() << "AppManagerJob: no usable home folder (HOME is unset or names no folder):"
                             << "downloads and rebuilds are refused";
}

AppManagerJob::~AppManagerJob() = default;

QMap<QString, AM::AppInfo> AppManagerJob::getAppInfosMap()
{
    return m_catalogue.appInfosMap();
}

QList<AM::AppInfo> AppManagerJob::getAppInfoList()
{
    return m_catalogue.appInfoList();
}

QList<AM::AppInfo> AppManagerJob::getSearchedAppInfoList()
{
    return m_catalogue.searchedAppInfoList();
}

QStandardItemModel *AppManagerJob::getListViewModel()
{
    return m_catalogue.takeListViewModel();
}

QList<AM::AppInfo> AppManagerJob::getShowingAppInfoList()
{
    return m_catalogue.showingAppInfoList();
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
    // The previous map is let go of once the new one is handed over, and freed on a thread
    // of its own: freeing tens of thousands of records takes as long as reading many of
    // them, and nobody waits for it. The one before it is gone by now: at most two are
    // held at once.
    if (m_previousFreed.valid())
        m_previousFreed.get();
    AppCatalogue::AppInfoMap previousMap = m_catalogue.map();
    QList<AM::AppInfo> previousList = m_catalogue.appInfoList();
    m_catalogue.clear();
    reloadSourceUrlList();

    const QDir listsDir(m_paths.aptListsDir);
    const AptListName::Selection lists = AptListName::select(listsDir.entryList(QDir::Files | QDir::NoDotAndDotDot));
    // The status file and the installed-file lists are read meanwhile, on threads the
    // package lists leave free most of the time: only their merge waits for the lists.
    std::future<std::unique_ptr<InstalledPackages>> installed = std::async(
        std::launch::async, [this] { return readInstalledPackages(m_paths.dpkgStatusFile, kInstalledThreads); });
    // The entries of the map are made here, one by one: some 250 bytes each.
    const int entries = likelyEntries(listsDir, lists.packageLists, previousMap.size());
    const HeapReserve room(qint64(entries) * 250);
    // The room of the list of all applications is made from the start, for as many as
    // there likely are.
    m_catalogue.prepareList(entries);
    loadTranslations(lists.translations);
    for (const QString &name : lists.packageLists) {
        const QString path = QStringLiteral("%1/%2").arg(m_paths.aptListsDir, name);
        try {
            loadSrvAppInfosFromFile(m_catalogue.map(), path);
        } catch (const std::bad_alloc &) {
            qDebug() << AM_SIGNATURE << path << "out of memory: the rest of it is not read";
        }
    }
    // What the translations held beyond the texts the records took is freed meanwhile, on
    // threads of its own. It lies in the heaps of the threads that parsed them, which the
    // rest of the reload does not use, and goes back to the system then.
    const std::future<void> translationsFreed =
        std::async(std::launch::async, [translations = std::move(m_translations)]() mutable {
            translations.reset();
#ifdef __GLIBC__
            malloc_trim(0);
#endif
        });
    try {
        mergeInstalledPackages(m_catalogue.map(), *installed.get());
    } catch (const std::bad_alloc &) {
        qDebug() << AM_SIGNATURE << m_paths.dpkgStatusFile << "out of memory: the rest of it is not read";
    }
    m_catalogue.finishReload(kParseThreads + 1);
    Q_EMIT loadAppInfosFinished();
    m_previousFreed =
        std::async(std::launch::async, [map = std::move(previousMap), list = std::move(previousList)]() mutable {
            map.clear();
            list.clear();
        });
}

void AppManagerJob::loadTranslations(const QStringList &names)
{
    const char *const signature = AM_SIGNATURE;
    m_translations = std::make_unique<DescriptionTranslations>(
        DescriptionTranslations::languagesFor(QLocale::system().name()), kParseThreads);
    for (const QString &name : names) {
        const QString language = DescriptionTranslations::languageOfFile(AptListName::stem(name));
        // Only the repositories that the source lists name count, as for their package lists.
        if (!m_translations->wants(language) || AptListName::sourceOf(name, m_sourceUrlList) < 0)
            continue;
        const QString path = QStringLiteral("%1/%2").arg(m_paths.aptListsDir, name);
        QFile file;
        QString error;
        if (!RegularFile::open(file, path, error)) {
            qDebug() << signature << "open" << path << "failed!" << error;
            continue;
        }
        DecompressingDevice device(&file, DecompressingDevice::formatOf(name));
        device.open(QIODevice::ReadOnly);
        int longLines = 0;
        int count = 0;
        try {
            count = m_translations->read(device, language, &longLines);
        } catch (const std::bad_alloc &) {
            qDebug() << signature << path << "out of memory: the rest of it is not read";
        }
        if (device.isDamaged())
            qDebug() << signature << path << "damaged, read up to the damage:" << device.errorString();
        if (longLines > 0)
            qDebug() << signature << path << "records left out, with a line longer than"
                     << ControlParagraphReader::kMaxLineLength << "bytes:" << longLines;
        qInfo() << signature << path << count;
    }
}

void AppManagerJob::reloadSourceUrlList()
{
    m_sourceUrlList.clear();
    m_sourceUrlList += readSourceUrlList(m_paths.aptSourcesList);

    const QDir dir(m_paths.aptSourcesListDir);
    const QStringList names = dir.entryList(QDir::Files | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        // APT reads only *.list and *.sources; backups and switched-off files stay unread.
        if (!SourceListReader::isSourceFileName(name))
            continue;
        const QString path = QStringLiteral("%1/%2").arg(m_paths.aptSourcesListDir, name);
        qInfo() << AM_SIGNATURE << path;
        m_sourceUrlList += readSourceUrlList(path);
    }
    m_sourceDownloadBases.clear();
    for (const QString &url : qAsConst(m_sourceUrlList))
        m_sourceDownloadBases.append(SourceListReader::downloadBase(url, m_paths));
}

QList<QString> AppManagerJob::readSourceUrlList(const QString &path)
{
    QByteArray data;
    QString error;
    if (!RegularFile::read(path, kMaxSourceListSize, data, error)) {
        qDebug() << AM_SIGNATURE << path << "open failed!" << error;
        return {};
    }
    return SourceListReader::parse(data, path);
}

bool AppManagerJob::getPkgInfoListFromFile(QList<AM::PkgInfo> &list, const QString &path)
{
    const ControlRecordParser::Sink append = ControlRecordParser::appendTo(list);
    return readPkgInfoFile(path, [&append](QList<AM::PkgInfo> &record) { append(record.first()); });
}

bool AppManagerJob::readPkgInfoFile(const QString &path, const ControlRecordParser::ListSink &sink)
{
    LogLines log;
    return readPkgInfoFile(path, sink, log);
}

bool AppManagerJob::readPkgInfoFile(const QString &path, const ControlRecordParser::ListSink &sink, LogLines &log)
{
    const char *const signature = LogSignature::getPkgInfoListFromFile;
    const bool isStatusFile = path == m_paths.dpkgStatusFile;
    // The status file takes the first source's address, for a Filename line it might have.
    const int source =
        isStatusFile ? (m_sourceUrlList.isEmpty() ? -1 : 0) : AptListName::sourceOf(path, m_sourceUrlList);
    const QString url = source < 0 ? QString() : m_sourceDownloadBases.value(source);
    log.add([signature, url] { qInfo() << signature << url; });
    // A package list of a repository that no source list names is of no use.
    if (!isStatusFile && source < 0)
        return true;

    QFile file;
    QString error;
    if (!RegularFile::open(file, path, error)) {
        log.add([signature, path, error] { qDebug() << signature << "open" << path << "failed!" << error; });
        return false;
    }
    DecompressingDevice device(&file, DecompressingDevice::formatOf(path));
    device.open(QIODevice::ReadOnly);
    // A package list runs to tens of megabytes: its parts are parsed on several cores while
    // the records are merged here, in file order.
    const ControlRecordParser::Outcome outcome =
        isStatusFile ? ControlRecordParser::parse(device, url,
                                                  [&sink](AM::PkgInfo &record) {
                                                      QList<AM::PkgInfo> alone;
                                                      alone.append(AM::PkgInfo());
                                                      std::swap(alone.first(), record);
                                                      sink(alone);
                                                  })
                     : ControlRecordParser::parseInParallel(device, url, sink, m_translations.get(), kParseThreads);
    if (device.isDamaged()) {
        const QString damage = device.errorString();
        log.add([signature, path, damage] {
            qDebug() << signature << path << "damaged, read up to the damage:" << damage;
        });
    }
    if (outcome.longLines > 0) {
        log.add([signature, path, longLines = outcome.longLines] {
            qDebug() << signature << path << "records left out, with a line longer than"
                     << ControlParagraphReader::kMaxLineLength << "bytes:" << longLines;
        });
    }
    for (const QString &name : outcome.invalidStatus)
        log.add([signature, path, name] {
            qDebug() << signature << path << "left out" << name << "whose Status is not dpkg's";
        });
    log.add([signature] { qInfo() << signature << "end"; });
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
    const char *const signature = AM_SIGNATURE;
    readPkgInfoFile(path, [&](QList<AM::PkgInfo> &alone) {
        AM::PkgInfo &record = alone.first();
        if (!PackageName::isValid(record.pkgName, PackageName::Arch::Refused)) {
            qDebug() << signature << path << "left out a record whose name is no package name:" << record.pkgName;
            return;
        }
        ++count;
        record.suite = suite;
        const AppCatalogue::Hold hold = m_catalogue.hold();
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
        // The first version of a package takes the list it came in; only further ones are
        // copied in here.
        if (app.pkgInfoList.isEmpty()) {
            app.pkgInfoList.swap(alone);
        } else {
            app.pkgInfoList.append(AM::PkgInfo());
            std::swap(app.pkgInfoList.last(), record);
        }
    });
    qInfo() << signature << count;
}

// The installed packages of the status file, their file lists read on several cores ahead
// of the merge, each thread taking the next package once it is free: a list of megabytes
// holds up only itself, not a whole share of the packages behind it. The lines the reading
// writes are held for the merge, which writes them in its turn.
struct AppManagerJob::InstalledPackages
{
    struct Read
    {
        InstalledFiles files;
        QStringList entries; // only the desktop entries of the list count here
        LogLines log{LogLines::Held};
        std::exception_ptr failure;
        bool done = false;
    };

    LogLines log{LogLines::Held}; // the status file's own lines
    QList<AM::PkgInfo> records;   // of valid names, in file order
    std::vector<Read> reads;      // one for each record
    std::mutex mutex;
    std::condition_variable changed;
    std::atomic<int> next{0};
    std::atomic<bool> stopped{false};
    std::vector<std::future<void>> readers; // last: gone first, and waited for

    ~InstalledPackages()
    {
        // However the merge was left, the readers are stopped before they are waited for.
        stopped = true;
    }

    // Waits for the file list of record index.
    Read &read(int index)
    {
        Read &read = reads[size_t(index)];
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&read] { return read.done; });
        return read;
    }
};

void AppManagerJob::loadInstalledAppInfosFromFile(QMap<QString, AM::AppInfo> &infosMap, const QString &path)
{
    const std::unique_ptr<InstalledPackages> installed = readInstalledPackages(path, kParseThreads);
    mergeInstalledPackages(infosMap, *installed);
}

std::unique_ptr<AppManagerJob::InstalledPackages> AppManagerJob::readInstalledPackages(const QString &path, int threads)
{
    auto installed = std::make_unique<InstalledPackages>();
    // The records made of the status file take about twice its bytes.
    HeapReserve::reserve(2 * QFileInfo(path).size());
    QStringList invalid;
    readPkgInfoFile(
        path,
        [&](QList<AM::PkgInfo> &alone) {
            // The name becomes the path of its files in dpkg's info folder.
            if (PackageName::isValid(alone.first().pkgName, PackageName::Arch::Refused)) {
                installed->records.append(AM::PkgInfo());
                std::swap(installed->records.last(), alone.first());
            } else {
                invalid.append(alone.first().pkgName);
            }
        },
        installed->log);
    for (const QString &name : qAsConst(invalid)) {
        installed->log.add([path, name] {
            qDebug() << LogSignature::loadInstalledAppInfosFromFile << path
                     << "left out a record whose name is no package name:" << name;
        });
    }
    installed->reads.resize(size_t(installed->records.size()));
    InstalledPackages &shared = *installed;
    for (int thread = 0; thread < qMin(threads, int(shared.reads.size())); ++thread) {
        shared.readers.push_back(std::async(std::launch::async, [this, &shared] {
            for (int i = shared.next++; i < int(shared.reads.size()) && !shared.stopped; i = shared.next++) {
                InstalledPackages::Read &read = shared.reads[size_t(i)];
                try {
                    const AM::PkgInfo &record = shared.records.at(i);
                    read.files = readInstalledFiles(record.pkgName, record.arch, read.log);
                    read.entries = read.files.linesEndingWith(QByteArrayLiteral(".desktop"));
                } catch (...) {
                    read.failure = std::current_exception();
                }
                {
                    const std::lock_guard<std::mutex> lock(shared.mutex);
                    read.done = true;
                }
                shared.changed.notify_all();
            }
        }));
    }
    return installed;
}

void AppManagerJob::mergeInstalledPackages(QMap<QString, AM::AppInfo> &infosMap, InstalledPackages &installed)
{
    installed.log.write();
    for (int index = 0; index < installed.records.size(); ++index) {
        InstalledPackages::Read &read = installed.read(index);
        read.log.write();
        if (read.failure)
            std::rethrow_exception(read.failure);
        const AM::PkgInfo &record = installed.records.at(index);
        // Held for the whole record, file list and desktop entry included, and no longer.
        const AppCatalogue::Hold hold = m_catalogue.hold();
        AM::AppInfo &app = infosMap[record.pkgName];
        InstalledPkgMerge::merge(app, record);
        app.installedPkgInfo.installedFileList = std::move(read.files);
        app.desktopInfo.desktopPath = getAppDesktopPath(read.entries, record.pkgName);
        app.desktopInfo = getAppDesktopInfo(app.desktopInfo.desktopPath);
    }
}

QStringList AppManagerJob::getAppInstalledFileList(const QString &pkgName, const QString &arch)
{
    LogLines log;
    return readInstalledFiles(pkgName, arch, log).toList();
}

InstalledFiles AppManagerJob::readInstalledFiles(const QString &pkgName, const QString &arch, LogLines &log) const
{
    const QString path = DpkgInfoFiles::path(m_paths, pkgName, arch, QStringLiteral("list"));
    QByteArray data;
    QString error;
    if (!RegularFile::read(path, DpkgInfoFiles::maxListSize, data, error)) {
        log.add([path, error] {
            qDebug() << LogSignature::getAppInstalledFileList << "open" << path << "failed!" << error;
        });
        return {};
    }
    return InstalledFiles::fromText(data);
}

QString AppManagerJob::getAppDesktopPath(const QStringList &fileList, const QString &pkgName)
{
    const DesktopEntryReader reader(QLocale::system().name(), m_paths.fileRoot);
    return InstalledFileList::desktopEntry(fileList, pkgName, m_paths.desktopEntryPrefix, m_paths.appsEntryPattern,
                                           [&reader](const QString &path) { return reader.isShown(path); });
}

AM::DesktopInfo AppManagerJob::getAppDesktopInfo(const QString &desktopPath)
{
    return DesktopEntryReader(QLocale::system().name(), m_paths.fileRoot).read(desktopPath);
}

void AppManagerJob::downloadPkg(const QString &pkgName)
{
    if (!PackageName::isValid(pkgName)) {
        qDebug().noquote() << AM_SIGNATURE << "refused package name" << pkgName;
        Q_EMIT downloadPkgFinished(pkgName);
        return;
    }
    if (m_downloadDirPath.isEmpty()) {
        // Without a usable home folder apt-get would write into the program's working folder.
        qDebug().noquote() << AM_SIGNATURE << pkgName << "refused: no download folder";
        Q_EMIT downloadPkgFinished(pkgName);
        return;
    }
    QDir().mkpath(m_downloadDirPath);
    const ProcessCommand command = ProcessCommand::aptDownload(pkgName, m_downloadDirPath);
    qInfo().noquote() << AM_SIGNATURE << command.commandLine();
    const ProcessRunner::Result result = ProcessRunner::run(command, m_paths.waitStepMs);
    const QString error = result.errorText();
    if (!error.isEmpty())
        qInfo().noquote() << AM_SIGNATURE << error;
    qInfo().noquote() << AM_SIGNATURE << result.standardOutput;
    Q_EMIT downloadPkgFinished(pkgName);
}

void AppManagerJob::downloadFile(const QString &url, const QString &sha256, qint64 expectedSize)
{
    if (!m_isInitialized)
        init();
    if (m_downloadDirPath.isEmpty()) {
        // Without a usable home folder there is no place of the user's to write to.
        qDebug() << AM_SIGNATURE << url << "refused: no download folder";
        Q_EMIT fileDownloadFailed(
            url, QCoreApplication::translate("FileDownload", "There is no usable home folder to download into"));
        Q_EMIT fileDownloadFinished(url, false);
        return;
    }
    auto *transfer = new FileDownload(url, sha256, expectedSize, m_paths.waitStepMs, this);
    connect(transfer, &FileDownload::probeFinished, this, [](const QString &target, qint64 total) {
        qInfo() << LogSignature::downloadFile << total;
        qInfo() << LogSignature::downloadFile << target;
    });
    connect(transfer, &FileDownload::readyRead, this, &AppManagerJob::onHttpReadyRead);
    connect(transfer, &FileDownload::progressChanged, this, &AppManagerJob::onDownloadProgressChanged);
    connect(transfer, &FileDownload::finished, this, &AppManagerJob::onFileDownloadFinished);
    // The probe and the transfer run in the reply's signals: this returns at once, and the
    // next request to the job runs while they wait.
    transfer->start(m_netManager, m_downloadDirPath);
}

void AppManagerJob::cancelDownload(const QString &url)
{
    const QList<FileDownload *> transfers = findChildren<FileDownload *>(QString(), Qt::FindDirectChildrenOnly);
    for (FileDownload *transfer : transfers) {
        if (transfer->url() == url && !transfer->isFinished()) {
            qInfo() << AM_SIGNATURE << url;
            transfer->cancel();
        }
    }
}

void AppManagerJob::onHttpReadyRead()
{
    if (auto *transfer = qobject_cast<FileDownload *>(sender()))
        transfer->writeAvailable();
}

void AppManagerJob::onDownloadProgressChanged(qlonglong bytesRead, qlonglong totalBytes)
{
    if (auto *transfer = qobject_cast<FileDownload *>(sender()))
        Q_EMIT fileDownloadProgressChanged(transfer->url(), bytesRead, totalBytes);
}

void AppManagerJob::onFileDownloadFinished()
{
    auto *transfer = qobject_cast<FileDownload *>(sender());
    if (!transfer)
        return;
    const bool succeeded = transfer->succeeded();
    if (!succeeded)
        qDebug() << AM_SIGNATURE << transfer->url() << transfer->errorString();
    transfer->deleteLater();
    if (transfer->digestMismatched())
        Q_EMIT fileDigestMismatched(transfer->url());
    if (!succeeded)
        Q_EMIT fileDownloadFailed(transfer->url(), transfer->errorString());
    Q_EMIT fileDownloadFinished(transfer->url(), succeeded);
}

void AppManagerJob::startBuildPkgTask(const AM::AppInfo &info)
{
    const bool successed = buildPkg(info);
    Q_EMIT buildPkgReported(info.pkgName, m_buildReport);
    Q_EMIT buildPkgTaskFinished(successed, info);
}

void AppManagerJob::startPrivilegedBuildPkgTask(const AM::AppInfo &info)
{
    m_buildReport = buildPkgPrivileged(info);
    Q_EMIT buildPkgReported(info.pkgName, m_buildReport);
    Q_EMIT buildPkgTaskFinished(m_buildReport.built(), info);
}

bool AppManagerJob::buildPkg(const AM::AppInfo &info)
{
    // The staging folder goes with the job, on the worker thread as it ends.
    if (!m_builder)
        m_builder = std::make_unique<PackageBuilder>(m_paths);
    const QString pkgName = info.pkgName;
    m_builder->setProgressHandler([this, pkgName](BuildReport::Step step, int done, int total) {
        Q_EMIT buildPkgProgressChanged(pkgName, step, done, total);
    });
    const bool built = m_builder->build(info);
    m_buildReport = m_builder->report();
    return built;
}

BuildReport AppManagerJob::buildPkgPrivileged(const AM::AppInfo &info)
{
    const char *const signature = AM_SIGNATURE;
    BuildReport report;
    if (!PackageBuilder::mayBuild(m_paths, info, report))
        return report;
    if (!QDir().mkpath(m_paths.pkgBuildDir)) {
        report.reason = PackageBuilder::tr("The folder %1 cannot be made.").arg(m_paths.pkgBuildDir);
        return report;
    }
    Q_EMIT buildPkgProgressChanged(info.pkgName, BuildReport::Privileged, 0, 0);
    QString name = info.pkgName;
    if (!info.installedPkgInfo.arch.isEmpty())
        name += QLatin1Char(':') + info.installedPkgInfo.arch;
    const ProcessCommand command = ProcessCommand::privilegedRebuild(m_paths, name, m_paths.pkgBuildDir);
    qInfo().noquote() << signature << command.commandLine();
    const ProcessRunner::Result result = ProcessRunner::run(command, m_paths.waitStepMs);
    const QString error = result.errorText().trimmed();
    if (!error.isEmpty())
        qInfo().noquote() << signature << error;
    if (!result.started) {
        report.reason = tr("The program %1, which asks for administrator rights, cannot be run: %2")
                            .arg(m_paths.privilegedProgram, result.failure);
        return report;
    }
    const QStringList printed = QString::fromUtf8(result.standardOutput).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QString written = printed.isEmpty() ? QString() : printed.last().trimmed();
    if (result.exitedCleanly() && QFileInfo(written).isFile()
        && QFileInfo(written).absolutePath() == QFileInfo(m_paths.pkgBuildDir).absoluteFilePath()) {
        report.outcome = BuildReport::Built;
        report.outputFile = written;
        return report;
    }
    // pkexec's own: 126 when the request was dismissed, 127 when it was refused.
    if (result.exitStatus == QProcess::NormalExit && (result.exitCode == 126 || result.exitCode == 127)) {
        report.reason = tr("Administrator rights were not granted: the authorisation was refused or cancelled.");
        const QString said = error.section(QLatin1Char('\n'), 0, 0).trimmed();
        if (!said.isEmpty())
            report.reason += QLatin1Char(' ') + said;
        return report;
    }
    // a clean exit without the file in the folder is no build either
    if (result.exitStatus == QProcess::NormalExit && result.exitCode != RebuildCommand::Built)
        report.outcome = RebuildCommand::outcomeOf(result.exitCode);
    const QString first = error.section(QLatin1Char('\n'), 0, 0).trimmed();
    report.reason =
        !first.isEmpty() ? first : tr("The build with administrator rights failed (status %1).").arg(result.exitCode);
    return report;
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

void AppManagerJob::startSearchTask(const QString &text)
{
    if (text.isEmpty()) {
        m_catalogue.setSearchResultToAll();
        Q_EMIT searchTaskFinished();
        return;
    }
    const QString query = text.toLower();
    m_catalogue.clearSearchResult();
    // Only this thread writes the map, so it is read without the lock. The hits are ranked
    // into three groups, each in the map's order, and the result is handed over whole.
    // Two applications ahead are fetched meanwhile.
    QList<AM::AppInfo> groups[3];
    const AppCatalogue::AppInfoMap &map = m_catalogue.map();
    const auto end = map.constEnd();
    auto next = map.constBegin();
    auto afterNext = next == end ? end : std::next(next);
    for (auto it = map.constBegin(); it != end; ++it) {
        if (next != end)
            ++next;
        if (afterNext != end)
            ++afterNext;
        prefetchNode(afterNext, end);
        prefetchName(next, end);
        if (AppSearch::matches(it.value(), query))
            groups[int(AppSearch::rank(it.value(), query))].append(it.value());
    }
    QList<AM::AppInfo> result = groups[int(AppSearch::Rank::Exact)];
    result += groups[int(AppSearch::Rank::Prefix)];
    result += groups[int(AppSearch::Rank::Other)];
    m_catalogue.setSearchResult(std::move(result));
    Q_EMIT searchTaskFinished();
}

void AppManagerJob::createListViewMode(QList<AM::AppInfo> list)
{
    QStandardItemModel *model = ListViewModelBuilder::build(list, nullptr);
    m_catalogue.storeListView(model, std::move(list));
    Q_EMIT createListViewModeFinished();
}

void AppManagerJob::planAptTask(const AptTask &task)
{
    AptPlan plan = AptRun::simulate(task, m_paths.waitStepMs);
    QFile maps(QStringLiteral("/proc/self/maps"));
    const QSet<QString> programFiles =
        maps.open(QIODevice::ReadOnly) ? PlanReview::mappedFiles(maps.readAll()) : QSet<QString>();
    // Only this thread writes the map: it is read without the lock.
    PlanReview::annotate(plan, m_catalogue.map(), programFiles);
    if (!plan.error.isEmpty())
        qDebug().noquote() << AM_SIGNATURE << task.aptArguments().join(QLatin1Char(' ')) << plan.error;
    Q_EMIT aptTaskPlanned(task, plan);
}

void AppManagerJob::runAptTask(const AptTask &task, const AptPlan &confirmed)
{
    // A removal is never stopped halfway: APT would leave the package database half-changed.
    const AptOutcome outcome = AptRun::execute(m_paths, task, confirmed.listing());
    if (outcome.kind != AptOutcome::Kind::Done)
        qDebug().noquote() << AM_SIGNATURE << task.aptArguments().join(QLatin1Char(' ')) << "failed!"
                           << int(outcome.kind) << outcome.message;
    Q_EMIT aptTaskFinished(task, outcome);
}
