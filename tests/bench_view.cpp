// SPDX-License-Identifier: GPL-3.0-or-later
// Prints how long the window's work takes on realistic data: this machine's Debian package
// list (about 63,000 packages) and its dpkg database, in a system-root-like tree.
//
//   bench_view [--smoke] [work folder]     (default: a temporary folder, removed afterwards)
// --smoke: the first few hundred packages of the list and one run of each figure, to show
// that it still works, not how fast.
//
// Figures: searches, the last key until the results are painted, a list view mode of
// "全部应用", the GUI thread's longest stall while a reload runs (gaps between the events of
// a 5 ms timer) and while its result is taken over, choosing "全部应用" until the list is painted, the window's memory
// after the first and the tenth reload, and the CPU time of the whole process for a reload that a change of the status
// file starts. BENCH_GAPS=1 lists the gaps.
#include "catalogue/searchindex.h"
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
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <sys/resource.h>
#include <utime.h>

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
    // With a time limit processEvents does not wait for events: it would spin, and count as
    // the window's CPU time. The timer wakes the wait instead.
    QTimer wake;
    wake.start(20);
    while (!done()) {
        if (waited.elapsed() > 300000)
            fail(QStringLiteral("no end in sight while waiting for %1").arg(QLatin1String(what)));
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

// Runs the event loop for ms milliseconds.
void idleFor(int ms)
{
    QElapsedTimer idle;
    idle.start();
    waitFor("time to pass", [&] { return idle.elapsed() >= ms; });
}

// The resident memory of this process, in MB.
double residentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return 0;
}

// User and system CPU time of every thread of this process so far, in seconds.
double cpuSeconds()
{
    struct rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval &t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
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

    // The worker's tasks, run here directly; its records are gone before the window comes, so
    // that the window's memory is its own.
    int allCount = 0;
    int installed = 0;
    QMap<QString, int> hits; // of each query searched
    {
        AppManagerJob job(paths);
        QElapsedTimer reloadTimer;
        reloadTimer.start();
        job.reloadAppInfos();
        const double reloadMs = msSince(reloadTimer);
        const QList<AM::AppInfo> all = job.getAppInfosMap().values();
        allCount = all.size();
        installed = int(std::count_if(all.cbegin(), all.cend(), [](const AM::AppInfo &a) { return a.isInstalled; }));
        // The records it replaces are freed on a thread of their own afterwards, not counted.
        const double bareCpuBefore = cpuSeconds();
        job.reloadAppInfos();
        const double bareCpu = cpuSeconds() - bareCpuBefore;
        std::printf("%d applications, %d installed; one reload took %.0f ms, the next %.2f s of CPU\n\n", allCount,
                    installed, reloadMs, bareCpu);

        QElapsedTimer indexTimer;
        indexTimer.start();
        const SearchIndex index(all);
        const double indexMs = msSince(indexTimer);
        std::printf("search index: %.1f MiB, made in %.0f ms (once per reload)\n", double(index.byteSize()) / 1048576,
                    indexMs);
        // A common word, a phrase, one letter (nearly everything hits), pinyin, Chinese text.
        for (const char *text : {"gnome", "walk notes", "a", "yinle", "编辑器"}) {
            const QString query = QString::fromUtf8(text);
            const double searchMs = medianMs(runs, [&] { job.startSearchTask(query); });
            hits[query] = job.getSearchedAppInfoList().size();
            std::printf("search \"%s\": %d hits\n", text, hits[query]);
            print("one search", searchMs, "< 30 ms");
        }
        const double modelMs = medianMs(runs, [&] { job.createListViewMode(all); });
        print("list view mode of \"全部应用\"", modelMs, "< 150 ms");
    }

    // The window: the GUI thread while its worker reloads, and a category until painted.
    AppManagerWidget widget(paths, nullptr);
    widget.resize(1100, 700);
    widget.show();
    auto *counter = widget.findChild<QLabel *>(QStringLiteral("countLabel"));
    auto *listView = widget.findChild<DListView *>(QStringLiteral("listView"));
    auto *menu = widget.findChild<QMenu *>(QStringLiteral("categoryMenu"));
    const QAction *allApps = menu->actions().at(0);
    const QAction *installedApps = menu->actions().at(1);
    waitFor("the first list", [&] { return counter->text() == counterText(allApps, allCount); });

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
        watcher.expect(allCount);
        const qint64 chosenAt = clock.nsecsElapsed();
        menu->actions().at(0)->trigger();
        waitFor("the painted list", [&] { return watcher.paintedAt != 0; });
        paintTimes << (watcher.paintedAt - chosenAt) / 1e6;
    }
    std::sort(paintTimes.begin(), paintTimes.end());
    print("choosing \"全部应用\" until the list is painted", paintTimes.at(paintTimes.size() / 2), "< 300 ms");

    // Typing: from the last key until the results are painted.
    auto *searchEdit = widget.findChild<QLineEdit *>(QStringLiteral("searchEdit"));
    for (const QString &query : {QStringLiteral("gnome"), QStringLiteral("a")}) {
        QList<double> typedTimes;
        for (int run = 0; run < runs; ++run) {
            QTest::keyClick(searchEdit, Qt::Key_Escape);
            waitFor("all applications", [&] { return counter->text() == counterText(allApps, allCount); });
            QCoreApplication::processEvents();
            QTest::keyClicks(searchEdit, query.left(query.size() - 1));
            watcher.expect(hits.value(query));
            const qint64 typedAt = clock.nsecsElapsed();
            QTest::keyClicks(searchEdit, query.right(1));
            waitFor("the painted results", [&] { return watcher.paintedAt != 0; });
            typedTimes << (watcher.paintedAt - typedAt) / 1e6;
        }
        std::sort(typedTimes.begin(), typedTimes.end());
        std::printf("typing \"%s\" (%d hits):\n", qPrintable(query), hits.value(query));
        print("  last key until the results are painted", typedTimes.at(typedTimes.size() / 2), "< 100 ms");
    }
    QTest::keyClick(searchEdit, Qt::Key_Escape);

    // Memory over reloads, from "全部应用" as after a start. Each reload is followed by a
    // second, while which the records it replaced are freed on threads of their own.
    menu->actions().at(0)->trigger();
    waitFor("all applications", [&] { return counter->text() == counterText(allApps, allCount); });
    auto reloadAndWait = [&] {
        QSignalSpy listed(widget.model(), &AppManagerModel::createListViewModeFinished);
        widget.findChild<QPushButton *>(QStringLiteral("reloadButton"))->click();
        waitFor("the list after the reload", [&] { return listed.count() >= 1; });
        idleFor(1000);
    };
    const int reloads = smoke ? 2 : 10;
    std::printf("\nwindow's memory: %.0f MB before these reloads\n", residentMb());
    reloadAndWait();
    const double afterFirst = residentMb();
    for (int i = 1; i < reloads; ++i)
        reloadAndWait();
    const double afterLast = residentMb();
    std::printf("window's memory after reloads 1 and %d: %.0f MB and %.0f MB (%+.1f %%, target within 10 %%)\n",
                reloads, afterFirst, afterLast, (afterLast - afterFirst) / afterFirst * 100);

    const int idleMs = smoke ? 200 : 3000;
    const double idleBefore = cpuSeconds();
    idleFor(idleMs);
    std::printf("CPU of the whole process in %d ms of nothing: %.2f s\n", idleMs, cpuSeconds() - idleBefore);

    // An automatic reload: the status file changes; from then until the list is shown again
    // and the replaced records are freed.
    QList<double> cpuTimes;
    const QByteArray status = QFile::encodeName(root + QStringLiteral("/var/lib/dpkg/status"));
    for (int run = 0; run < (smoke ? 1 : 3); ++run) {
        QSignalSpy listed(widget.model(), &AppManagerModel::createListViewModeFinished);
        QSignalSpy loaded(widget.model(), &AppManagerModel::loadAppInfosFinished);
        const double before = cpuSeconds();
        if (utime(status.constData(), nullptr) != 0)
            fail(QStringLiteral("cannot touch the status file"));
        waitFor("the list after the automatic reload", [&] { return listed.count() >= 1; });
        idleFor(1000);
        cpuTimes << cpuSeconds() - before;
        if (loaded.count() != 1)
            std::printf("  (%d reloads for one change)\n", int(loaded.count()));
    }
    std::sort(cpuTimes.begin(), cpuTimes.end());
    std::printf("CPU of the whole process for an automatic reload: %.2f s (median of %d; %.2f to %.2f; target at "
                "most 0.3 s)\n",
                cpuTimes.at(cpuTimes.size() / 2), int(cpuTimes.size()), cpuTimes.first(), cpuTimes.last());
    return 0;
}
