// SPDX-License-Identifier: GPL-3.0-or-later
// Downloads a large file from nginx on 127.0.0.1 through the job and with `curl -o`, in
// turns, with and without the SHA-256 check (the job's own; `sha256sum` after curl), and
// prints the throughput of each and the peak memory of the job's download.
// Usage: bench_download [size in MB, default 200] [rounds, default 3]
//        bench_download --smoke   (10 MB, one round: that it still works, not how fast)

#include "download/streamdigest.h"
#include "localnginx.h"
#include "worker/appmanagerjob.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

namespace {

// One stream for the whole program, so text still in its buffer keeps its order with what is
// printed later.
QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// Repeats one block of 1 MiB, so memory use does not grow with the size asked for.
bool writeSizedFile(const QString &path, qint64 megabytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(1 << 20, Qt::Uninitialized);
    quint32 seed = 7;
    for (char &c : block) {
        // Unsigned arithmetic wraps at 32 bits, which the generator relies on. The fixed seed
        // gives the same bytes in each run, and the top byte is used because the low bits of such
        // a generator repeat after short periods.
        seed = seed * 1664525u + 1013904223u;
        c = char(seed >> 24);
    }
    for (qint64 i = 0; i < megabytes; ++i) {
        block[0] = char(i); // no two megabytes alike
        if (file.write(block) != block.size())
            return false;
    }
    return true;
}

// A field of /proc/self/status in KiB.
qint64 statusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // field includes the colon: for "VmRSS:" a line "VmRSS:    5120 kB" is cut to "5120 kB",
        // and its first word gives 5120.
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Lets VmHWM start again from the current resident size.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // The buffered write goes out when the file closes at the end of the function. If the file
    // cannot be opened, VmHWM keeps the peak reached so far.
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// -1 stands for a figure that could not be had; runJob() also puts seconds back to -1 when the
// download fails.
struct JobRun
{
    double seconds = -1;
    qint64 peakKiB = -1;
    qint64 baseKiB = -1;
};

// Makes a fresh job for one download and runs the event loop here until fileDownloadFinished
// arrives, so the caller gets the figures as from a plain call.
JobRun runJob(const SystemPaths &paths, const QString &url, qint64 size, const QString &sha256 = QString())
{
    AppManagerJob job(paths);
    job.init();
    bool done = false;
    bool succeeded = false;
    // Connected before downloadFile(), so that even an immediate end is noticed; otherwise the
    // loop below would wait forever.
    QObject::connect(&job, &AppManagerJob::fileDownloadFinished, [&](const QString &, bool ok) {
        done = true;
        succeeded = ok;
    });
    // Without a digest the file is kept, as a user agreeing to it would.
    QObject::connect(&job, &AppManagerJob::fileDownloadUnverified, &job,
                     [&job](const QString &u) { job.decideUnverifiedDownload(u, true); });
    JobRun run;
    // Read just before the peak is reset, so that base and peak start from about the same resident
    // size.
    run.baseKiB = statusKiB("VmRSS:");
    resetPeak();
    QElapsedTimer clock;
    clock.start();
    AM::PkgInfo record;
    record.downloadUrl = url;
    record.pkgSize = size;
    record.digest = PackageDigest(PackageDigest::Kind::Sha256, sha256);
    job.downloadFile(record);
    // Sleeps until events come instead of spinning, which would take processor time from the
    // transfer being measured.
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    run.seconds = clock.nsecsElapsed() / 1e9;
    run.peakKiB = statusKiB("VmHWM:");
    if (!succeeded)
        run.seconds = -1;
    return run;
}

// checker: then runs it on the file.
double runCurl(const QString &curl, const QString &url, const QString &target, const QString &checker = QString())
{
    // Started before the process, so the time includes the start-up of curl and, if given, of the
    // checker.
    QElapsedTimer clock;
    clock.start();
    QProcess process;
    // With -f an HTTP error ends curl with a non-zero code; without it a saved error page would
    // count as a fast download.
    process.start(curl, {QStringLiteral("-s"), QStringLiteral("-f"), QStringLiteral("-o"), target, url});
    // Ten minutes at most; a timeout or a failing exit code gives -1 instead of a time.
    if (!process.waitForFinished(600000) || process.exitCode() != 0)
        return -1;
    if (!checker.isEmpty()) {
        // The same QProcess can start again because curl has ended. The clock runs on, so the
        // result covers download and check together.
        process.start(checker, {target});
        if (!process.waitForFinished(600000) || process.exitCode() != 0)
            return -1;
    }
    return clock.nsecsElapsed() / 1e9;
}

// Reads 1 MiB at a time, so a large file is not held in memory whole.
QString fileSha256(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    StreamDigest digest;
    while (!file.atEnd())
        digest.addData(file.read(1 << 20));
    return QString::fromLatin1(digest.hexResult());
}

// Sorts its own copy. Of three values it takes index 1, the middle one; of four it takes index 2,
// the upper of the middle two.
double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? -1 : values.at(values.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    // Must be set before the QGuiApplication is made, which picks its platform then; a value from
    // the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool smoke = args.value(1) == QLatin1String("--smoke");
    const qint64 megabytes = smoke ? 10 : args.size() > 1 ? args.at(1).toLongLong() : 200;
    const int rounds = smoke ? 1 : args.size() > 2 ? args.at(2).toInt() : 3;
    const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    // Text that is no number becomes 0 and is refused here too. From 10 MB up, the small file of a
    // tenth has at least 1 MB.
    if (LocalNginx::program().isEmpty() || curl.isEmpty() || megabytes < 10) {
        out() << "needs nginx and curl, and a size of at least 10 MB" << Qt::endl;
        return 1;
    }

    // Declared before nginx, so it is destroyed after it and the folder outlasts the server
    // object.
    QTemporaryDir dir;
    LocalNginx nginx(dir.path() + QStringLiteral("/nginx"));
    QDir().mkpath(nginx.rootPath());
    const qint64 smallMegabytes = megabytes / 10;
    if (!writeSizedFile(nginx.rootPath() + QStringLiteral("/big.bin"), megabytes)
        || !writeSizedFile(nginx.rootPath() + QStringLiteral("/small.bin"), smallMegabytes)) {
        out() << "cannot write the served files" << Qt::endl;
        return 1;
    }
    if (!nginx.start(QString())) {
        out() << "nginx: " << nginx.errorText() << Qt::endl;
        return 1;
    }
    SystemPaths paths = SystemPaths::underRoot(dir.path() + QStringLiteral("/root"));
    const QString bigUrl = nginx.url(QStringLiteral("/big.bin"));
    const QString curlTarget = dir.path() + QStringLiteral("/curl.bin");
    const QString jobTarget = paths.downloadDir + QStringLiteral("/big.bin");

    runCurl(curl, bigUrl, curlTarget); // warms the page cache
    // Taken from the served file itself and outside any timing, so the job's check compares
    // against the source.
    const QString bigSha256 = fileSha256(nginx.rootPath() + QStringLiteral("/big.bin"));
    const QString sha256sum = QStandardPaths::findExecutable(QStringLiteral("sha256sum"));
    if (sha256sum.isEmpty()) {
        out() << "needs sha256sum" << Qt::endl;
        return 1;
    }
    // The same unit as writeSizedFile(): 200 gives 209715200 bytes.
    const qint64 bigSize = megabytes << 20;
    QVector<double> curlTimes, curlCheckedTimes, jobTimes, verifiedTimes;
    qint64 bigPeak = 0, bigBase = 0;
    // Each round goes through all four ways, so a slow spell of the machine does not fall on just
    // one of them.
    for (int i = 0; i < rounds; ++i) {
        QFile::remove(curlTarget);
        curlTimes << runCurl(curl, bigUrl, curlTarget);
        QFile::remove(curlTarget);
        curlCheckedTimes << runCurl(curl, bigUrl, curlTarget, sha256sum);
        QFile::remove(curlTarget);
        // Removed before each job run, so that the size check below cannot pass on a file left
        // from an earlier one.
        QFile::remove(jobTarget);
        const JobRun run = runJob(paths, bigUrl, bigSize);
        jobTimes << run.seconds;
        // The highest peak of all rounds, checked and unchecked; the base is that of the last
        // unchecked run.
        bigPeak = std::max(bigPeak, run.peakKiB);
        bigBase = run.baseKiB;
        if (QFileInfo(jobTarget).size() != bigSize) {
            out() << "the job's file has the wrong size" << Qt::endl;
            return 1;
        }
        QFile::remove(jobTarget);
        const JobRun verified = runJob(paths, bigUrl, bigSize, bigSha256);
        verifiedTimes << verified.seconds;
        bigPeak = std::max(bigPeak, verified.peakKiB);
        // Stops here, as a -1 among the times would spoil the median.
        if (verified.seconds < 0) {
            out() << "the job's verified download failed" << Qt::endl;
            return 1;
        }
    }
    // A tenth of the size: if the job streams to disk, its peak should be close to that of the big
    // file.
    const JobRun small = runJob(paths, nginx.url(QStringLiteral("/small.bin")), smallMegabytes << 20);

    // The median is a double, so the division is too: 200 MB in 0.5 s give 400 MB/s.
    const double curlRate = megabytes / median(curlTimes);
    const double jobRate = megabytes / median(jobTimes);
    const double verifiedRate = megabytes / median(verifiedTimes);
    const double curlCheckedRate = megabytes / median(curlCheckedTimes);
    out() << "download of " << megabytes << " MB from nginx on 127.0.0.1, median of " << rounds << " rounds\n";
    out() << QStringLiteral("  curl -o                   %1 MB/s\n").arg(curlRate, 0, 'f', 1);
    out() << QStringLiteral("  job, no digest            %1 MB/s  = %2% of curl -o\n")
                 .arg(jobRate, 0, 'f', 1)
                 .arg(100 * jobRate / curlRate, 0, 'f', 0);
    out() << QStringLiteral("  curl -o, then sha256sum   %1 MB/s\n").arg(curlCheckedRate, 0, 'f', 1);
    out() << QStringLiteral("  job, SHA256 checked       %1 MB/s  = %2% of curl -o, %3% of curl -o with sha256sum\n")
                 .arg(verifiedRate, 0, 'f', 1)
                 .arg(100 * verifiedRate / curlRate, 0, 'f', 0)
                 .arg(100 * verifiedRate / curlCheckedRate, 0, 'f', 0);
    out() << QStringLiteral("  peak resident memory during the job's download: %1 MB file: %2 MiB "
                            "(%3 MiB before); %4 MB file: %5 MiB (%6 MiB before)\n")
                 .arg(megabytes)
                 .arg(bigPeak / 1024.0, 0, 'f', 1)
                 .arg(bigBase / 1024.0, 0, 'f', 1)
                 .arg(smallMegabytes)
                 .arg(small.peakKiB / 1024.0, 0, 'f', 1)
                 .arg(small.baseKiB / 1024.0, 0, 'f', 1);
    out().flush();
    return 0;
}
