// SPDX-License-Identifier: GPL-3.0-or-later
// Prints how long the window's work takes on realistic data: this machine's Debian package
// list (about 63,000 packages) and its dpkg database, in a system-root-like tree.
//
//   bench_view [work folder]     (default: a temporary folder, removed afterwards)
//
// Figures: one search, the item model of "全部应用", the GUI thread's longest stall while
// a reload runs (gaps between the events of a 5 ms timer) and while its result is taken
// over, and choosing "全部应用" until the list is painted. BENCH_GAPS=1 lists the gaps.
#include "gui/appmanagerwidget.h"
#include "worker/appmanagerjob.h"
#include "worker/appmanagermodel.h"

#include <DApplication>
#include <DListView>

DWIDGET_USE_NAMESPACE

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace {

const char listName[] = "deb.debian.org_debian_dists_bookworm_main_binary-amd64_Packages";

void fail(const QString &message)
{
    std::fprintf(stderr, "bench_view: %s\n", qPrintable(message));
    std::exit(1);
}

// The machine's own bookworm list, decompressed, with a source list that names its
// repository; the dpkg status file copied; installed-file lists and desktop entries linked.
void makeRoot(const QString &root)
{
    for (const char *dir : {"/etc/apt/sources.list.d", "/var/lib/apt/lists", "/var/lib/dpkg", "/usr/share"})
        QDir().mkpath(root + QLatin1String(dir));
    QFile sources(root + QStringLiteral("/etc/apt/sources.list"));
    if (!sources.open(QIODevice::WriteOnly) || sources.write("deb http://deb.debian.org/debian bookworm main\n") < 0)
        fail(QStringLiteral("cannot write %1").arg(sources.fileName()));
    sources.close();

    const QString helper = QStringLiteral("/usr/lib/apt/apt-helper");
    const QString compressed = QStringLiteral("/var/lib/apt/lists/%1.lz4").arg(QLatin1String(listName));
    if (!QFile::exists(helper) || !QFile::exists(compressed))
        fail(QStringLiteral("needs %1 and %2").arg(helper, compressed));
    QProcess unpack;
    unpack.setStandardOutputFile(root + QStringLiteral("/var/lib/apt/lists/") + QLatin1String(listName));
    unpack.start(helper, {QStringLiteral("cat-file"), compressed});
    if (!unpack.waitForFinished(120000) || unpack.exitStatus() != QProcess::NormalExit || unpack.exitCode() != 0)
        fail(QStringLiteral("apt-helper cat-file failed"));

    QFile::remove(root + QStringLiteral("/var/lib/dpkg/status"));
    if (!QFile::copy(QStringLiteral("/var/lib/dpkg/status"), root + QStringLiteral("/var/lib/dpkg/status")))
        fail(QStringLiteral("cannot copy the dpkg status file"));
    QFile::link(QStringLiteral("/var/lib/dpkg/info"), root + QStringLiteral("/var/lib/dpkg/info"));
    QFile::link(QStringLiteral("/usr/share/applications"), root + QStringLiteral("/usr/share/applications"));
}

double msSince(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e6;
}

// Median of a few runs of f, in milliseconds.
template<typename F> double medianMs(int runs, F f)
{
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        f();
        times << msSince(timer);
    }
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

void print(const char *what, double ms, const char *target)
{
    std::printf("%-58s %9.1f ms   (target %s)\n", what, ms, target);
}

// The gaps between the events of a 5 ms timer of the GUI thread, each with the time at
// which it ended on the meter's clock.
class StallMeter : public QObject
{
public:
    explicit StallMeter(const QElapsedTimer &clock, QObject *parent)
        : QObject(parent)
        , m_clock(clock)
    {
        m_timer.setInterval(5);
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
    }
    void start()
    {
        m_gaps.clear();
        m_last = m_clock.nsecsElapsed();
        m_timer.start();
    }
    void stop()
    {
        tick();
        m_timer.stop();
    }
    // The longest gap that ended before the time given (ms on the clock), or of all.
    double longest(double endedBefore = 1e300) const
    {
        double longest = 0;
        for (const auto &gap : m_gaps) {
            if (gap.second <= endedBefore)
                longest = std::max(longest, gap.first);
        }
        return longest;
    }

    void printGaps(double over, double mark) const
    {
        for (const auto &gap : m_gaps) {
            if (gap.first > over)
                std::printf("    gap of %.1f ms ending %+.1f ms after the reload\n", gap.first, gap.second - mark);
        }
    }

private:
    void tick()
    {
        const qint64 now = m_clock.nsecsElapsed();
        m_gaps.append({(now - m_last) / 1e6, now / 1e6});
        m_last = now;
    }

    const QElapsedTimer &m_clock;
    QTimer m_timer;
    qint64 m_last = 0;
    QList<QPair<double, double>> m_gaps; // length, end
};

// Runs the event loop until done() holds.
template<typename F> void waitFor(F done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
}

// When the list view's viewport has finished its first paint with a model of the given size.
class PaintWatcher : public QObject
{
public:
    PaintWatcher(QAbstractItemView *view, const QElapsedTimer &clock)
        : m_view(view)
        , m_clock(clock)
    {
        view->viewport()->installEventFilter(this);
    }
    void expect(int rows)
    {
        m_rows = rows;
        paintedAt = 0;
    }
    qint64 paintedAt = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && m_rows >= 0 && m_view->model()->rowCount() == m_rows) {
            m_rows = -1;
            // Runs as soon as this paint event has been handled.
            QTimer::singleShot(0, this, [this] { paintedAt = m_clock.nsecsElapsed(); });
        }
        return false;
    }

private:
    QAbstractItemView *m_view;
    const QElapsedTimer &m_clock;
    int m_rows = -1;
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    DApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);

    QTemporaryDir temporary;
    const QString root = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    if (!QFile::exists(root + QStringLiteral("/var/lib/apt/lists/") + QLatin1String(listName)))
        makeRoot(root);
    const SystemPaths paths = SystemPaths::underRoot(root);

    // The worker's tasks, run here directly.
    AppManagerJob job(paths);
    QElapsedTimer reloadTimer;
    reloadTimer.start();
    job.reloadAppInfos();
    const double reloadMs = msSince(reloadTimer);
    const QList<AM::AppInfo> all = job.getAppInfosMap().values();
    const int installed =
        int(std::count_if(all.cbegin(), all.cend(), [](const AM::AppInfo &a) { return a.isInstalled; }));
    std::printf("%d applications, %d installed; one reload took %.0f ms\n\n", all.size(), installed, reloadMs);

    const QString query = QStringLiteral("gnome");
    const double searchMs = medianMs(5, [&] { job.startSearchTask(query); });
    std::printf("search \"%s\": %d hits\n", qPrintable(query), job.getSearchedAppInfoList().size());
    print("one search", searchMs, "< 30 ms");
    const double modelMs = medianMs(5, [&] { job.createListViewMode(all); });
    print("item model of \"全部应用\"", modelMs, "< 150 ms");

    // The window: the GUI thread while its worker reloads, and a category until painted.
    AppManagerWidget widget(paths, nullptr);
    widget.resize(1100, 700);
    widget.show();
    auto *counter = widget.findChild<QLabel *>(QStringLiteral("countLabel"));
    auto *listView = widget.findChild<DListView *>(QStringLiteral("listView"));
    auto *menu = widget.findChild<QMenu *>(QStringLiteral("categoryMenu"));
    waitFor([&] { return counter->text() == QStringLiteral("全部应用：共%1个").arg(all.size()); });

    QElapsedTimer clock;
    clock.start();
    StallMeter meter(clock, &app);
    std::atomic<qint64> reloadEndedAt{0};
    QObject::connect(
        widget.model()->job(), &AppManagerJob::loadAppInfosFinished, widget.model()->job(),
        [&] { reloadEndedAt = clock.nsecsElapsed(); }, Qt::DirectConnection);
    // From "已安装应用": the reload then replaces every record that the window holds.
    menu->actions().at(1)->trigger();
    waitFor([&] { return counter->text().startsWith(QStringLiteral("已安装应用")); });
    QSignalSpy shown(widget.model(), &AppManagerModel::createListViewModeFinished);
    meter.start();
    widget.findChild<QPushButton *>(QStringLiteral("reloadButton"))->click();
    waitFor([&] { return shown.count() == 1; });
    meter.stop();
    print("GUI thread's longest stall while a reload runs", meter.longest(reloadEndedAt / 1e6), "< 50 ms");
    print("  ... and while the finished reload is taken over", meter.longest(), "< 50 ms");
    if (qEnvironmentVariableIsSet("BENCH_GAPS"))
        meter.printGaps(8, reloadEndedAt / 1e6);

    PaintWatcher watcher(listView, clock);
    QList<double> paintTimes;
    for (int run = 0; run < 5; ++run) {
        menu->actions().at(1)->trigger(); // "已安装应用", so that the next pick builds a fresh list
        waitFor([&] { return counter->text().startsWith(QStringLiteral("已安装应用")); });
        QCoreApplication::processEvents();
        watcher.expect(all.size());
        const qint64 chosenAt = clock.nsecsElapsed();
        menu->actions().at(0)->trigger();
        waitFor([&] { return watcher.paintedAt != 0; });
        paintTimes << (watcher.paintedAt - chosenAt) / 1e6;
    }
    std::sort(paintTimes.begin(), paintTimes.end());
    print("choosing \"全部应用\" until the list is painted", paintTimes.at(2), "< 300 ms");
    return 0;
}
