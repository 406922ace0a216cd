// SPDX-License-Identifier: GPL-3.0-or-later
// Full reload on realistic data: this machine's bookworm main package list (decompressed
// into a scratch folder, with a source list naming its repository) and the machine's own
// status file, installed-file lists and desktop entries. Prints the reload's wall time,
// records per second and peak resident memory beside the time grep-dctrl takes to print
// the same ten fields of the same files. Not a test: run it by hand.
//   bench_reload [compressed list] [runs]

#include "appmanagerjob.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>

#include <algorithm>
#include <memory>

namespace {

QTextStream out(stdout);

void dropMessage(QtMsgType, const QMessageLogContext &, const QString &)
{
}

qint64 peakRssKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

bool run(const QString &program, const QStringList &args, const QString &outputFile, int timeoutMs)
{
    QProcess process;
    process.setStandardOutputFile(outputFile);
    process.start(program, args);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

struct Usage
{
    double user = 0;
    double system = 0;
    long faults = 0;

    static Usage now()
    {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return {usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6,
                usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6, usage.ru_minflt + usage.ru_majflt};
    }
    Usage operator-(const Usage &other) const
    {
        return {user - other.user, system - other.system, faults - other.faults};
    }
};

struct Times
{
    QList<double> seconds;
    double best() const { return *std::min_element(seconds.cbegin(), seconds.cend()); }
    double median() const
    {
        QList<double> sorted = seconds;
        std::sort(sorted.begin(), sorted.end());
        return sorted.at(sorted.size() / 2);
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QString compressed = args.value(1);
    if (compressed.isEmpty())
        compressed =
            QStringLiteral("/var/lib/apt/lists/deb.debian.org_debian_dists_bookworm_main_binary-amd64_Packages.lz4");
    const int runs = qMax(1, args.value(2, QStringLiteral("7")).toInt());
    const QString aptHelper = QStringLiteral("/usr/lib/apt/apt-helper");
    const QString grepDctrl = QStandardPaths::findExecutable(QStringLiteral("grep-dctrl"));

    if (!QFileInfo(aptHelper).isExecutable()) {
        out << "missing tool: " << aptHelper << " (package apt)\n";
        return 2;
    }
    if (!QFileInfo::exists(compressed)) {
        out << "missing package list: " << compressed << "\n";
        return 2;
    }

    // The lists are decompressed in a scratch folder; the status file, the installed-file
    // lists and the desktop entries are the machine's own.
    QTemporaryDir scratch;
    const QString listsDir = scratch.path() + QStringLiteral("/lists");
    QDir().mkpath(listsDir);
    QString listName = QFileInfo(compressed).fileName();
    listName = listName.left(listName.lastIndexOf(QLatin1String("_Packages")) + 9);
    const QString list = listsDir + QLatin1Char('/') + listName;
    if (!run(aptHelper, {QStringLiteral("cat-file"), compressed}, list, 120000)) {
        out << "apt-helper cat-file failed on " << compressed << "\n";
        return 2;
    }
    const QString sourcesList = scratch.path() + QStringLiteral("/sources.list");
    {
        QFile sources(sourcesList);
        sources.open(QIODevice::WriteOnly);
        sources.write("deb http://deb.debian.org/debian bookworm main\n");
    }

    SystemPaths paths = SystemPaths::system();
    paths.aptListsDir = listsDir;
    paths.aptSourcesList = sourcesList;
    paths.aptSourcesListDir = scratch.path() + QStringLiteral("/sources.list.d");

    out << "package list: " << list << " (" << QFileInfo(list).size() / 1000000.0 << " MB)\n"
        << "status file:  " << paths.dpkgStatusFile << " (" << QFileInfo(paths.dpkgStatusFile).size() / 1000000.0
        << " MB)\n";
    out.flush();

    if (grepDctrl.isEmpty())
        out << "missing tool: grep-dctrl (package dctrl-tools); no comparison\n";
    const QString fields = QStringLiteral(
        "Package,Installed-Size,Maintainer,Architecture,Version,Depends,Filename,Size,Description,Homepage");
    const QStringList grepArgs = {QStringLiteral("-s"), fields, QString(), list, paths.dpkgStatusFile};

    // Reload and grep-dctrl take turns, so that both see the same load of the machine.
    qInstallMessageHandler(dropMessage);
    AppManagerJob job(paths);
    Times reload;
    Times grep;
    qint64 records = 0;
    qint64 peakAfterFirst = 0;
    Usage firstUsage;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        const Usage before = Usage::now();
        timer.start();
        job.reloadAppInfos();
        reload.seconds.append(timer.nsecsElapsed() / 1e9);
        if (i == 0) {
            firstUsage = Usage::now() - before;
            peakAfterFirst = peakRssKiB();
            const QMap<QString, AM::AppInfo> map = job.getAppInfosMap();
            for (const AM::AppInfo &info : map)
                records += info.pkgInfoList.size() + (info.isInstalled ? 1 : 0);
            out << "applications: " << map.size() << ", records merged: " << records << "\n";
        }
        if (!grepDctrl.isEmpty()) {
            timer.start();
            if (!run(grepDctrl, grepArgs, QProcess::nullDevice(), 120000)) {
                out << "grep-dctrl failed\n";
                return 1;
            }
            grep.seconds.append(timer.nsecsElapsed() / 1e9);
        }
    }
    const qint64 peakAfterAll = peakRssKiB();

    // Where the time goes: the same steps one by one, on a map of the benchmark's own.
    Times lists;
    Times installed;
    Times freeing;
    qint64 fileLines = 0;
    job.reloadSourceUrlList();
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        auto map = std::make_unique<QMap<QString, AM::AppInfo>>();
        timer.start();
        job.loadSrvAppInfosFromFile(*map, list);
        lists.seconds.append(timer.nsecsElapsed() / 1e9);
        timer.start();
        job.loadInstalledAppInfosFromFile(*map, paths.dpkgStatusFile);
        installed.seconds.append(timer.nsecsElapsed() / 1e9);
        if (i == 0) {
            for (const AM::AppInfo &info : qAsConst(*map))
                fileLines += info.installedPkgInfo.installedFileList.size();
        }
        timer.start();
        map.reset();
        freeing.seconds.append(timer.nsecsElapsed() / 1e9);
    }
    qInstallMessageHandler(nullptr);

    out << "reload (" << runs << " runs): first " << reload.seconds.first() << " s, best " << reload.best()
        << " s, median " << reload.median() << " s, " << qRound64(records / reload.median()) << " records/s\n"
        << "first reload: user " << firstUsage.user << " s, system " << firstUsage.system << " s, " << firstUsage.faults
        << " page faults\n"
        << "peak RSS: " << peakAfterFirst / 1024.0 << " MiB after the first reload, " << peakAfterAll / 1024.0
        << " MiB after all " << runs << "\n";
    out << "  of which (medians): package list " << lists.median() << " s, status file with " << fileLines
        << " installed-file lines and the desktop entries " << installed.median()
        << " s; freeing the previous map, which every reload but the first does, " << freeing.median() << " s\n";
    if (!grep.seconds.isEmpty()) {
        out << "grep-dctrl -s <ten fields> (" << runs << " runs): best " << grep.best() << " s, median "
            << grep.median() << " s\n"
            << "reload / grep-dctrl (medians): " << reload.median() / grep.median() << "\n";
    }
    return 0;
}
