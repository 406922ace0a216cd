// SPDX-License-Identifier: GPL-3.0-or-later
// Rebuilds installed packages with the package builder and with `fakeroot -u dpkg-repack`,
// prints the times of both and compares their data entries (type, mode, owner, group, link
// target) entry by entry. Not a test: run it by hand.
//   bench_rebuild [--runs N] [package...]   (default: qtbase5-dev)

#include "debentries.h"
#include "installedrecord.h"
#include "packagebuilder.h"
#include "systempaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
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
    info = InstalledRecord::make(SystemPaths::system(), name, fields.at(0), fields.at(1));
    return !info.installedPkgInfo.installedFileList.isEmpty();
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
            theirsMs.clear();
            break;
        }
    }

    const QString ours = PackageBuilder::outputFilePath(paths.pkgBuildDir, info);
    const QString theirs = onlyDeb(theirsDir);
    const auto ourEntries = DebEntries::list(ours);
    const auto theirEntries = theirs.isEmpty() ? QMap<QString, DebEntries::Entry>() : DebEntries::list(theirs);
    const QStringList diff = DebEntries::differences(ourEntries, theirEntries);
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
    version.replace(QLatin1Char(':'), QStringLiteral("%3a"));
    const QString original =
        QStringLiteral("/var/cache/apt/archives/%1_%2_%3.deb").arg(name, version, info.installedPkgInfo.arch);
    if (QFileInfo::exists(original)) {
        const QStringList fromOriginal = DebEntries::differences(ourEntries, DebEntries::list(original));
        out << QStringLiteral("  against the original %1: %2 differ\n").arg(original).arg(fromOriginal.size());
        for (const QString &line : fromOriginal.mid(0, 40))
            out << "    " << line << '\n';
    }
    out.flush();
    return diff.size() == hardLinks ? 0 : 2;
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
