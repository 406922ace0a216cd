// SPDX-License-Identifier: GPL-3.0-or-later
// Prints what the files pane costs for a package with 1,000,000 installed files: the time
// from choosing the pane until it is painted, and the memory the process holds for it while
// it is shown and after another application is chosen.
//
//   bench_filespane
#include "benchfigures.h"
#include "gui/appmanagerwidget.h"
#include "testfiles.h"
#include "worker/appmanagermodel.h"

#include <DApplication>
#include <DListView>

DWIDGET_USE_NAMESPACE

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    DApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);

    QTemporaryDir temporary;
    const QString root = temporary.filePath(QStringLiteral("root"));
    if (!TestFiles::copyTree(QStringLiteral(AM_TEST_DATA_DIR "/e2e/root"), root))
        BenchFigures::fail("bench_filespane", "cannot copy the fixture tree");
    AppManagerWidget widget(SystemPaths::underRoot(root), nullptr);
    widget.resize(1100, 700);
    widget.show();
    auto *listView = widget.findChild<DListView *>(QStringLiteral("listView"));
    QWidget *pane = widget.findChild<QWidget *>(QStringLiteral("fileListView"));
    if (!listView || !pane)
        BenchFigures::fail("bench_filespane", "no list or files pane");
    while (!listView->model() || listView->model()->rowCount() == 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    const QList<AM::AppInfo> apps = widget.model()->getAppInfoList();
    const auto installed = std::find_if(apps.cbegin(), apps.cend(), [](const AM::AppInfo &a) { return a.isInstalled; });
    if (installed == apps.cend())
        BenchFigures::fail("bench_filespane", "no installed application");

    AM::AppInfo huge = *installed;
    {
        QByteArray text;
        text.reserve(50 * 1000 * 1000);
        for (int line = 0; line < 1000 * 1000; ++line)
            text += QByteArrayLiteral("/usr/share/zelk-bench/dir") + QByteArray::number(line / 1000)
                    + QByteArrayLiteral("/file-") + QByteArray::number(line) + QByteArrayLiteral(".txt\n");
        huge.installedPkgInfo.installedFileList = InstalledFiles::fromText(text);
    }
    // Once with the package's own files, so that what a first paint of the pane sets up for
    // good (fonts, caches) is not counted.
    widget.showAppFileList(*installed);
    pane->repaint();
    widget.showAppInfo(*installed);
    QCoreApplication::processEvents();
    const double before = BenchFigures::residentMb();
    QElapsedTimer timer;
    timer.start();
    widget.showAppFileList(huge);
    pane->repaint();
    const double shownMs = BenchFigures::msSince(timer);
    const double whileShown = BenchFigures::residentMb();
    widget.showAppInfo(*installed);
    QCoreApplication::processEvents();
    const double after = BenchFigures::residentMb();
    std::printf("%-50s %9.1f ms   (target: well under a second)\n", "files pane of 1,000,000 paths until painted",
                shownMs);
    std::printf("%-50s %9.1f MB\n", "  memory it holds while shown", whileShown - before);
    std::printf("%-50s %9.1f MB   (target: about none)\n", "  ... and after another application is chosen",
                after - before);
    return 0;
}
