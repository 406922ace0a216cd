// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QtGlobal>

// A log line begins with the signature of the function that writes it, as GCC spells it
// ("const QString&", "{anonymous}::"), whichever compiler built the program: people and
// tests read the lines the same from every build.
class LogSignature
{
public:
    // prettyFunction (a compiler's AM_SIGNATURE) in GCC's spelling. GCC's own is kept as it is.
    static QByteArray normalised(const char *prettyFunction);

    // Lines written for another function carry that one's signature.
    // The reload's steps, which the catalogue reader does for the job.
    static constexpr char reloadAppInfos[] = "void AppManagerJob::reloadAppInfos()";
    static constexpr char reloadSourceUrlList[] = "void AppManagerJob::reloadSourceUrlList()";
    static constexpr char readSourceUrlList[] = "QList<QString> AppManagerJob::readSourceUrlList(const QString&)";
    static constexpr char loadTranslations[] = "void AppManagerJob::loadTranslations(const QStringList&)";
    static constexpr char loadSrvAppInfosFromFile[] =
        "void AppManagerJob::loadSrvAppInfosFromFile(QMap<QString, AM::AppInfo>&, const QString&)";
    // The package list reader, whether it fills a list or merges record by record.
    static constexpr char getPkgInfoListFromFile[] =
        "bool AppManagerJob::getPkgInfoListFromFile(QList<AM::PkgInfo>&, const QString&)";
    // The installed-file list reader, spelt without the architecture it takes as well.
    static constexpr char getAppInstalledFileList[] =
        "QStringList AppManagerJob::getAppInstalledFileList(const QString&)";
    // The status file's merge.
    static constexpr char loadInstalledAppInfosFromFile[] =
        "void AppManagerJob::loadInstalledAppInfosFromFile(QMap<QString, AM::AppInfo>&, const QString&)";
    // The desktop entry reader, which reads for the job's desktop-entry getter.
    static constexpr char getAppDesktopInfo[] = "AM::DesktopInfo AppManagerJob::getAppDesktopInfo(const QString&)";
    // The download's size probe, which ends after the request that started it.
    static constexpr char downloadFile[] = "void AppManagerJob::downloadFile(const QString&)";
    // The package builder, whose lines belong to the job's build.
    static constexpr char buildPkg[] = "bool AppManagerJob::buildPkg(const AM::AppInfo&)";
};

// The signature of the enclosing function, for the start of a log line. Worked out once
// per place it is written.
#define AM_SIGNATURE                                                                                                   \
    ([](const char *prettyFunction) {                                                                                  \
        static const QByteArray text = LogSignature::normalised(prettyFunction);                                       \
        return text.constData();                                                                                       \
    }(Q_FUNC_INFO))
