// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/cataloguereader.h"

#include "apt/aptlistname.h"
#include "apt/sourcelistreader.h"
#include "catalogue/appcatalogue.h"
#include "catalogue/installedpkgmerge.h"
#include "dpkg/controlparagraphreader.h"
#include "dpkg/dpkginfofiles.h"
#include "dpkg/installedfilelist.h"
#include "history/historyreader.h"
#include "io/decompressingdevice.h"
#include "io/regularfile.h"
#include "records/packagename.h"
#include "text/logsignature.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <new>

namespace {

using AppInfoMap = CatalogueReader::AppInfoMap;

// Far beyond any real file of its kind; a larger one is no such file.
constexpr qint64 kMaxSourceListSize = Q_INT64_C(16) * 1024 * 1024;

// The entry of a package, created when missing: one search, and the new entry put where
// it ended.
AppInfoMap::iterator entryOf(AppInfoMap &map, const QString &name)
{
    const AppInfoMap::iterator found = map.lowerBound(name);
    if (found != map.end() && !(name < found.key()))
        return found;
    return map.insert(AppInfoMap::const_iterator(found), name, AM::AppInfo());
}

// The same, for a package that most likely belongs at hint or just before it: a package
// list comes sorted by name, so two names are compared instead of a search.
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

CatalogueReader::CatalogueReader(const SystemPaths &paths, AppCatalogue &catalogue)
    : m_paths(paths)
    , m_catalogue(catalogue)
    , m_desktopEntries(QLocale::system().name(), paths.fileRoot)
{
}

ReloadReport CatalogueReader::reload()
{
    m_report = ReloadReport();
    m_catalogue.clear();
    m_desktopEntries = DesktopEntryReader(QLocale::system().name(), m_paths.fileRoot);
    readSourceLists();
    const QDir listsDir(m_paths.aptListsDir);
    const AptListName::Selection lists = AptListName::select(listsDir.entryList(QDir::Files | QDir::NoDotAndDotDot));
    readTranslations(lists.translations);
    for (const QString &name : lists.packageLists) {
        const QString path = QStringLiteral("%1/%2").arg(m_paths.aptListsDir, name);
        try {
            mergePackageList(m_catalogue.map(), path);
        } catch (const std::bad_alloc &) {
            qDebug() << LogSignature::reloadAppInfos << path << "out of memory: the rest of it is not read";
            entry(path).outcome = ReloadReport::Outcome::Damaged;
            entry(path).reason = tr("out of memory");
        }
    }
    // The translations that records took are shared with them; the rest goes now.
    m_translations = DescriptionTranslations();
    try {
        mergeStatusFile(m_catalogue.map(), m_paths.dpkgStatusFile);
    } catch (const std::bad_alloc &) {
        qDebug() << LogSignature::reloadAppInfos << m_paths.dpkgStatusFile
                 << "out of memory: the rest of it is not read";
        entry(m_paths.dpkgStatusFile).outcome = ReloadReport::Outcome::Damaged;
        entry(m_paths.dpkgStatusFile).reason = tr("out of memory");
    }
    readInstallReasons();
    m_catalogue.finishReload();
    return m_report;
}

void CatalogueReader::readInstallReasons()
{
    QString error;
    InstallReasons reasons =
        InstallReasons::read(m_paths.dpkgStatusFile, m_paths.aptExtendedStates,
                             InstallReasons::AutoRemoveRules::fromAptConfig(m_paths.aptConfigFile), &error);
    // The status file's trouble is in the report already.
    if (!error.isEmpty())
        qDebug() << LogSignature::reloadAppInfos << m_paths.dpkgStatusFile << error;
    m_catalogue.setInstallReasons(reasons);
}

void CatalogueReader::readSourceLists()
{
    m_sourceUrls = readSourceList(m_paths.aptSourcesList);
    const QDir dir(m_paths.aptSourcesListDir);
    const QStringList names = dir.entryList(QDir::Files | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        // APT reads only *.list and *.sources; backups and switched-off files stay unread.
        if (!SourceListReader::isSourceFileName(name))
            continue;
        const QString path = QStringLiteral("%1/%2").arg(m_paths.aptSourcesListDir, name);
        qInfo() << LogSignature::reloadSourceUrlList << path;
        m_sourceUrls += readSourceList(path);
    }
    m_downloadBases.clear();
    for (const QString &url : qAsConst(m_sourceUrls))
        m_downloadBases.append(SourceListReader::downloadBase(url, m_paths));
}

QStringList CatalogueReader::readSourceList(const QString &path)
{
    QByteArray data;
    QString error;
    if (!RegularFile::read(path, kMaxSourceListSize, data, error)) {
        qDebug() << LogSignature::readSourceUrlList << path << "open failed!" << error;
        // A system without the classic sources.list is no fault.
        if (QFileInfo::exists(path) || path != m_paths.aptSourcesList)
            skip(path, error);
        return {};
    }
    return SourceListReader::parse(data, path);
}

void CatalogueReader::readTranslations(const QStringList &names)
{
    const char *const signature = LogSignature::loadTranslations;
    m_translations = DescriptionTranslations(DescriptionTranslations::languagesFor(QLocale::system().name()));
    for (const QString &name : names) {
        const QString language = DescriptionTranslations::languageOfFile(AptListName::stem(name));
        // Only the repositories that the source lists name count, as for their package lists.
        if (!m_translations.wants(language) || AptListName::sourceOf(name, m_sourceUrls) < 0)
            continue;
        const QString path = QStringLiteral("%1/%2").arg(m_paths.aptListsDir, name);
        QFile file;
        QString error;
        if (!RegularFile::open(file, path, error)) {
            qDebug() << signature << "open" << path << "failed!" << error;
            skip(path, error);
            continue;
        }
        entry(path);
        DecompressingDevice device(&file, DecompressingDevice::formatOf(name));
        device.open(QIODevice::ReadOnly);
        int longLines = 0;
        int count = 0;
        try {
            count = m_translations.read(device, language, &longLines);
        } catch (const std::bad_alloc &) {
            qDebug() << signature << path << "out of memory: the rest of it is not read";
            entry(path).outcome = ReloadReport::Outcome::Damaged;
            entry(path).reason = tr("out of memory");
        }
        if (device.isDamaged()) {
            qDebug() << signature << path << "damaged, read up to the damage:" << device.errorString();
            entry(path).outcome = ReloadReport::Outcome::Damaged;
            entry(path).reason = device.errorString();
        }
        if (longLines > 0) {
            qDebug() << signature << path << "records left out, with a line longer than"
                     << ControlParagraphReader::kMaxLineLength << "bytes:" << longLines;
            leaveOut(path, longLines, tr("a line longer than %1 bytes").arg(ControlParagraphReader::kMaxLineLength));
        }
        qInfo() << signature << path << count;
        entry(path).taken = count;
    }
}

bool CatalogueReader::readPackageFile(const QString &path, const ControlRecordParser::Sink &sink)
{
    const char *const signature = LogSignature::getPkgInfoListFromFile;
    const bool isStatusFile = path == m_paths.dpkgStatusFile;
    // The status file takes the first source's address, for a Filename line it might have.
    const int source = isStatusFile ? (m_sourceUrls.isEmpty() ? -1 : 0) : AptListName::sourceOf(path, m_sourceUrls);
    const QString url = source < 0 ? QString() : m_downloadBases.value(source);
    qInfo() << signature << url;
    // A package list of a repository that no source list names is of no use.
    if (!isStatusFile && source < 0)
        return true;

    QFile file;
    QString error;
    if (!RegularFile::open(file, path, error)) {
        qDebug() << signature << "open" << path << "failed!" << error;
        skip(path, error);
        return false;
    }
    entry(path);
    DecompressingDevice device(&file, DecompressingDevice::formatOf(path));
    device.open(QIODevice::ReadOnly);
    const ControlRecordParser::Outcome outcome =
        ControlRecordParser::parse(device, url, sink, isStatusFile ? nullptr : &m_translations);
    if (device.isDamaged()) {
        qDebug() << signature << path << "damaged, read up to the damage:" << device.errorString();
        entry(path).outcome = ReloadReport::Outcome::Damaged;
        entry(path).reason = device.errorString();
    }
    if (outcome.longLines > 0) {
        qDebug() << signature << path << "records left out, with a line longer than"
                 << ControlParagraphReader::kMaxLineLength << "bytes:" << outcome.longLines;
        leaveOut(path, outcome.longLines,
                 tr("a line longer than %1 bytes").arg(ControlParagraphReader::kMaxLineLength));
    }
    for (const QString &name : outcome.invalidStatus)
        qDebug() << signature << path << "left out" << name << "whose Status is not dpkg's";
    if (!outcome.invalidStatus.isEmpty())
        leaveOut(path, outcome.invalidStatus.size(), tr("a Status that is not dpkg's"));
    qInfo() << signature << "end";
    return true;
}

int CatalogueReader::mergePackageList(AppInfoMap &map, const QString &path)
{
    // Each record is merged as soon as it is read, under the lock for that record alone.
    AppInfoMap::iterator next;
    bool haveNext = false;
    int count = 0;
    int invalid = 0;
    const QString suite = ControlRecordParser::suiteOf(path);
    readPackageFile(path, [&](AM::PkgInfo &record) {
        if (!PackageName::isValid(record.pkgName, PackageName::Arch::Refused)) {
            qDebug() << LogSignature::loadSrvAppInfosFromFile << path
                     << "left out a record whose name is no package name:" << record.pkgName;
            ++invalid;
            return;
        }
        ++count;
        record.suite = suite;
        const AppCatalogue::Hold hold = m_catalogue.hold();
        // A copy that the GUI thread took meanwhile makes the next write copy the map;
        // a position in the old one is of no use then.
        if (!map.isDetached())
            haveNext = false;
        const AppInfoMap::iterator found =
            haveNext ? entryNear(map, next, record.pkgName) : entryOf(map, record.pkgName);
        next = std::next(found);
        haveNext = true;
        AM::AppInfo &app = found.value();
        app.pkgName = record.pkgName;
        app.pkgInfoList.append(AM::PkgInfo());
        std::swap(app.pkgInfoList.last(), record);
    });
    qInfo() << LogSignature::loadSrvAppInfosFromFile << count;
    if (invalid > 0)
        leaveOut(path, invalid, tr("no valid package name"));
    if (m_report.file(path).path == path)
        entry(path).taken = count;
    return count;
}

void CatalogueReader::mergeStatusFile(AppInfoMap &map, const QString &path)
{
    // Read whole first: the status file is a few megabytes, and its records are merged
    // with their file lists and desktop entries, one package under the lock at a time.
    QList<AM::PkgInfo> records;
    QStringList invalid;
    readPackageFile(path, [&](AM::PkgInfo &record) {
        // The name becomes the path of its files in dpkg's info folder.
        if (PackageName::isValid(record.pkgName, PackageName::Arch::Refused)) {
            records.append(AM::PkgInfo());
            std::swap(records.last(), record);
        } else {
            invalid.append(record.pkgName);
        }
    });
    for (const QString &name : qAsConst(invalid)) {
        qDebug() << LogSignature::loadInstalledAppInfosFromFile << path
                 << "left out a record whose name is no package name:" << name;
    }
    if (!invalid.isEmpty())
        leaveOut(path, invalid.size(), tr("no valid package name"));
    if (m_report.file(path).path == path)
        entry(path).taken = records.size();
    // Only a date per package is kept of the logs; their runs go when they are read.
    const QByteArray logSignature = HistoryReader::signature(m_paths);
    if (logSignature != m_logSignature) {
        PackageHistory history = HistoryReader::read(m_paths);
        for (const QString &problem : qAsConst(history.problems))
            qDebug().noquote() << LogSignature::reloadAppInfos << problem;
        m_dates = std::move(history.dates);
        m_logSignature = logSignature;
    }
    for (const AM::PkgInfo &record : qAsConst(records)) {
        // Held for the whole record, file list and desktop entry included, and no longer.
        const AppCatalogue::Hold hold = m_catalogue.hold();
        AM::AppInfo &app = map[record.pkgName];
        InstalledPkgMerge::merge(app, record);
        app.installedPkgInfo.installedFileList = installedFiles(record.pkgName, record.arch);
        const PackageDates dates = m_dates.value(record.pkgName);
        app.installedPkgInfo.installedAt = dates.installed;
        app.installedPkgInfo.changedAt = dates.latest();
        // A package no log remembers (the logs rotated away): dpkg writes its file list
        // whenever it unpacks it. One the logs saw upgraded only came before them.
        if (dates.latest() == 0) {
            const QFileInfo list(DpkgInfoFiles::path(m_paths, record.pkgName, record.arch, QStringLiteral("list")));
            if (list.exists())
                app.installedPkgInfo.changedAt = app.installedPkgInfo.installedAt =
                    list.lastModified().toSecsSinceEpoch();
        }
        const QStringList entries =
            app.installedPkgInfo.installedFileList.linesEndingWith(QByteArrayLiteral(".desktop"));
        readDesktopEntries(app, desktopPaths(entries, record.pkgName));
    }
}

InstalledFiles CatalogueReader::installedFiles(const QString &pkgName, const QString &arch)
{
    const QString path = DpkgInfoFiles::path(m_paths, pkgName, arch, QStringLiteral("list"));
    QByteArray data;
    QString error;
    if (!RegularFile::read(path, DpkgInfoFiles::maxListSize, data, error)) {
        qDebug() << LogSignature::getAppInstalledFileList << "open" << path << "failed!" << error;
        skip(path, error);
        return {};
    }
    return InstalledFiles::fromText(data);
}

QString CatalogueReader::desktopPath(const QStringList &fileList, const QString &pkgName) const
{
    return desktopPaths(fileList, pkgName).value(0);
}

QStringList CatalogueReader::desktopPaths(const QStringList &fileList, const QString &pkgName) const
{
    return InstalledFileList::desktopEntries(fileList, pkgName, m_paths.desktopEntryPrefix, m_paths.appsEntryPattern,
                                             [this](const QString &path) { return m_desktopEntries.isShown(path); });
}

void CatalogueReader::readDesktopEntries(AM::AppInfo &app, const QStringList &paths) const
{
    app.desktopInfo = desktopInfo(paths.value(0));
    app.moreDesktopInfos.clear();
    for (int i = 1; i < paths.size(); ++i) {
        AM::DesktopInfo entry = desktopInfo(paths.at(i));
        // Hidden since it was looked at, or a second link to an entry already taken.
        const QString &path = entry.desktopPath;
        if (path.isEmpty() || path == app.desktopInfo.desktopPath
            || std::any_of(app.moreDesktopInfos.cbegin(), app.moreDesktopInfos.cend(),
                           [&path](const AM::DesktopInfo &taken) { return taken.desktopPath == path; }))
            continue;
        // The first one read stays in desktopInfo, where the package's own row finds it.
        if (app.desktopInfo.desktopPath.isEmpty())
            std::swap(app.desktopInfo, entry);
        else
            app.moreDesktopInfos.append(entry);
    }
}

AM::DesktopInfo CatalogueReader::desktopInfo(const QString &desktopPath) const
{
    return m_desktopEntries.read(desktopPath);
}

ReloadReport::File &CatalogueReader::entry(const QString &path)
{
    for (ReloadReport::File &file : m_report.files) {
        if (file.path == path)
            return file;
    }
    m_report.files.append(ReloadReport::File());
    m_report.files.last().path = path;
    return m_report.files.last();
}

void CatalogueReader::skip(const QString &path, const QString &error)
{
    ReloadReport::File &file = entry(path);
    file.outcome = ReloadReport::Outcome::Skipped;
    file.reason = error;
}

void CatalogueReader::leaveOut(const QString &path, int count, const QString &why)
{
    ReloadReport::File &file = entry(path);
    file.leftOut += count;
    // A damage or a skip says more than what was left out.
    if (file.outcome == ReloadReport::Outcome::Read)
        file.reason = file.reason.isEmpty() ? why : file.reason + QStringLiteral("; ") + why;
}
