// SPDX-License-Identifier: GPL-3.0-or-later
// Prints how long the window's work takes on realistic data: this machine's Debian package
// list (about 63,000 packages) and its dpkg database, in a system-root-like tree.
//
//   bench_view [--smoke] [work folder]     (default: a temporary folder, removed afterwards)
// --smoke: the first few hundred packages of the list and one run of each figure, to show
// that it still works, not how fast.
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

#include <QAction>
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
// packages: how many of the list's packages are kept, or all of them (0).
void makeRoot(const QString &root, int packages)
{
    for (const char *dir : {"/etc/apt/sources.list.d", "/var/lib/apt/lists", "/var/lib/dpkg", "/usr/share"})
        QDir().mkpath(root + QLatin1String(dir));
    QFile sources(root + QStringLiteral("/etc/apt/sources.list"));
    if (!sources.open(QIODevice::WriteOnly) || sources.write("deb http://deb.debian.org/debian bookworm main\n") < 0)
        fail(QStringLiteral("cannot write %1").arg(sources.fileName()));
    sources.close();

    // APT keeps the list plain, or compressed where apt.conf says so (lz4 here).
    const QString target = root + QStringLiteral("/var/lib/apt/lists/") + QLatin1String(listName);
    const QString plain = QStringLiteral("/var/lib/apt/lists/") + QLatin1String(listName);
    const QString helper = QStringLiteral("/usr/lib/apt/apt-helper");
    const QString compressed = plain + QStringLiteral(".lz4");
    if (QFile::exists(plain)) {
        if (!QFile::copy(plain, target))
            fail(QStringLiteral("cannot copy %1").arg(plain));
    } else {
        if (!QFile::exists(helper) || !QFile::exists(compressed))
            fail(QStringLiteral("needs %1, or %2 and %3").arg(plain, helper, compressed));
        QProcess unpack;
        unpack.setStandardOutputFile(target);
        unpack.start(helper, {QStringLiteral("cat-file"), compressed});
        if (!unpack.waitForFinished(120000) || unpack.exitStatus() != QProcess::NormalExit || unpack.exitCode() != 0)
            fail(QStringLiteral("apt-helper cat-file failed"));
    }
    if (packages > 0) {
        QFile list(root + QStringLiteral("/var/lib/apt/lists/") + QLatin1String(listName));
        if (!list.open(QIODevice::ReadWrite))
            fail(QStringLiteral("cannot open %1").arg(list.fileName()));
        const QByteArray text = list.readAll();
        int end = 0;
        for (int i = 0; i < packages && end >= 0; ++i) {
            end = text.indexOf("\n\n", end);
            end = end < 0 ? -1 : end + 2;
        }
        if (end > 0 && !list.resize(end))
            fail(QStringLiteral("cannot shorten %1").arg(list.fileName()));
    }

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

// Runs the event loop until done() holds; a wait of minutes is a fault, named by what.
template<typename F> void waitFor(const char *what, F done)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > 300000)
            fail(QStringLiteral("no end in sight while waiting for %1").arg(QLatin1String(what)));
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
}

// The counter line as the window writes it, in whatever language it speaks.
QString counterText(const QAction *category, int count)
{
    return AppManagerWidget::tr("%1: %2 in total").arg(category->text()).arg(count);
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

    QStringList args = app.arguments().mid(1);
    const bool smoke = args.removeAll(QStringLiteral("--smoke")) > 0;
    const int runs = smoke ? 1 : 5;
    QTemporaryDir temporary;
    const QString root = args.isEmpty() ? temporary.path() : args.first();
    if (!QFile::exists(root + QStringLiteral("/var/lib/apt/lists/") + QLatin1String(listName)))
        makeRoot(root, smoke ? 300 : 0);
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
    const double searchMs = medianMs(runs, [&] { job.startSearchTask(query); });
    std::printf("search \"%s\": %d hits\n", qPrintable(query), job.getSearchedAppInfoList().size());
    print("one search", searchMs, "< 30 ms");
    const double modelMs = medianMs(runs, [&] { job.createListViewMode(all); });
    print("item model of \"全部应用\"", modelMs, "< 150 ms");

    // The window: the GUI thread while its worker reloads, and a category until painted.
    AppManagerWidget widget(paths, nullptr);
    widget.resize(1100, 700);
    widget.show();
    auto *counter = widget.findChild<QLabel *>(QStringLiteral("countLabel"));
    auto *listView = widget.findChild<DListView *>(QStringLiteral("listView"));
    auto *menu = widget.findChild<QMenu *>(QStringLiteral("categoryMenu"));
    const QAction *allApps = menu->actions().at(0);
    const QAction *installedApps = menu->actions().at(1);
    waitFor("the first list", [&] { return counter->text() == counterText(allApps, all.size()); });

    QElapsedTimer clock;
    clock.start();
    StallMeter meter(clock, &app);
    std::atomic<qint64> reloadEndedAt{0};
    QObject::connect(
        widget.model()->job(), &AppManagerJob::loadAppInfosFinished, widget.model()->job(),
        [&] { reloadEndedAt = clock.nsecsElapsed(); }, Qt::DirectConnection);
    // From "已安装应用": the reload then replaces every record that the window holds.
    menu->actions().at(1)->trigger();
    waitFor("the installed applications", [&] { return counter->text() == counterText(installedApps, installed); });
    QSignalSpy shown(widget.model(), &AppManagerModel::createListViewModeFinished);
    meter.start();
    widget.findChild<QPushButton *>(QStringLiteral("reloadButton"))->click();
    waitFor("the list after the reload", [&] { return shown.count() == 1; });
    meter.stop();
    print("GUI thread's longest stall while a reload runs", meter.longest(reloadEndedAt / 1e6), "< 50 ms");
    print("  ... and while the finished reload is taken over", meter.longest(), "< 50 ms");
    if (qEnvironmentVariableIsSet("BENCH_GAPS"))
        meter.printGaps(8, reloadEndedAt / 1e6);

    PaintWatcher watcher(listView, clock);
    QList<double> paintTimes;
    for (int run = 0; run < runs; ++run) {
        menu->actions().at(1)->trigger(); // "已安装应用", so that the next pick builds a fresh list
        waitFor("the installed applications", [&] { return counter->text() == counterText(installedApps, installed); });
        QCoreApplication::processEvents();
        watcher.expect(all.size());
        const qint64 chosenAt = clock.nsecsElapsed();
        menu->actions().at(0)->trigger();
        waitFor("the painted list", [&] { return watcher.paintedAt != 0; });
        paintTimes << (watcher.paintedAt - chosenAt) / 1e6;
    }
    std::sort(paintTimes.begin(), paintTimes.end());
    print("choosing \"全部应用\" until the list is painted", paintTimes.at(paintTimes.size() / 2), "< 300 ms");
    return 0;
}
