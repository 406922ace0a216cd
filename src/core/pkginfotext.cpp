// SPDX-License-Identifier: GPL-3.0-or-later
#include "pkginfotext.h"

namespace {

const char localHeader[] = "本地安装信息\n-----------------------------\n";
const char repositoryHeader[] = "仓库安装包信息\n-----------------------------\n";
const char notInstalled[] = "(未安装)\n\n";
const char blockTemplate[] = "应用名：%1\n包名：%2\n安装后占用：%3KB\n更新时间：%4\n维护者：%5\n架构：%6\n"
                             "版本：%7\n下载地址：%8\n安装包大小：%9B\n主页：%10\n桌面文件：%11\n"
                             "执行命令：%12\n执行路径：%13\n依赖：%14\n描述：%15\n\n";

} // namespace

QString PkgInfoText::versionBlock(const QString &appName, const AM::PkgInfo &pkg, const QString &desktopPath,
                                  const QString &exec, const QString &execPath)
{
    // One arg() per placeholder, lowest first: %10..%15 are two-digit placeholders.
    return QString::fromUtf8(blockTemplate)
        .arg(appName)
        .arg(pkg.pkgName)
        .arg(qlonglong(pkg.installedSize), 0, 10)
        .arg(pkg.updatedTime)
        .arg(pkg.maintainer)
        .arg(pkg.arch)
        .arg(pkg.version)
        .arg(pkg.downloadUrl)
        .arg(qlonglong(pkg.pkgSize), 0, 10)
        .arg(pkg.homepage)
        .arg(desktopPath)
        .arg(exec)
        .arg(execPath)
        .arg(pkg.depends)
        .arg(pkg.description);
}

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
    for (const AM::PkgInfo &pkg : info.pkgInfoList)
        text += versionBlock(QString(), pkg, QString(), QString(), QString());
    return text;
}
