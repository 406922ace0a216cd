// SPDX-License-Identifier: GPL-3.0-or-later
#include "dpkg/installedfilelist.h"

#include "text/textlines.h"

// Splits dpkg's file list into paths and picks a package's desktop entries from them.
// desktopEntries() does the choosing in one pass and desktopEntry() takes its first result, so the
// two cannot disagree. The caller decides through isShown which entries count as shown.
QStringList InstalledFileList::parse(const QByteArray &data)
{
    return TextLines::split(data);
}

namespace {

bool isNamedAfter(const QString &path, const QString &pkgName)
{
    // The caller has already checked the suffix, so the chop removes just that:
    // ".../org.xfce.mousepad.desktop" leaves "org.xfce.mousepad".
    const QString id = path.section(QLatin1Char('/'), -1).chopped(int(sizeof(".desktop") - 1));
    // The separator is part of the match, so "xmousepad" is not taken for "mousepad".
    return id.compare(pkgName, Qt::CaseInsensitive) == 0 || id.endsWith(QLatin1Char('.') + pkgName, Qt::CaseInsensitive)
           || id.endsWith(QLatin1Char('-') + pkgName, Qt::CaseInsensitive);
}

} // namespace

QString InstalledFileList::desktopEntry(const QStringList &files, const QString &pkgName,
                                        const QString &applicationsDir, const QString &appsEntryPattern,
                                        const std::function<bool(const QString &)> &isShown)
{
    return desktopEntries(files, pkgName, applicationsDir, appsEntryPattern, isShown).value(0);
}

QStringList InstalledFileList::desktopEntries(const QStringList &files, const QString &pkgName,
                                              const QString &applicationsDir, const QString &appsEntryPattern,
                                              const std::function<bool(const QString &)> &isShown)
{
    const QString suffix = QStringLiteral(".desktop");
    const QString ownAppsDir = appsEntryPattern.arg(pkgName);
    QString first;
    QStringList shown;
    int named = -1;
    for (const QString &file : files) {
        if (!file.endsWith(suffix) || !(file.startsWith(applicationsDir) || file.startsWith(ownAppsDir)))
            continue;
        // Remembered before isShown is asked, as the fallback when no entry is shown.
        if (first.isEmpty())
            first = file;
        if (!isShown(file))
            continue;
        // A settings entry or a second program of the package may come first in the list.
        if (named < 0 && isNamedAfter(file, pkgName))
            named = shown.size();
        shown.append(file);
    }
    if (shown.isEmpty())
        return first.isEmpty() ? QStringList() : QStringList{first};
    // With shown = {settings, mousepad, other}, named is 1 and the move gives {mousepad, settings,
    // other}. At 0 the entry already leads; -1 means no shown entry bears the package's name.
    if (named > 0)
        shown.move(named, 0);
    return shown;
}
