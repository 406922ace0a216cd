// SPDX-License-Identifier: GPL-3.0-or-later
#include "logcapture.h"
#include "worker/appmanagerjob.h"
#include "worker/appmanagermodel.h"
#include "workerbarrier.h"

#include <QtTest>

#include <atomic>
#include <memory>

namespace {

// A system root whose status file lists `count` installed packages pkg00000.. with
// version "1.<n>", so that a torn record would show a version of another package.
SystemPaths writeFixtureRoot(const QString &root, int count)
{
    // mkpath() also creates the missing parents, so this call makes var/lib/dpkg too, where the
    // status file is opened below. Without it the open would fail and qFatal() would abort the
    // whole run.
    QDir().mkpath(root + QStringLiteral("/var/lib/dpkg/info"));
    QDir().mkpath(root + QStringLiteral("/var/lib/apt/lists"));
    QDir().mkpath(root + QStringLiteral("/etc/apt/sources.list.d"));
    QFile status(root + QStringLiteral("/var/lib/dpkg/status"));
    if (!status.open(QIODevice::WriteOnly))
        qFatal("cannot write the fixture");
    for (int i = 0; i < count; ++i) {
        // The first arg() pads the number to five digits for %1, the second fills both places of
        // %2. For i = 42 the record is pkg00042 with version 1.42 and size 42. The empty line at
        // the end separates it from the next record.
        status.write(QStringLiteral("Package: pkg%1\nStatus: install ok installed\nArchitecture: amd64\n"
                                    "Version: 1.%2\nInstalled-Size: %2\nDescription: test package\n\n")
                         .arg(i, 5, 10, QLatin1Char('0'))
                         .arg(i)
                         .toUtf8());
    }
    SystemPaths paths = SystemPaths::underRoot(root);
    // The command "true" ignores its arguments, prints nothing and exits with success, so a task
    // run through these paths changes no packages on the machine running the tests.
    paths.privilegedProgram = QStringLiteral("true");
    paths.storeProgram = QStringLiteral("true");
    return paths;
}

} // namespace

// Except for the folder test, every test builds its own model on the shared fixture and first
// waits for the load that start-up causes. The counts of the "loaded" spies therefore include that
// one load.
class TestBridge : public QObject
{
    Q_OBJECT

private:
    // The directory is deleted along with this object, so it outlasts the models, which are local
    // to the tests.
    QTemporaryDir m_dir;
    SystemPaths m_paths;
    // gettersDuringReloadSeeWholeRecords() compares the final list with this count, so the fixture
    // must not hold any other installed package.
    static constexpr int recordCount = 3000;

private Q_SLOTS:
    // Qt Test calls this once before the tests and runs none of them if it fails, so they can rely
    // on m_paths being filled.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_paths = writeFixtureRoot(m_dir.path(), recordCount);
    }

    void startUpRunsTheFirstReload()
    {
        AppManagerModel model(m_paths);
        QSignalSpy loaded(&model, &AppManagerModel::loadAppInfosFinished);
        // wait() runs the event loop and returns true only for a signal that comes after the call.
        // No reload is requested here: building the model has to be enough.
        QVERIFY(loaded.wait(10000));
        QCOMPARE(loaded.count(), 1);
    }

    void twoReloadsGiveTwoCompletions()
    {
        AppManagerModel model(m_paths);
        QSignalSpy loaded(&model, &AppManagerModel::loadAppInfosFinished);
        QVERIFY(loaded.wait(10000));
        const QList<AM::AppInfo> first = model.getAppInfoList();
        Q_EMIT model.notifyThreadreloadAppInfos();
        Q_EMIT model.notifyThreadreloadAppInfos();
        // One load from start-up and two requested ones make 3. Two requests posted back to back
        // must not be merged into one.
        QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 3, 20000);
        const QList<AM::AppInfo> second = model.getAppInfoList();
        QCOMPARE(second.size(), first.size());
        // The sizes are compared first because QCOMPARE leaves the test on a mismatch, which keeps
        // second.at(i) within range.
        for (int i = 0; i < first.size(); ++i) {
            QCOMPARE(second.at(i).pkgName, first.at(i).pkgName);
            QCOMPARE(second.at(i).installedPkgInfo.version, first.at(i).installedPkgInfo.version);
        }
    }

    // Requests wait while a slot runs and are then carried out in the order posted.
    void requestsRunInPostedOrder()
    {
        AppManagerModel model(m_paths);
        QSignalSpy loaded(&model, &AppManagerModel::loadAppInfosFinished);
        QVERIFY(loaded.wait(10000));

        // The lambdas are connected after the first load has arrived, so a "load" in this list can
        // only come from the request below.
        QStringList order;
        connect(&model, &AppManagerModel::searchTaskFinished, this, [&order] { order << QStringLiteral("search"); });
        connect(&model, &AppManagerModel::loadAppInfosFinished, this, [&order] { order << QStringLiteral("load"); });
        connect(&model, &AppManagerModel::createListViewModeFinished, this,
                [&order] { order << QStringLiteral("list"); });
        // No build is requested. An unexpected one would add a fifth kind of entry and fail the
        // comparison.
        connect(&model, &AppManagerModel::buildPkgTaskFinished, this, [&order] { order << QStringLiteral("build"); });

        // The worker is held before the first request is posted, so all four are waiting before
        // any of them can run.
        WorkerBarrier::Hold hold(model);
        Q_EMIT model.notifyThreadStartSearchTask(QStringLiteral("pkg"));
        Q_EMIT model.notifyThreadreloadAppInfos();
        Q_EMIT model.notifyThreadCreateListViewMode(QList<AM::AppInfo>());
        // A second search at the end shows that requests are not grouped by kind: it must come
        // after the load and the list, not next to the first search.
        Q_EMIT model.notifyThreadStartSearchTask(QString());
        // Whatever came back so far is delivered: nothing, as the worker is held.
        QCoreApplication::processEvents();
        QVERIFY(order.isEmpty());
        hold.release();
        QTRY_COMPARE_WITH_TIMEOUT(order.size(), 4, 20000);
        QCOMPARE(order, QStringList({QStringLiteral("search"), QStringLiteral("load"), QStringLiteral("list"),
                                     QStringLiteral("search")}));
    }

    // A search posted while a reload runs sees the complete map.
    void searchAfterReloadSeesCompleteMap()
    {
        AppManagerModel model(m_paths);
        QSignalSpy loaded(&model, &AppManagerModel::loadAppInfosFinished);
        QSignalSpy searched(&model, &AppManagerModel::searchTaskFinished);
        QVERIFY(loaded.wait(10000));
        const int total = model.getAppInfoList().size();
        Q_EMIT model.notifyThreadreloadAppInfos();
        Q_EMIT model.notifyThreadStartSearchTask(QString());
        // The search was posted after the reload, so its result also means that the reload is
        // over. An empty search text is expected to match every package, and a half-filled map
        // would give fewer than total.
        QVERIFY(searched.wait(20000));
        QCOMPARE(model.getSearchedAppInfoList().size(), total);
    }

    // Copies taken on the GUI thread during reloads are consistent snapshots in key order.
    void gettersDuringReloadSeeWholeRecords()
    {
        AppManagerModel model(m_paths);
        QSignalSpy loaded(&model, &AppManagerModel::loadAppInfosFinished);
        QVERIFY(loaded.wait(10000));
        for (int i = 0; i < 5; ++i)
            Q_EMIT model.notifyThreadreloadAppInfos();
        int copies = 0;
        // The start-up load and the five requested ones make 6. The count rises as processEvents()
        // below delivers the completions, so the loop needs that call to end.
        while (loaded.count() < 6) {
            const QList<AM::AppInfo> list = model.getAppInfoList();
            for (int i = 0; i < list.size(); ++i) {
                const AM::AppInfo &info = list.at(i);
                // The strict comparison rules out duplicates as well as a wrong order.
                if (i > 0)
                    QVERIFY(list.at(i - 1).pkgName < info.pkgName);
                // Skipping "pkg" leaves "00042" for pkg00042. toInt() reads it as decimal in spite
                // of the zeros, giving 42 and the expected version 1.42.
                const int n = info.pkgName.midRef(3).toInt();
                QCOMPARE(info.installedPkgInfo.version, QStringLiteral("1.%1").arg(n));
            }
            ++copies;
            QCoreApplication::processEvents();
        }
        // Had the loop made no round, none of the checks in it would have run.
        QVERIFY(copies > 0);
        // The last reload has ended: the whole fixture, every record once.
        QCOMPARE(model.getAppInfoList().size(), recordCount);
    }

    void destructorWaitsForTheRunningSlot()
    {
        // Held by pointer so that reset() can run the destructor while the locals used by the
        // lambda are still alive.
        auto model = std::make_unique<AppManagerModel>(m_paths);
        QSignalSpy loaded(model.get(), &AppManagerModel::loadAppInfosFinished);
        QVERIFY(loaded.wait(10000));
        std::atomic<bool> finished{false};
        QSemaphore entered;
        QMetaObject::invokeMethod(
            model->job(),
            [&entered, &finished] {
                entered.release();
                // The pause keeps the slot busy while reset() is called. A destructor that did not
                // wait would return with finished still false.
                QThread::msleep(300);
                finished = true;
            },
            Qt::QueuedConnection);
        // Waits until the lambda has really started. Otherwise the model could be destroyed while
        // the call was still queued, and the test would not cover a running slot.
        entered.acquire();
        model.reset();
        QVERIFY(finished);
    }

    // The job ends on its own thread, when that thread finishes, and before the model's
    // destructor returns: nothing of the worker outlives the model.
    void jobEndsWithItsThread()
    {
        auto model = std::make_unique<AppManagerModel>(m_paths);
        QSignalSpy loaded(model.get(), &AppManagerModel::loadAppInfosFinished);
        QVERIFY(loaded.wait(10000));
        QThread *const guiThread = QThread::currentThread();
        std::atomic<int> destroyedOn{0}; // 1: the GUI thread, 2: another thread
        AppManagerJob *job = model->job();
        // The blocking call returns only after the lambda has run on the job's thread, so the
        // connection exists before reset(). It would deadlock if the job lived on the calling
        // thread.
        QMetaObject::invokeMethod(
            job,
            [job, &destroyedOn, guiThread] {
                // With the job as context, the inner lambda runs at once only if the job dies on
                // its own thread. From another thread the call would be queued to an object that
                // is going away, and the value would stay 0, which fails too.
                connect(job, &QObject::destroyed, job,
                        [&destroyedOn, guiThread] { destroyedOn = QThread::currentThread() == guiThread ? 1 : 2; });
            },
            Qt::BlockingQueuedConnection);
        model.reset();
        QCOMPARE(destroyedOn.load(), 2);
    }

    // A removal that did not happen is not logged as one: here the privileged program is
    // "true", which runs nothing, so APT never lists or removes anything.
    void removalLoggedOnlyWhenItHappened()
    {
        AppManagerModel model(m_paths);
        QSignalSpy loaded(&model, &AppManagerModel::loadAppInfosFinished);
        QVERIFY(loaded.wait(10000));
        QSignalSpy finished(&model, &AppManagerModel::aptTaskFinished);
        QSignalSpy builds(&model, &AppManagerModel::buildPkgTaskFinished);
        LogCapture log;
        AptPlan confirmed;
        // The confirmed plan removes one package, while the run finds nothing to remove. The two
        // differ, so the outcome is PlanChanged.
        confirmed.removed.append({QStringLiteral("pkg00001"), QStringLiteral("1.0"), QString()});
        Q_EMIT model.notifyThreadRunAptTask(AptTask::remove(QStringLiteral("pkg00001")), confirmed);
        QVERIFY(finished.wait(20000));
        QCOMPARE(int(finished.first().at(1).value<AptOutcome>().kind), int(AptOutcome::Kind::PlanChanged));
        QVERIFY2(!log.contains(QStringLiteral("uninstalled")), qPrintable(log.all()));
        QCOMPARE(builds.count(), 0);
        // Still only the start-up load: by the time the task reports its end, no reload has
        // completed because of it.
        QCOMPARE(loaded.count(), 1);
    }

    void folderGettersUnderHome()
    {
        const SystemPaths real = SystemPaths::system();
        // Made directly, without a model or a worker thread, and with the real system paths, as
        // the folders depend on the home directory and not on the fixture.
        AppManagerJob job(real);
        // The folder name is compared exactly as spelt here. Another spelling in the job would
        // mean another folder on disk.
        QCOMPARE(job.getDownloadDirPath(), QDir::homePath() + QStringLiteral("/Desktop/dowonloadedPkg"));
        QCOMPARE(job.getPkgBuildDirPath(), QDir::homePath() + QStringLiteral("/Desktop/pkgBuild"));
    }
};

// Creates a QCoreApplication, which the waits and queued calls need, without requiring a display.
QTEST_GUILESS_MAIN(TestBridge)
#include "tst_bridge.moc"
