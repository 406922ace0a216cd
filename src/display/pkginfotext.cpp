// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/pkginfotext.h"

#include "display/descriptiontext.h"
#include "display/displaytext.h"
#include "records/debianversion.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>

namespace {

const char rule[] = "\n-----------------------------\n";

QString localHeader()
{
    return QCoreApplication::translate("PkgInfoText", "Installed on this computer") + QLatin1String(rule);
}

QString repositoryHeader()
{
    return QCoreApplication::translate("PkgInfoText", "Offered by the repositories") + QLatin1String(rule);
}

QString notInstalled()
{
    return QCoreApplication::translate("PkgInfoText", "(not installed)") + QLatin1String("\n\n");
}

// One translatable text, so that a translation may order the lines as its language wants.
QString blockTemplate()
{
    return QCoreApplication::translate("PkgInfoText", "Application name: %1\n"
                                                      "Package name: %2\n"
                                                      "Installed size: %3\n"
                                                      "Updated: %4\n"
                                                      "Maintainer: %5\n"
                                                      "Architecture: %6\n"
                                                      "Version: %7\n"
                                                      "Download address: %8\n"
                                                      "Package size: %9\n"
                                                      "Homepage: %10\n"
                                                      "Desktop entry: %11\n"
                                                      "Command: %12\n"
                                                      "Executable: %13\n"
                                                      "Depends: %14\n"
                                                      "Description: %15\n\n");
}

// Fills %1..%99 in one pass over the template. Chained QString::arg() calls would also
// rescan the values already put in, so a stored value holding "%7" (a percent-encoded
// homepage such as ".../%7Exyzzy/") would take the next value in place of its text.
QString fillTemplate(const QString &pattern, const QStringList &values)
{
    auto digitAt = [&pattern](int i) {
        return i < pattern.size() && pattern.at(i) >= QLatin1Char('0') && pattern.at(i) <= QLatin1Char('9')
                   ? pattern.at(i).unicode() - '0'
                   : -1;
    };
    QString text;
    text.reserve(pattern.size() + 256);
    for (int i = 0; i < pattern.size(); ++i) {
        if (pattern.at(i) == QLatin1Char('%') && digitAt(i + 1) >= 0) {
            int number = digitAt(i + 1);
            int length = 1;
            if (digitAt(i + 2) >= 0) {
                number = number * 10 + digitAt(i + 2);
                length = 2;
            }
            if (number >= 1 && number <= values.size()) {
                text += values.at(number - 1);
                i += length;
                continue;
            }
        }
        text += pattern.at(i);
    }
    return text;
}

} // namespace

QString PkgInfoText::versionBlock(const QString &appName, const AM::PkgInfo &pkg, const QString &desktopPath,
                                  const QString &exec, const QString &execPath)
{
    // The units as the window writes them elsewhere (KiB, MiB); a repository's record always
    // has a size, so 0 means that nothing said it (the installed version of a local package).
    const QString unknown = QCoreApplication::translate("PkgInfoText", "unknown");
    const QLocale locale;
    QStringList values{appName,
                       pkg.pkgName,
                       locale.formattedDataSize(pkg.installedSize * 1024),
                       !pkg.updatedTime.isEmpty() ? pkg.updatedTime
                       : pkg.changedAt > 0
                           ? locale.toString(QDateTime::fromSecsSinceEpoch(pkg.changedAt), QLocale::ShortFormat)
                           : unknown,
                       pkg.maintainer,
                       pkg.arch,
                       pkg.version,
                       pkg.downloadUrl,
                       pkg.pkgSize > 0 ? locale.formattedDataSize(pkg.pkgSize) : unknown,
                       pkg.homepage,
                       desktopPath,
                       exec,
                       execPath,
                       pkg.depends,
                       DescriptionText::readable(pkg.description)};
    // Shown, not kept: a field of megabytes would hold the GUI thread in its layout. The last
    // two (dependencies, description) may span lines; the rest are one line each.
    for (int i = 0; i < values.size(); ++i)
        values[i] = i < values.size() - 2 ? DisplayText::line(values.at(i), DisplayText::fieldLimit)
                                          : DisplayText::text(values.at(i));
    return fillTemplate(blockTemplate(), values);
}

QString PkgInfoText::appInfo(const AM::AppInfo &info, const QString &reasons)
{
    QString text = localHeader();
    if (!reasons.isEmpty())
        text += reasons + QLatin1Char('\n');
    if (info.isInstalled) {
        text += versionBlock(info.desktopInfo.name, info.installedPkgInfo, info.desktopInfo.desktopPath,
                             info.desktopInfo.exec, info.desktopInfo.execPath);
    } else {
        text += notInstalled();
    }
    text += repositoryHeader();
    // Newest first, as the download dialog offers them: the lists' order puts an older
    // security version before a newer point release.
    for (const AM::PkgInfo &pkg : DebianVersion::newestFirst(info.pkgInfoList))
        text += versionBlock(QString(), pkg, QString(), QString(), QString());
    return text;
}
