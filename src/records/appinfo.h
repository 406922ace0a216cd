// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "records/installedfiles.h"
#include "records/packagedigest.h"
#include "text/compacttext.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

namespace AM {

// One version of one package, as one Debian control record describes it.
struct PkgInfo
{
    QString pkgName;
    qint64 installedSize = 0; // KiB
    QString updatedTime;
    // Of the installed version, in seconds since the epoch, 0 when unknown: its last install,
    // and its last install or upgrade.
    qint64 installedAt = 0;
    qint64 changedAt = 0;
    QString maintainer;
    QString arch;
    QString version;
    CompactText downloadUrl; // repository base URL + "/" + Filename
    qint64 pkgSize = 0;      // bytes
    CompactText homepage;
    CompactText depends;
    CompactText description;            // a string when asked for
    InstalledFiles installedFileList;   // only in the installed version
    PackageDigest digest;               // of the package file: the record's strongest (SHA256, SHA1, MD5sum)
    QString suite;                      // the repository's suite (bookworm-security), from its list's name
    QString priority;                   // "required", "important", "standard", "optional", "extra"
    bool essential = false;             // "Essential: yes": dpkg and APT refuse to remove it lightly
    bool descriptionTranslated = false; // description taken from one of APT's Translation files
};

// What an application's desktop entry says.
struct DesktopInfo
{
    QString name;
    // The entry's other name, which the search finds as well: the Name of an entry of the
    // Deepin vendor, which is shown by its GenericName.
    QString otherName;
    // Further names the search finds but the list does not show, one a line: the
    // untranslated Name and the GenericName, localised and not, where they differ from the
    // names above. Kept as UTF-8 and null for most packages, which have no entry.
    CompactText searchNames;
    // The entry's Keywords, localised and not, one a line.
    CompactText keywords;
    QString desktopPath;
    QString execPath;
    QString exec;
    QString iconName;
    bool terminal = false; // "Terminal=true": the program runs in a terminal emulator
};

// One package with its repository versions, its installed version and its desktop entries.
struct AppInfo
{
    QString pkgName;
    QList<PkgInfo> pkgInfoList;
    bool isInstalled = false;
    PkgInfo installedPkgInfo;
    DesktopInfo desktopInfo;
    // The package's other shown entries, in list order. Most packages have none, and an
    // empty list costs one pointer.
    QList<DesktopInfo> moreDesktopInfos;
};

} // namespace AM

Q_DECLARE_METATYPE(AM::AppInfo)
Q_DECLARE_METATYPE(AM::PkgInfo)
