// SPDX-License-Identifier: GPL-3.0-or-later
// Rebuilds installed packages with the package builder and with `fakeroot -u dpkg-repack`,
// prints the times of both and compares their data entries (type, mode, owner, group, link
// target) entry by entry. Not a test: run it by hand.
//   bench_rebuild [--runs N] [package...]   (default: qtbase5-dev)

#include "debentries.h"
#include "dpkginfofiles.h"
#include "packagebuilder.h"
#include "systempaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

namespace {

QTextStream out(stdout);

bool installedInfo(const QString &name, AM::AppInfo &info)
{
    QProcess query;
    query.start(QStringLiteral("dpkg-query"),
                {QStringLiteral("-W"), QStringLiteral("-f=${Version}\\t${Architecture}"), name});
    if (!query.waitForFinished(60000) || query.exitCode() != 0)
        return false;
    const QStringList fields = QString::fromUtf8(query.readAllStandardOutput()).split(QLatin1Char('\t'));
    if (fields.size() != 2)
        return false;
    info.pkgName = name;
    info.isInstalled = true;
    info.installedPkgInfo.pkgName = name;
    info.installedPkgInfo.version = fields.at(0);
    info.installedPkgInfo.arch = fields.at(1);
    QFile list(DpkgInfoFiles::path(SystemPaths::system(), name, info.installedPkgInfo.arch, QStringLiteral("list")));
    if (!list.open(QIODevice::ReadOnly))
        return false;
    info.installedPkgInfo.installedFileList = QString::fromUtf8(list.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return true;
}

double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

QString onlyDeb(const QString &dir)
{
    const QStringList debs = QDir(dir).entryList({QStringLiteral("*.deb")}, QDir::Files);
    return debs.size() == 1 ? QDir(dir).filePath(debs.first()) : QString();
}

int benchOne(const QString &name, int runs)
{
    AM::AppInfo info;
    if (!installedInfo(name, info)) {
        out << name << ": not installed\n";
        return 1;
    }
    QTemporaryDir work;
    SystemPaths paths = SystemPaths::system();
    paths.pkgBuildDir = work.filePath(QStringLiteral("ours"));
    paths.tempDir = work.path();
    const QString theirsDir = work.filePath(QStringLiteral("theirs"));
    QDir().mkdir(theirsDir);

    QVector<double> oursMs;
    QVector<double> theirsMs;
    PackageBuilder builder(paths);
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        if (!builder.build(info)) {
            out << name << ": the builder failed\n";
            return 1;
        }
        oursMs << timer.elapsed();

        for (const QString &old : QDir(theirsDir).entryList({QStringLiteral("*.deb")}))
            QFile::remove(QDir(theirsDir).filePath(old));
        QProcess repack;
        repack.setWorkingDirectory(theirsDir);
        repack.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        repack.setStandardOutputFile(QProcess::nullDevice());
        timer.restart();
        repack.start(QStringLiteral("fakeroot"), {QStringLiteral("-u"), QStringLiteral("dpkg-repack"), name});
        repack.waitForFinished(-1);
        theirsMs << timer.elapsed();
        if (repack.exitCode() != 0 || onlyDeb(theirsDir).isEmpty()) {
            out << name << ": dpkg-repack failed\n";
            return 1;
        }
    }

    const QString ours = PackageBuilder::outputFilePath(paths.pkgBuildDir, info);
    const QString theirs = onlyDeb(theirsDir);
    const auto ourEntries = DebEntries::list(ours);
    const auto theirEntries = DebEntries::list(theirs);
    const QStringList diff = DebEntries::differences(ourEntries, theirEntries);
    out << QStringLiteral("%1 %2 (%3 listed paths, %4 entries): builder %5 ms, fakeroot -u dpkg-repack %6 ms "
                          "(median of %7), ratio %8\n")
               .arg(name, info.installedPkgInfo.version)
               .arg(info.installedPkgInfo.installedFileList.size())
               .arg(ourEntries.size())
               .arg(median(oursMs))
               .arg(median(theirsMs))
               .arg(runs)
               .arg(median(oursMs) / std::max(1.0, median(theirsMs)), 0, 'f', 2);
    out << QStringLiteral("  data entries: %1 ours, %2 dpkg-repack's, %3 differ\n")
               .arg(ourEntries.size())
               .arg(theirEntries.size())
               .arg(diff.size());
    for (const QString &line : diff.mid(0, 40))
        out << "    " << line << '\n';
    out.flush();
    return diff.isEmpty() ? 0 : 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int runs = 3;
    if (args.size() >= 2 && args.first() == QLatin1String("--runs")) {
        runs = std::max(1, args.at(1).toInt());
        args = args.mid(2);
    }
    if (args.isEmpty())
        args << QStringLiteral("qtbase5-dev");
    int status = 0;
    for (const QString &name : qAsConst(args))
        status = std::max(status, benchOne(name, runs));
    return status;
}
