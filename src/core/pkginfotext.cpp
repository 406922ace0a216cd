// SPDX-License-Identifier: GPL-3.0-or-later
#include "pkginfotext.h"

namespace {

const char localHeader[] = "本地安装信息\n-----------------------------\n";
const char repositoryHeader[] = "仓库安装包信息\n-----------------------------\n";
const char notInstalled[] = "(未安装)\n\n";
// The numbers are positions in the value list of versionBlock(), so adding or moving a field means
// changing both.
const char blockTemplate[] = "应用名：%1\n包名：%2\n安装后占用：%3KB\n更新时间：%4\n维护者：%5\n架构：%6\n"
                             "版本：%7\n下载地址：%8\n安装包大小：%9B\n主页：%10\n桌面文件：%11\n"
                             "执行命令：%12\n执行路径：%13\n依赖：%14\n描述：%15\n\n";

// Fills %1..%99 in one pass over the template. Chained QString::arg() calls would also
// rescan the values already put in, so a stored value holding "%7" (a percent-encoded
// homepage such as ".../%7Exyzzy/") would take the next value in place of its text.
QString fillTemplate(const QString &pattern, const QStringList &values)
{
    // Gives -1 for a non-digit and for a position past the end, so the loop can look two
    // characters ahead without a bounds check.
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
            // A second digit always belongs to the number: "%10" is the tenth value, not the first
            // followed by "0".
            if (digitAt(i + 2) >= 0) {
                number = number * 10 + digitAt(i + 2);
                length = 2;
            }
            // A number without a value, such as "%0", is no place marker and its text is copied as
            // it stands.
            if (number >= 1 && number <= values.size()) {
                text += values.at(number - 1);
                // Skips the digits, and the loop's own step passes the percent sign. The inserted
                // value is not scanned again.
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
    static const QString pattern = QString::fromUtf8(blockTemplate);
    return fillTemplate(pattern, {appName, pkg.pkgName, QString::number(pkg.installedSize), pkg.updatedTime,
                                  pkg.maintainer, pkg.arch, pkg.version, pkg.downloadUrl, QString::number(pkg.pkgSize),
                                  pkg.homepage, desktopPath, exec, execPath, pkg.depends, pkg.description});
}

// The installed version comes first, or a note that there is none, followed by one block for each
// repository entry in list order.
QString PkgInfoText::appInfo(const AM::AppInfo &info)
{
    QString text = QString::fromUtf8(localHeader);
    if (info.isInstalled) {
        text += versionBlock(info.desktopInfo.name, info.installedPkgInfo, info.desktopInfo.desktopPath,
                             info.desktopInfo.exec, info.desktopInfo.execPath);
    } else {
        text += QString::fromUtf8(notInstalled);
    }
    text += QString::fromUtf8(repositoryHeader);
    // Name, desktop file and commands are known only for the installed application, so these
    // labels stay empty in repository blocks.
    for (const AM::PkgInfo &pkg : info.pkgInfoList)
        text += versionBlock(QString(), pkg, QString(), QString(), QString());
    return text;
}
