// SPDX-License-Identifier: GPL-3.0-or-later
// Prints what the history costs on a long log: reading APT's history log of that many runs
// (a third of them in a gzip rotation) with dpkg's log beside it, the memory the runs hold,
// filling the history view and searching it; and sorting that many records by install date.
//
//   bench_history [runs]      (200000 by default, some 50 MB of log)
#include "benchfigures.h"
#include "gui/dialogs/historydialog.h"
#include "history/historyreader.h"
#include "io/systempaths.h"
#include "records/installdateorder.h"
#include "worker/appmanagermodel.h"

#include <DApplication>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <cstdio>
#include <unistd.h>

namespace {

// Runs first to last of a busy machine: installs with a dependency, upgrades, removals.
QByteArray historyLog(int first, int count)
{
    QByteArray log;
    // Numbers go on from first, so calls with adjoining ranges make one continuous history.
    for (int i = first; i < first + count; ++i) {
        // Runs are ten minutes apart, starting at 2020-09-13 12:26:40 UTC and written in local
        // time. The cast comes before the multiplication, which would overflow an int from about
        // 3.6 million runs on. The two spaces between date and time are APT's own format.
        const QByteArray when = QDateTime::fromSecsSinceEpoch(qint64(1600000000) + qint64(i) * 600)
                                    .toString(QStringLiteral("yyyy-MM-dd  HH:mm:ss"))
                                    .toLatin1();
        const QByteArray n = QByteArray::number(i);
        log += "\nStart-Date: " + when + "\nCommandline: apt-get install pkg" + n + "\nRequested-By: alice (1000)\n";
        // An even mix of the three kinds. Installs and upgrades name two packages each, so the
        // reader also has to split lists at commas outside the parentheses.
        switch (i % 3) {
        case 0:
            log += "Install: pkg" + n + ":amd64 (1.0-" + n + "), libpkg" + n + ":amd64 (1.0-" + n + ", automatic)\n";
            break;
        case 1:
            log += "Upgrade: pkg" + n + ":amd64 (1.0-1, 1.0-2), libc6:amd64 (2.36-9, 2.36-9+deb12u" + n + ")\n";
            break;
        default:
            log += "Remove: pkg" + n + ":amd64 (1.0-" + n + ")\n";
            break;
        }
        log += "End-Date: " + when + "\n";
    }
    return log;
}

bool write(const QString &path, const QByteArray &data)
{
    QFile file(path);
    // Fewer bytes taken than given counts as a failure.
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

} // namespace

int main(int argc, char **argv)
{
    // Falls back to offscreen only if neither a platform nor an X display is set, and before the
    // application object reads it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Dtk::Widget::DApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    const QStringList args = app.arguments();
    const bool smoke = args.contains(QStringLiteral("--smoke"));
    // Text that is no number becomes 0 and is raised to 3, the smallest count that leaves a run
    // for the rotation.
    const int runs = smoke ? 300 : qMax(3, args.value(1, QStringLiteral("200000")).toInt());

    QTemporaryDir root;
    const QString logDir = root.filePath(QStringLiteral("var/log"));
    if (!root.isValid() || !QDir().mkpath(logDir + QStringLiteral("/apt")))
        BenchFigures::fail("bench_history", "no temporary folder");
    // The oldest third goes into the rotation: of 200000 runs, 0 to 66665 there and 66666 to
    // 199999 in the current log.
    const int rotated = runs / 3;
    const QString rotation = logDir + QStringLiteral("/apt/history.log.1");
    // The order matters: gzip needs the finished file and replaces it with history.log.1.gz. The
    // chain stops at the first step that fails.
    if (!write(rotation, historyLog(0, rotated))
        || QProcess::execute(QStringLiteral("gzip"), {QStringLiteral("-f"), rotation}) != 0
        || !write(logDir + QStringLiteral("/apt/history.log"), historyLog(rotated, runs - rotated))
        || !write(logDir + QStringLiteral("/dpkg.log"), "2020-09-13 12:26:40 startup archives unpack\n"))
        BenchFigures::fail("bench_history", "the logs could not be written");
    // The rotation counts with its compressed size, so this is the size on disk and not of the
    // text parsed.
    const qint64 logBytes = QFileInfo(logDir + QStringLiteral("/apt/history.log")).size()
                            + QFileInfo(rotation + QStringLiteral(".gz")).size();

    const SystemPaths paths = SystemPaths::underRoot(root.path());
    const double before = BenchFigures::residentMb();
    QElapsedTimer timer;
    timer.start();
    PackageHistory history = HistoryReader::read(paths);
    const double readMs = BenchFigures::msSince(timer);
    // Taken while history is still alive, so the difference includes the runs it holds.
    const double heldMb = BenchFigures::residentMb() - before;
    // Each generated run must come back as one entry; a log read in part would give figures that
    // look too good.
    if (history.entries.size() != runs || !history.problems.isEmpty())
        BenchFigures::fail("bench_history", "the log was not read whole");

    AppManagerModel model(paths);
    HistoryDialog dialog(&model, nullptr);
    // The dialog is already built, so only the filling is timed.
    timer.restart();
    dialog.setHistory(history);
    const double fillMs = BenchFigures::msSince(timer);
    auto *search = dialog.findChild<QLineEdit *>(QStringLiteral("historySearch"));
    timer.restart();
    // setText() emits textChanged before it returns, so work done directly in its slots falls
    // within the time.
    search->setText(QStringLiteral("libpkg1"));
    const double searchMs = BenchFigures::msSince(timer);

    QList<AM::AppInfo> apps;
    for (int i = 0; i < runs; ++i) {
        AM::AppInfo app;
        app.pkgName = QStringLiteral("pkg%1").arg(i);
        app.isInstalled = i % 4 != 0;
        // Scatters the dates so that the input is not already in order: record 1 gets 7919, record
        // 12 gets 95028 and record 13 wraps to 2944. Values repeat after 100003 records, so the
        // default run has equal dates too. In an int the product would overflow beyond some 271000
        // records.
        app.installedPkgInfo.installedAt = (qint64(i) * 7919) % 100003;
        apps.append(app);
    }
    timer.restart();
    const AppRows sorted = InstallDateOrder::sorted(apps);
    const double sortMs = BenchFigures::msSince(timer);
    // Records that are not installed, one in four, must be in the result as well.
    if (sorted.size() != apps.size())
        BenchFigures::fail("bench_history", "the sort lost records");

    std::printf("history of %d runs, %.1f MB of log (a third gzip-compressed):\n", runs, double(logBytes) / 1e6);
    std::printf("  read          %8.1f ms, the runs held in %.1f MB\n", readMs, heldMb);
    std::printf("  view filled   %8.1f ms\n", fillMs);
    std::printf("  view searched %8.1f ms\n", searchMs);
    std::printf("install-date order of %d records: %.1f ms\n", runs, sortMs);
    return 0;
}
