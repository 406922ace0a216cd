// SPDX-License-Identifier: GPL-3.0-or-later
// The stages of a change to the package system without a window, over a fixture tree with
// stand-ins for apt-get and pkexec: nothing runs before a plan is confirmed, one task at a
// time, and a plan turned down runs nothing.
#include "aptstandin.h"
#include "testfiles.h"
#include "worker/appmanagermodel.h"
#include "worker/apttaskcontroller.h"
#include "workerbarrier.h"

#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(AptTaskController::Stage)

class TestAptTaskController : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_work;
    QByteArray m_path;
    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<AppManagerModel> m_model;

    QString standIns() const { return m_work.filePath(QStringLiteral("standins")); }

    // A fresh fixture with its stand-ins and a loaded model.
    void start()
    {
        m_model.reset();
        m_root = std::make_unique<QTemporaryDir>();
        QVERIFY(m_root->isValid());
        QVERIFY(TestFiles::copyTree(QStringLiteral(AM_TEST_DATA_DIR "/removal/root"), m_root->path()));
        SystemPaths paths = SystemPaths::underRoot(m_root->path());
        QDir(standIns()).removeRecursively();
        QVERIFY(AptStandIn::write(standIns(), paths.dpkgStatusFile));
        paths.privilegedProgram = AptStandIn::authorised(standIns());
        m_model = std::make_unique<AppManagerModel>(paths);
        QSignalSpy loaded(m_model.get(), &AppManagerModel::loadAppInfosFinished);
        QVERIFY(loaded.wait(10000));
    }

    static QList<AptTaskController::Stage> stages(const QSignalSpy &spy)
    {
        QList<AptTaskController::Stage> seen;
        for (const QList<QVariant> &arguments : spy)
            seen << arguments.at(0).value<AptTaskController::Stage>();
        return seen;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_work.isValid());
        qRegisterMetaType<AptTaskController::Stage>();
        m_path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(AptStandIn::binDir(standIns())) + ':' + m_path);
    }

    void cleanupTestCase()
    {
        m_model.reset();
        qputenv("PATH", m_path);
    }

    // Planned, confirmed, run, done: a confirmation before the plan has come and a second
    // task meanwhile change nothing.
    void confirmedPlanRuns()
    {
        start();
        QVERIFY(AptStandIn::setPlan(standIns(), {"zz-base 1.0", "zz-plugin 1.0"}));
        AptTaskController tasks(m_model.get());
        QSignalSpy changed(&tasks, &AptTaskController::stageChanged);
        QSignalSpy planned(&tasks, &AptTaskController::planned);
        QSignalSpy finished(&tasks, &AptTaskController::finished);

        QVERIFY(tasks.start(AptTask::remove(QStringLiteral("zz-base"))));
        QCOMPARE(tasks.stage(), AptTaskController::Stage::Planning);
        tasks.confirm(AptPlan());
        QVERIFY(!tasks.start(AptTask::remove(QStringLiteral("zz-shell"))));
        QVERIFY(planned.wait(10000));
        QCOMPARE(tasks.stage(), AptTaskController::Stage::Confirming);
        QVERIFY(AptStandIn::privilegedCalls(standIns()).isEmpty());

        tasks.confirm(planned.first().at(1).value<AptPlan>());
        QCOMPARE(tasks.stage(), AptTaskController::Stage::Running);
        QVERIFY(finished.wait(20000));
        QCOMPARE(int(finished.first().at(1).value<AptOutcome>().kind), int(AptOutcome::Kind::Done));
        QCOMPARE(finished.first().at(0).value<AptTask>(), AptTask::remove(QStringLiteral("zz-base")));
        QCOMPARE(AptStandIn::privilegedCalls(standIns()), QStringList{"apt-get|remove|zz-base|"});
        QCOMPARE(planned.count(), 1);
        QCOMPARE(stages(changed), (QList<AptTaskController::Stage>{
                                      AptTaskController::Stage::Planning, AptTaskController::Stage::Confirming,
                                      AptTaskController::Stage::Running, AptTaskController::Stage::Idle}));
        QVERIFY(tasks.start(AptTask::remove(QStringLiteral("zz-shell"))));
    }

    // A plan or an outcome of a task that someone else asked for is not this one's.
    void othersTasksIgnored()
    {
        start();
        AptTaskController tasks(m_model.get());
        QSignalSpy planned(&tasks, &AptTaskController::planned);
        QSignalSpy modelPlanned(m_model.get(), &AppManagerModel::aptTaskPlanned);
        m_model->requestAptPlan(AptTask::remove(QStringLiteral("zz-shell")));
        QVERIFY(tasks.start(AptTask::remove(QStringLiteral("zz-base"))));
        QTRY_COMPARE_WITH_TIMEOUT(modelPlanned.count(), 2, 10000);
        QCOMPARE(planned.count(), 1);
        QCOMPARE(planned.first().at(0).value<AptTask>(), AptTask::remove(QStringLiteral("zz-base")));
        QCOMPARE(tasks.stage(), AptTaskController::Stage::Confirming);
    }

    // A plan turned down runs nothing, and the next task may start.
    void dismissedPlanRunsNothing()
    {
        start();
        AptTaskController tasks(m_model.get());
        QSignalSpy planned(&tasks, &AptTaskController::planned);
        QSignalSpy finished(m_model.get(), &AppManagerModel::aptTaskFinished);
        QVERIFY(tasks.start(AptTask::remove(QStringLiteral("zz-base"))));
        QVERIFY(planned.wait(10000));
        tasks.dismiss();
        QCOMPARE(tasks.stage(), AptTaskController::Stage::Idle);
        tasks.confirm(planned.first().at(1).value<AptPlan>());
        WorkerBarrier::flush(*m_model);
        QCoreApplication::processEvents();
        QCOMPARE(finished.count(), 0);
        QVERIFY(AptStandIn::privilegedCalls(standIns()).isEmpty());
        QVERIFY(tasks.start(AptTask::remove(QStringLiteral("zz-shell"))));
    }
};

QTEST_GUILESS_MAIN(TestAptTaskController)
#include "tst_apttaskcontroller.moc"
