// SPDX-License-Identifier: GPL-3.0-or-later
// The full reload on this machine's package database against grep-dctrl printing the same
// ten fields of the same files. Not a test: run it by hand.
//   bench_reload [--runs N] [--translations DIR]
//   bench_reload --smoke     (one run of the plain set, on the smallest of the lists)
// Three sets of files, each in a process of its own so that each gets its own peak memory:
// - "plain": this machine's package lists, decompressed into a scratch folder;
// - "translations": the same with Translation-en and Translation-zh_CN beside them, read
//   (DIR holds them as Debian's archive has them, e.g. fetched with
//   /usr/lib/apt/apt-helper download-file
//     http://deb.debian.org/debian/dists/bookworm/main/i18n/Translation-en.xz DIR/Translation-en.xz
//   and Translation-zh_CN.bz2 alike);
// - "lz4", "lz4+translations": the same as APT keeps them here, lz4-compressed (APT's own
//   copies of the lists, the translations compressed with lz4).
// Every set is read under LANG=zh_CN.UTF-8.
// The status file, the installed-file lists and the desktop entries are the machine's own.
// Each figure is the median of the runs; reload and grep-dctrl take turns.

#include "catalogue/installreasons.h"
#include "worker/appmanagerjob.h"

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

const QString aptHelper = QStringLiteral("/usr/lib/apt/apt-helper");
const QString fields =
    QStringLiteral("Package,Installed-Size,Maintainer,Architecture,Version,Depends,Filename,Size,Description,Homepage");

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

bool run(const QString &program, const QStringList &args, const QString &outputFile, int timeoutMs = 300000,
         const QString &inputFile = QString())
{
    QProcess process;
    process.setStandardOutputFile(outputFile);
    if (!inputFile.isEmpty())
        process.setStandardInputFile(inputFile);
    process.start(program, args);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// Why each installed package is there, part of every reload: its time on this machine's status
// file, against APT's own answer of what nothing needs (apt-get -s autoremove).
void measureInstallReasons(int runs)
{
    const SystemPaths paths = SystemPaths::system();
    QList<double> own;
    InstallReasons reasons;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        reasons = InstallReasons::read(paths.dpkgStatusFile, paths.aptExtendedStates,
                                       InstallReasons::AutoRemoveRules::fromAptConfig(), nullptr);
        own.append(timer.nsecsElapsed() / 1e6);
    }
    QList<double> apt;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (!run(QStringLiteral("apt-get"), {QStringLiteral("-s"), QStringLiteral("autoremove")},
                 QStringLiteral("/dev/null")))
            break;
        apt.append(timer.nsecsElapsed() / 1e6);
    }
    out << "install reasons median " << median(own) << " ms (" << reasons.autoRemovable().size() << " not needed, "
        << reasons.configFilesLeft().size() << " with configuration left); apt-get -s autoremove "
        << (apt.isEmpty() ? QStringLiteral("did not run") : QString::number(median(apt)) + QStringLiteral(" ms"))
        << "\n";
    out.flush();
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

// One set of files: the reload timed runs times against grep-dctrl over plainFiles.
int measure(const QString &set, const QString &root, int runs)
{
    SystemPaths paths = SystemPaths::system();
    paths.aptListsDir = root + QStringLiteral("/lists");
    paths.aptSourcesList = root + QStringLiteral("/sources.list");
    paths.aptSourcesListDir = root + QStringLiteral("/sources.list.d");
    QStringList plainFiles;
    for (const QString &name : QDir(root + QStringLiteral("/plain")).entryList(QDir::Files, QDir::Name))
        plainFiles.append(root + QStringLiteral("/plain/") + name);
    plainFiles.append(paths.dpkgStatusFile);
    const QString grepDctrl = QStandardPaths::findExecutable(QStringLiteral("grep-dctrl"));

    qInstallMessageHandler(dropMessage);
    AppManagerJob job(paths);
    QList<double> reload; // until the new map is handed over
    QList<double> slot;   // the whole slot, the freeing of the previous map included
    QList<double> grep;
    QElapsedTimer timer;
    QObject::connect(&job, &AppManagerJob::loadAppInfosFinished, [&] { reload.append(timer.nsecsElapsed() / 1e9); });
    Usage firstUsage;
    qint64 peakFirst = 0;
    int applications = 0;
    qint64 records = 0;
    int translated = 0;
    for (int i = 0; i < runs; ++i) {
        const Usage before = Usage::now();
        timer.start();
        job.reloadAppInfos();
        slot.append(timer.nsecsElapsed() / 1e9);
        if (i == 0) {
            firstUsage = Usage::now() - before;
            peakFirst = peakRssKiB();
            const QList<AM::AppInfo> list = job.getAppInfoList();
            applications = list.size();
            for (const AM::AppInfo &info : list) {
                records += info.pkgInfoList.size() + (info.isInstalled ? 1 : 0);
                for (const AM::PkgInfo &offered : info.pkgInfoList)
                    translated += offered.descriptionTranslated ? 1 : 0;
            }
        }
        if (!grepDctrl.isEmpty()) {
            timer.start();
            if (!run(grepDctrl, QStringList{QStringLiteral("-s"), fields, QString()} + plainFiles,
                     QProcess::nullDevice())) {
                out << "grep-dctrl failed\n";
                return 1;
            }
            grep.append(timer.nsecsElapsed() / 1e9);
        }
    }
    const qint64 peakAll = peakRssKiB();
    qInstallMessageHandler(nullptr);

    out << "[" << set << "] reload: until loadAppInfosFinished hands the new map over\n";
    out << "[" << set << "] applications " << applications << ", records " << records << ", descriptions from "
        << "Translation files " << translated << "\n"
        << "[" << set << "] reload median " << median(reload) << " s (runs:";
    for (double s : reload)
        out << " " << s;
    out << "), the whole slot " << median(slot) << " s; first: user " << firstUsage.user << " s, system "
        << firstUsage.system << " s, " << firstUsage.faults << " page faults\n"
        << "[" << set << "] peak RSS " << peakFirst / 1024.0 << " MiB after the first reload, " << peakAll / 1024.0
        << " MiB after all " << runs << "\n";
    if (!grep.isEmpty())
        out << "[" << set << "] grep-dctrl median " << median(grep)
            << " s over the same plain files; reload / grep-dctrl " << median(reload) / median(grep) << "\n";
    out.flush();

    // Where the time goes: the package lists and the status merge, one by one, on a map of
    // the benchmark's own, and the freeing of that map.
    QList<double> lists;
    QList<double> installed;
    QList<double> freeing;
    job.reloadSourceUrlList();
    const QStringList names = QDir(paths.aptListsDir).entryList(QDir::Files, QDir::Name);
    qInstallMessageHandler(dropMessage);
    for (int i = 0; i < runs; ++i) {
        auto map = std::make_unique<QMap<QString, AM::AppInfo>>();
        QElapsedTimer timer;
        timer.start();
        for (const QString &name : names) {
            if (name.contains(QLatin1String("_Packages")))
                job.loadSrvAppInfosFromFile(*map, paths.aptListsDir + QLatin1Char('/') + name);
        }
        lists.append(timer.nsecsElapsed() / 1e9);
        timer.start();
        job.loadInstalledAppInfosFromFile(*map, paths.dpkgStatusFile);
        installed.append(timer.nsecsElapsed() / 1e9);
        timer.start();
        map.reset();
        freeing.append(timer.nsecsElapsed() / 1e9);
    }
    qInstallMessageHandler(nullptr);
    out << "[" << set << "]   of which (medians, without translations): package lists " << median(lists)
        << " s, status file with file lists and desktop entries " << median(installed) << " s, freeing a map "
        << median(freeing) << " s\n";
    return 0;
}

bool writeText(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// Lays out one set's folder: lists/ as the reload reads it, plain/ as grep-dctrl reads it.
bool prepare(const QString &set, const QString &root, const QStringList &systemLists, const QString &translations)
{
    QDir().mkpath(root + QStringLiteral("/lists"));
    QDir().mkpath(root + QStringLiteral("/plain"));
    // The machine's own sources, so that each list is tied to its repository as on the system.
    if (!QFile::copy(QStringLiteral("/etc/apt/sources.list"), root + QStringLiteral("/sources.list")))
        writeText(root + QStringLiteral("/sources.list"), QByteArray());
    QDir().mkpath(root + QStringLiteral("/sources.list.d"));
    for (const QFileInfo &info : QDir(QStringLiteral("/etc/apt/sources.list.d")).entryInfoList(QDir::Files))
        QFile::copy(info.filePath(), root + QStringLiteral("/sources.list.d/") + info.fileName());

    const bool compressed = set.startsWith(QLatin1String("lz4"));
    QStringList files = systemLists;
    if (set.endsWith(QLatin1String("translations"))) {
        for (const QString &name : QDir(translations).entryList(QDir::Files))
            files.append(translations + QLatin1Char('/') + name);
    }
    for (const QString &source : files) {
        // Debian's archive names the Translation files without the list's prefix.
        QString name = QFileInfo(source).fileName();
        if (name.startsWith(QLatin1String("Translation-"))) {
            name = QStringLiteral("deb.debian.org_debian_dists_bookworm_main_i18n_") + name;
            name.replace(QLatin1String("zh_CN"), QLatin1String("zh%5fCN"));
        }
        const QString stem = name.left(name.lastIndexOf(QLatin1Char('.')) > name.lastIndexOf(QLatin1Char('_'))
                                           ? name.lastIndexOf(QLatin1Char('.'))
                                           : name.size());
        const QString plain = root + QStringLiteral("/plain/") + stem;
        if (!run(aptHelper, {QStringLiteral("cat-file"), source}, plain)) {
            out << "apt-helper cat-file failed on " << source << "\n";
            return false;
        }
        const QString listed = root + QStringLiteral("/lists/") + stem;
        if (compressed && source.endsWith(QLatin1String(".lz4"))) {
            // APT's own copy.
            if (!QFile::link(source, listed + QStringLiteral(".lz4")))
                return false;
        } else if (compressed) {
            if (!run(QStringLiteral("lz4"), {QStringLiteral("-q"), QStringLiteral("-c")},
                     root + QStringLiteral("/lists/") + stem + QStringLiteral(".lz4"), 300000, plain)) {
                out << "lz4 failed on " << plain << " (package lz4)\n";
                return false;
            }
        } else if (!QFile::link(plain, listed)) {
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int runs = 3;
    bool smoke = false;
    QString translations;
    QString childSet;
    QString childRoot;
    for (int i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--smoke"))
            smoke = true;
        else if (args.at(i) == QLatin1String("--runs") && i + 1 < args.size())
            runs = qMax(1, args.at(++i).toInt());
        else if (args.at(i) == QLatin1String("--translations") && i + 1 < args.size())
            translations = args.at(++i);
        else if (args.at(i) == QLatin1String("--measure") && i + 2 < args.size()) {
            childSet = args.at(++i);
            childRoot = args.at(++i);
        }
    }
    if (!childSet.isEmpty())
        return measure(childSet, childRoot, runs);

    if (!QFileInfo(aptHelper).isExecutable()) {
        out << "missing tool: " << aptHelper << " (package apt)\n";
        return 2;
    }
    QStringList systemLists;
    for (const QFileInfo &info : QDir(QStringLiteral("/var/lib/apt/lists")).entryInfoList(QDir::Files, QDir::Name)) {
        if (info.fileName().contains(QLatin1String("_Packages")))
            systemLists.append(info.filePath());
    }
    if (systemLists.isEmpty()) {
        out << "no package lists in /var/lib/apt/lists (apt-get update)\n";
        return 2;
    }
    if (QStandardPaths::findExecutable(QStringLiteral("grep-dctrl")).isEmpty())
        out << "missing tool: grep-dctrl (package dctrl-tools); no comparison\n";
    QStringList sets = {QStringLiteral("plain"), QStringLiteral("lz4")};
    if (smoke) {
        runs = 1;
        sets = QStringList{QStringLiteral("plain")};
        const auto smallest =
            std::min_element(systemLists.cbegin(), systemLists.cend(), [](const QString &a, const QString &b) {
                return QFileInfo(a).size() < QFileInfo(b).size();
            });
        systemLists = QStringList{*smallest};
    } else if (!translations.isEmpty() && QDir(translations).entryList(QDir::Files).size() > 0) {
        sets << QStringLiteral("translations") << QStringLiteral("lz4+translations");
    } else {
        out << "no --translations folder: the sets with Translation files are left out\n";
    }

    out << "package lists: " << systemLists.join(QStringLiteral(", ")) << "\n";
    out.flush();
    measureInstallReasons(runs);
    for (const QString &set : sets) {
        QTemporaryDir scratch;
        if (!prepare(set, scratch.path(), systemLists, translations))
            return 2;
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("LANGUAGE"));
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("zh_CN.UTF-8"));
        child.setProcessEnvironment(env);
        child.start(app.applicationFilePath(), {QStringLiteral("--runs"), QString::number(runs),
                                                QStringLiteral("--measure"), set, scratch.path()});
        if (!child.waitForFinished(-1) || child.exitCode() != 0)
            return 1;
    }
    return 0;
}
