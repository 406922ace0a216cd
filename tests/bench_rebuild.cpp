// SPDX-License-Identifier: GPL-3.0-or-later
// Rebuilds installed packages through the model (the request the window sends, built on the
// worker thread) and with `fakeroot -u dpkg-repack`, runs of both taking turns; prints the
// median times of both and their totals, and compares their data entries (type, mode,
// owner, group, link target, size) entry by entry. Not a test: run it by hand.
//   bench_rebuild [--runs N] [package...]   (default: qtbase5-dev)
//   bench_rebuild --smoke                   (one run of base-files, which every Debian has)

#include "builder/packagebuilder.h"
#include "debentries.h"
#include "installedrecord.h"
#include "io/systempaths.h"
#include "worker/appmanagermodel.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

namespace {

// Each named package is looked up in the dpkg database, then built in turns by the model and by
// dpkg-repack, and the last .deb of each side is compared. main owns one model and one scratch
// folder for all packages; benchOne adds a folder per package for dpkg-repack. The paths handed to
// the model and to benchOne must be the same, because benchOne works out from them where the built
// file lies. Status 1 means a package could not be looked up or built, 2 that entries differ
// beyond hard links, and main returns the highest.
QTextStream out(stdout);

// The format has no newline, so a name installed for two architectures gives
// "1.0\tamd641.0\ti386": three fields, and the lookup is refused. An empty file list is refused as
// well.
bool installedInfo(const QString &name, AM::AppInfo &info)
{
    QProcess query;
    query.start(QStringLiteral("dpkg-query"),
                {QStringLiteral("-W"), QStringLiteral("-f=${Version}\\t${Architecture}"), name});
    // False also when dpkg-query cannot be started, not just after 60 seconds.
    if (!query.waitForFinished(60000) || query.exitCode() != 0)
        return false;
    const QStringList fields = QString::fromUtf8(query.readAllStandardOutput()).split(QLatin1Char('\t'));
    if (fields.size() != 2)
        return false;
    info = InstalledRecord::make(SystemPaths::system(), name, fields.at(0), fields.at(1));
    return !info.installedPkgInfo.installedFileList.isEmpty();
}

// Takes a copy, so sorting leaves the caller's run order alone. An even count gives the upper
// middle value: of 10 and 30 it is 30.
double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// Empty for no package and for several, which lets benchOne use it as a check that a run left
// exactly one.
QString onlyDeb(const QString &dir)
{
    const QStringList debs = QDir(dir).entryList({QStringLiteral("*.deb")}, QDir::Files);
    return debs.size() == 1 ? QDir(dir).filePath(debs.first()) : QString();
}

struct Timing
{
    // Stays empty until benchOne has finished its runs; main leaves such a package out of the
    // totals.
    QString name;
    double oursMs = 0;
    double theirsMs = 0;
};

// One build request through the model, waited for as the window waits: by its signal.
bool buildThroughModel(AppManagerModel &model, const AM::AppInfo &info, QString &reason)
{
    QEventLoop loop;
    bool built = false;
    // With the loop as context, the lambdas run in this thread, so they can write plain locals
    // without a lock. Both connections are made before the request so that no signal is missed.
    const QMetaObject::Connection reported =
        QObject::connect(&model, &AppManagerModel::buildPkgReported, &loop,
                         [&](QString, BuildReport report) { reason = report.reason; });
    const QMetaObject::Connection finished =
        QObject::connect(&model, &AppManagerModel::buildPkgTaskFinished, &loop, [&](bool successed) {
            built = successed;
            loop.quit();
        });
    model.requestBuildPkg(info);
    loop.exec();
    QObject::disconnect(reported);
    QObject::disconnect(finished);
    return built;
}

int benchOne(AppManagerModel &model, const SystemPaths &paths, const QString &name, int runs, Timing &timing)
{
    AM::AppInfo info;
    if (!installedInfo(name, info)) {
        out << name << ": not installed\n";
        return 1;
    }
    QTemporaryDir work;
    const QString theirsDir = work.filePath(QStringLiteral("theirs"));
    QDir().mkdir(theirsDir);

    QVector<double> oursMs;
    QVector<double> theirsMs;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        QString reason;
        if (!buildThroughModel(model, info, reason)) {
            out << name << ": the builder failed: " << reason << '\n';
            return 1;
        }
        oursMs << timer.elapsed();

        // Cleared before the timer restarts, so that a package found afterwards comes from this
        // run and the removal is not timed.
        for (const QString &old : QDir(theirsDir).entryList({QStringLiteral("*.deb")}))
            QFile::remove(QDir(theirsDir).filePath(old));
        QProcess repack;
        repack.setWorkingDirectory(theirsDir);
        repack.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        repack.setStandardOutputFile(QProcess::nullDevice());
        timer.restart();
        // With -u, fakeroot shows the files' real owners; without it they would all appear as
        // root:root and the owner comparison would mean nothing.
        repack.start(QStringLiteral("fakeroot"), {QStringLiteral("-u"), QStringLiteral("dpkg-repack"), name});
        repack.waitForFinished(-1);
        theirsMs << timer.elapsed();
        // The folder is checked too, since a program that never started leaves no useful exit
        // code.
        if (repack.exitCode() != 0 || onlyDeb(theirsDir).isEmpty()) {
            out << name << ": dpkg-repack failed\n";
            theirsMs.clear();
            break;
        }
    }

    timing = {name, median(oursMs), median(theirsMs)};
    const QString ours = PackageBuilder::outputFilePath(paths.pkgBuildDir, info);
    const QString theirs = onlyDeb(theirsDir);
    const auto ourEntries = DebEntries::list(ours);
    const auto theirEntries = theirs.isEmpty() ? QMap<QString, DebEntries::Entry>() : DebEntries::list(theirs);
    const QStringList diff = DebEntries::differences(ourEntries, theirEntries);
    // The second comparison leaves hard links out, so the drop in count is their number: 12
    // differences against 9 makes 3.
    const int hardLinks = diff.size() - DebEntries::differences(ourEntries, theirEntries, true).size();
    out << QStringLiteral("%1 %2 (%3 listed paths, %4 entries): builder %5 ms, fakeroot -u dpkg-repack %6 ms "
                          "(median of %7), ratio %8\n")
               .arg(name, info.installedPkgInfo.version)
               .arg(info.installedPkgInfo.installedFileList.size())
               .arg(ourEntries.size())
               .arg(median(oursMs))
               .arg(median(theirsMs))
               .arg(runs)
               .arg(median(oursMs) / std::max(1.0, median(theirsMs)), 0, 'f', 2);
    out << QStringLiteral("  data entries: %1 ours, %2 dpkg-repack's, %3 differ (%4 of them hard links that "
                          "dpkg-repack copies)\n")
               .arg(ourEntries.size())
               .arg(theirEntries.size())
               .arg(diff.size())
               .arg(hardLinks);
    for (const QString &line : diff.mid(0, 40))
        out << "    " << line << '\n';

    // The package as Debian ships it, when APT's cache still holds it.
    QString version = info.installedPkgInfo.version;
    // APT escapes an epoch's colon in its file names: 1:2.3-4 becomes 1%3a2.3-4.
    version.replace(QLatin1Char(':'), QStringLiteral("%3a"));
    // All three strings go in with one arg call. Chained calls would take the "%3" of an escaped
    // epoch for the architecture's marker.
    const QString original =
        QStringLiteral("/var/cache/apt/archives/%1_%2_%3.deb").arg(name, version, info.installedPkgInfo.arch);
    if (QFileInfo::exists(original)) {
        const QStringList fromOriginal = DebEntries::differences(ourEntries, DebEntries::list(original));
        out << QStringLiteral("  against the original %1: %2 differ\n").arg(original).arg(fromOriginal.size());
        for (const QString &line : fromOriginal.mid(0, 40))
            out << "    " << line << '\n';
    }
    out.flush();
    // The comparison with the cached original has no say in the status.
    return diff.size() == hardLinks ? 0 : 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int runs = 3;
    if (!args.isEmpty() && args.first() == QLatin1String("--smoke")) {
        runs = 1;
        args = QStringList{QStringLiteral("base-files")};
    }
    if (args.size() >= 2 && args.first() == QLatin1String("--runs")) {
        // Text that is no number converts to 0 and so gives one run, as does "--runs 0".
        runs = std::max(1, args.at(1).toInt());
        args = args.mid(2);
    }
    if (args.isEmpty())
        args << QStringLiteral("qtbase5-dev");

    // Declared before the model, so the folder is removed only after the model is destroyed.
    QTemporaryDir work;
    SystemPaths paths = SystemPaths::system();
    paths.pkgBuildDir = work.filePath(QStringLiteral("ours"));
    paths.tempDir = work.path();
    AppManagerModel model(paths);
    {
        // the worker reads the catalogue first, as in the window
        QEventLoop loop;
        QObject::connect(&model, &AppManagerModel::loadAppInfosFinished, &loop, &QEventLoop::quit);
        loop.exec();
    }

    int status = 0;
    QVector<Timing> timings;
    for (const QString &name : qAsConst(args)) {
        Timing timing;
        // A failed package does not stop the others; the worst status is kept.
        status = std::max(status, benchOne(model, paths, name, runs, timing));
        if (!timing.name.isEmpty())
            timings << timing;
    }
    double ours = 0;
    double theirs = 0;
    QStringList slower;
    // Sums of medians let slow packages weigh more: 100 against 200 ms and 3000 against 2000 ms
    // give 3100 / 2200 = 1.41, not the mean ratio of 1.00.
    for (const Timing &t : qAsConst(timings)) {
        ours += t.oursMs;
        theirs += t.theirsMs;
        if (t.oursMs > t.theirsMs)
            slower << t.name;
    }
    out << QStringLiteral("total of %1 packages: builder %2 ms, fakeroot -u dpkg-repack %3 ms, ratio %4; slower "
                          "than dpkg-repack: %5\n")
               .arg(timings.size())
               .arg(ours)
               .arg(theirs)
               .arg(ours / std::max(1.0, theirs), 0, 'f', 2)
               .arg(slower.isEmpty() ? QStringLiteral("none") : slower.join(QLatin1Char(' ')));
    return status;
}
