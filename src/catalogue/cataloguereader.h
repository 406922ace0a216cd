// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "apt/controlrecordparser.h"
#include "apt/descriptiontranslations.h"
#include "desktop/desktopentryreader.h"
#include "history/packagehistory.h"
#include "io/systempaths.h"
#include "records/appinfo.h"
#include "records/reloadreport.h"

#include <QCoreApplication>
#include <QMap>
#include <QStringList>

class AppCatalogue;

// The reload: reads the package database of paths, one file after another, into the
// catalogue's map, and says what it read. Starts no thread; every write to the map holds
// the catalogue's lock for one record (or one installed package, with its file list and
// desktop entry), so that the GUI thread may copy the map at any moment.
class CatalogueReader
{
    Q_DECLARE_TR_FUNCTIONS(CatalogueReader)

public:
    using AppInfoMap = QMap<QString, AM::AppInfo>;

    CatalogueReader(const SystemPaths &paths, AppCatalogue &catalogue);

    // Empties the catalogue's map and fills it anew: the source lists, the Translation
    // files, the package lists, then the status file with each package's files and
    // desktop entry. The catalogue's list of values is made at the end.
    ReloadReport reload();

    // The steps, each adding what it read to report().
    // The repository URLs of the source lists, read anew.
    void readSourceLists();
    const QStringList &sourceUrls() const { return m_sourceUrls; }
    QStringList readSourceList(const QString &path);
    // The records of a package list or of the status file, in file order; false when the
    // file cannot be opened. A list of a repository that no source list names is passed over.
    bool readPackageFile(const QString &path, const ControlRecordParser::Sink &sink);
    // A package list's records merged into map; returns how many.
    int mergePackageList(AppInfoMap &map, const QString &path);
    // The installed packages of a status file merged into map.
    void mergeStatusFile(AppInfoMap &map, const QString &path);
    InstalledFiles installedFiles(const QString &pkgName, const QString &arch);
    QString desktopPath(const QStringList &fileList, const QString &pkgName) const;
    // Every shown desktop entry among fileList, desktopPath()'s first.
    QStringList desktopPaths(const QStringList &fileList, const QString &pkgName) const;
    // The entries of paths into app: the first one read in desktopInfo, the other shown ones
    // in moreDesktopInfos.
    void readDesktopEntries(AM::AppInfo &app, const QStringList &paths) const;
    AM::DesktopInfo desktopInfo(const QString &desktopPath) const;

    const ReloadReport &report() const { return m_report; }

private:
    void readTranslations(const QStringList &names);
    // Why each installed package is there, into the catalogue.
    void readInstallReasons();
    // The entry of path in report(), made when missing.
    ReloadReport::File &entry(const QString &path);
    // A file not read, logged as "open <path> failed! <error>" by the reader.
    void skip(const QString &path, const QString &error);
    // Records of path left out, and why.
    void leaveOut(const QString &path, int count, const QString &why);

    SystemPaths m_paths;
    AppCatalogue &m_catalogue;
    DesktopEntryReader m_desktopEntries;
    QStringList m_sourceUrls;
    QStringList m_downloadBases; // of each source URL, "" where it has none
    DescriptionTranslations m_translations;
    ReloadReport m_report;
    // The logs' dates of each package, read again only when a log has changed.
    QHash<QString, PackageDates> m_dates;
    QByteArray m_logSignature;
};
