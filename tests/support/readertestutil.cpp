// SPDX-License-Identifier: GPL-3.0-or-later
#include "readertestutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

namespace {

// Turns records into one-line text for comparing and printing, and reads fixture files. The two
// add() overloads append "name=value" and skip unset values; the describe() overloads for PkgInfo
// and DesktopInfo collect such parts, and the one for AppInfo nests their results in braces.
void add(QStringList &parts, const char *name, const QString &value)
{
    if (!value.isEmpty())
        parts.append(QStringLiteral("%1=%2").arg(QLatin1String(name), value));
}

// Zero counts as unset, so a size of 0 prints the same as no size at all.
void add(QStringList &parts, const char *name, qint64 value)
{
    if (value != 0)
        parts.append(QStringLiteral("%1=%2").arg(QLatin1String(name)).arg(value));
}

} // namespace

// The order of the calls fixes the order in the text, which expected strings rely on: name foo and
// version 1.0 alone give "pkgName=foo | version=1.0".
QString describe(const AM::PkgInfo &info)
{
    QStringList parts;
    add(parts, "pkgName", info.pkgName);
    add(parts, "installedSize", info.installedSize);
    add(parts, "updatedTime", info.updatedTime);
    add(parts, "maintainer", info.maintainer);
    add(parts, "arch", info.arch);
    add(parts, "version", info.version);
    add(parts, "downloadUrl", info.downloadUrl);
    add(parts, "pkgSize", info.pkgSize);
    add(parts, "homepage", info.homepage);
    add(parts, "depends", info.depends);
    add(parts, "description", info.description);
    // An empty list joins to an empty string, which add() then leaves out.
    add(parts, "installedFileList", info.installedFileList.toList().join(QLatin1Char(',')));
    // The label comes from the kind of digest, so two kinds with the same value still differ.
    if (!info.digest.isEmpty())
        parts.append(QStringLiteral("%1=%2").arg(PackageDigest::fieldName(info.digest.kind()).toLower(),
                                                 info.digest.toString()));
    return parts.join(QLatin1String(" | "));
}

QString describe(const AM::DesktopInfo &info)
{
    QStringList parts;
    add(parts, "name", info.name);
    add(parts, "otherName", info.otherName);
    add(parts, "desktopPath", info.desktopPath);
    add(parts, "execPath", info.execPath);
    add(parts, "exec", info.exec);
    add(parts, "iconName", info.iconName);
    // A flag without a value: the bare word appears when it is set.
    if (info.terminal)
        parts << QStringLiteral("terminal");
    return parts.join(QLatin1String(" | "));
}

QString describe(const AM::AppInfo &info)
{
    QStringList versions;
    for (const AM::PkgInfo &offered : info.pkgInfoList)
        versions.append(QLatin1Char('{') + describe(offered) + QLatin1Char('}'));
    // An unset record still shows its braces, as in "foo offered[] installed=no {} desktop {}".
    // Passing all the values in one arg() call keeps a percent sign in a description from being
    // taken for a placeholder.
    return QStringLiteral("%1 offered[%2] installed=%3 {%4} desktop {%5}")
        .arg(info.pkgName, versions.join(QLatin1Char(',')),
             info.isInstalled ? QStringLiteral("yes") : QStringLiteral("no"), describe(info.installedPkgInfo),
             describe(info.desktopInfo));
}

QString readText(const QString &path)
{
    QFile file(path);
    // Any failure to open ends here, not just a missing file.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(path));
    return QString::fromUtf8(file.readAll());
}
