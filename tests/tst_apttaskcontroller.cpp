// SPDX-License-Identifier: GPL-3.0-or-later
// The stages of a change to the package system without a window, over a fixture tree with
// stand-ins for apt-get and pkexec: nothing runs before a plan is confirmed, one task at a
// time, a plan turned down runs nothing, and a confirmed plan waits while another program
// holds the package system's lock. What dpkg left unfinished, and its repair.
#include "aptstandin.h"
#include "dpkg/dpkgauditreader.h"
#include "testfiles.h"
#include "worker/appmanagermodel.h"
#include "worker/apttaskcontroller.h"
#include "worker/conffilequestions.h"
#include "workerbarrier.h"

#include <QtTest>

#include <future>
#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

// The spies store each stage in a QVariant, and value<Stage>() in stages() takes it out again. The
// declaration has to stand at namespace scope ahead of that use.
Q_DECLARE_METATYPE(AptTaskController::Stage)

class TestAptTaskController : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_work;
    QByteArray m_path;
    // Declared before m_model so that it is destroyed after it: members go in reverse order, and
    // the model's paths point into this folder.
    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<AppManagerModel> m_model;

    // The path stays the same from one start() to the next, so the PATH entry made once in
    // initTestCase() remains right although the folder is removed and written anew.
    QString standIns() const { return m_work.filePath(QStringLiteral("standins")); }

    // A fresh fixture with its stand-ins and a loaded model.
    void start()
    {
        // The old model goes first, because the next line deletes the tree its paths point into.
        m_model.reset();
        m_root = std::make_unique<QTemporaryDir>();
        QVERIFY(m_root->isValid());
        QVERIFY(TestFiles::copyTree(QStringLiteral(AM_TEST_DATA_DIR "/removal/root"), m_root->path()));
        SystemPaths paths = SystemPaths::underRoot(m_root->path());
        QDir(standIns()).removeRecursively();
        QVERIFY(AptStandIn::write(standIns(), paths.dpkgStatusFile));
        // Set before the model is built, since the model gets its paths at construction; a test
        // that needs another privileged program builds a new model, as taskWithoutPlanCancelled()
        // does.
        paths.privilegedProgram = AptStandIn::authorised(standIns());
        m_model = std::make_unique<AppManagerModel>(paths);
        // wait() counts only signals that arrive while it runs, so the spy is attached straight
        // after construction and nothing that turns the event loop may come between.
        QSignalSpy loaded(m_model.get(), &AppManagerModel::loadAppInfosFinished);
        QVERIFY(loaded.wait(10000));
    }

    // A descriptor holding the lock file as apt does (flock), made with its folder; -1 on failure.
    static int holdLock(const QString &path)
    {
        // O_CREAT makes the file but not the folders above it.
        if (!QDir().mkpath(QFileInfo(path).path()))
            return -1;
        // O_CLOEXEC matters here: a flock belongs to the open file description, which a child
        // process would share. A program started while the lock is held would otherwise keep it
        // after the test has closed its own descriptor.
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        // Without LOCK_NB the call blocks until the lock is free. Because the lock belongs to this
        // descriptor's open file, another open of the same file conflicts with it even within one
        // process, which lets the test play the other program itself.
        if (fd >= 0 && ::flock(fd, LOCK_EX) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

    // Turns the recorded stageChanged signals into a list in order of arrival, so that a test can
    // compare the whole course of a task at once.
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
        // Both types travel as signal arguments that a spy records or a queued connection copies,
        // which needs them known to the meta-type system by the time that happens.
        qRegisterMetaType<AptTaskController::Stage>();
        qRegisterMetaType<ConffileQuestion>();
        m_path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(AptStandIn::binDir(standIns())) + ':' + m_path);
    }

    void cleanupTestCase()
    {
        // The model goes before PATH is restored, so that it is no longer there to look up a
        // program by the old PATH.
        m_model.reset();
        qputenv("PATH", m_path);
    }

    // Planned, confirmed, run, done: a confirmation before the plan has come and a second
    // task meanwhile change nothing.
    void confirmedPlanRuns()
    {
        start();
        // The plan covers two packages although the task names only zz-base; the privileged call
        // expected further down still names zz-base alone.
        QVERIFY(AptStandIn::setPlan(standIns(), {"zz-base 1.0", "zz-plugin 1.0"}));
        AptTaskController tasks(m_model.get());
        QSignalSpy changed(&tasks, &AptTaskController::stageChanged);
        QSignalSpy planned(&tasks, &AptTaskController::planned);
        QSignalSpy finished(&tasks, &AptTaskController::finished);

        QVERIFY(tasks.start(AptTask::remove(QStringLiteral("zz-base"))));
        QCOMPARE(tasks.stage(), AptTaskController::Stage::Planning);
        // The stage is still Planning, so this empty plan must be ignored: the planned signal
        // still comes afterwards, and no privileged call has been made by then.
        tasks.confirm(AptPlan());
        QVERIFY(!tasks.start(AptTask::remove(QStringLiteral("zz-shell"))));
        QVERIFY(planned.wait(10000));
        QCOMPARE(tasks.stage(), AptTaskController::Stage::Confirming);
        QVERIFY(AptStandIn::privilegedCalls(standIns()).isEmpty());

        // The signal carries the task as argument 0 and the plan as argument 1; the plan handed
        // back is the one that was shown.
        tasks.confirm(planned.first().at(1).value<AptPlan>());
        QCOMPARE(tasks.stage(), AptTaskController::Stage::Running);
        QVERIFY(finished.wait(20000));
        QCOMPARE(int(finished.first().at(1).value<AptOutcome>().kind), int(AptOutcome::Kind::Done));
        QCOMPARE(finished.first().at(0).value<AptTask>(), AptTask::remove(QStringLiteral("zz-base")));
        QCOMPARE(AptStandIn::privilegedCalls(standIns()),
                 QStringList{AptStandIn::removalCall(QStringLiteral("zz-base"))});
        QCOMPARE(planned.count(), 1);
        // The early confirmation and the refused second task leave no trace here: one pass through
        // the three stages and back to Idle.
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
        // Asked of the model directly, past the controller, so the model announces two plans while
        // the controller has started only one task.
        m_model->requestAptPlan(AptTask::remove(QStringLiteral("zz-shell")));
        QVERIFY(tasks.start(AptTask::remove(QStringLiteral("zz-base"))));
        // Both plans must have come before the controller's count means anything: the model
        // signals 2, the controller passes on 1, the one for zz-base.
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
        // This spy watches the model rather than the controller, so a run would show even if the
        // controller kept quiet about it.
        QSignalSpy finished(m_model.get(), &AppManagerModel::aptTaskFinished);
        QVERIFY(tasks.start(AptTask::remove(QStringLiteral("zz-base"))));
        QVERIFY(planned.wait(10000));
        tasks.dismiss();
        QCOMPARE(tasks.stage(), AptTaskController::Stage::Idle);
        // A real plan, but confirmed in the Idle stage, where it has to be without effect.
        tasks.confirm(planned.first().at(1).value<AptPlan>());
        // A count of zero proves something only after the worker and then this thread's own events
        // have had their turn; without these two lines a wrongly started run might not have been
        // reported yet.
        WorkerBarrier::flush(*m_model);
        QCoreApplication::processEvents();
        QCOMPARE(finished.count(), 0);
        QVERIFY(AptStandIn::privilegedCalls(standIns()).isEmpty());
        QVERIFY(tasks.start(AptTask::remove(QStringLiteral("zz-shell"))));
    }

    // A held lock is named and waited for: the run starts once it is let go; a wait that is
    // cancelled runs nothing.
    void heldLockWaitedFor_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("released") << false;
        QTest::newRow("cancelled") << true;
    }

    void heldLockWaitedFor()
    {
        QFETCH(bool, cancel);
        start();
        QVERIFY(AptStandIn::setPlan(standIns(), {"zz-base 1.0"}));
        // Taken after start(), because the lock file lies in the fixture tree that start()
        // creates, and before confirm(), which is where the lock is expected to matter.
        const int fd = holdLock(m_model->paths().dpkgLockFile);
        QVERIFY(fd >= 0);

        AptTaskController tasks(m_model.get());
        QSignalSpy planned(&tasks, &AptTaskController::planned);
        QSignalSpy waiting(&tasks, &AptTaskController::waiting);
        QSignalSpy finished(&tasks, &AptTaskController::finished);
        QVERIFY(tasks.start(AptTask::remove(QStringLiteral("zz-base"))));
        QVERIFY(planned.wait(10000));
        // Attached only after planning, so the list compared at the end begins with Waiting and
        // not with Planning.
        QSignalSpy changed(&tasks, &AptTaskController::stageChanged);
        tasks.confirm(planned.first().at(1).value<AptPlan>());
        QCOMPARE(tasks.stage(), AptTaskController::Stage::Waiting);
        QCOMPARE(waiting.count(), 1);
        const LockHolder holder = waiting.first().at(0).value<LockHolder>();
        // The test process holds the lock itself, so the holder found is its own pid.
        QCOMPARE(holder.pid, qint64(::getpid()));
        // Linux keeps at most 15 characters of a process name, so the expected name is cut alike:
        // tst_apttaskcontroller would become tst_apttaskcont, followed by the pid in brackets.
        QCOMPARE(holder.name(),
                 QStringLiteral("%1 (%2)").arg(QCoreApplication::applicationName().left(15)).arg(::getpid()));
        // Time passes with the lock still held: the stage stays Waiting, the same holder is not
        // announced a second time and nothing has run.
        QTest::qWait(600);
        QCOMPARE(tasks.stage(), AptTaskController::Stage::Waiting);
        QCOMPARE(waiting.count(), 1);
        QVERIFY(AptStandIn::privilegedCalls(standIns()).isEmpty());

        // The wait is cancelled before the lock is let go; in the other order the run might start
        // first.
        if (cancel)
            tasks.cancelWaiting();
        ::close(fd);
        if (cancel) {
            QCOMPARE(tasks.stage(), AptTaskController::Stage::Idle);
            // It ends as a run that never began: cancelled, before anything was fetched.
            QCOMPARE(finished.count(), 1);
            const AptOutcome outcome = finished.first().at(1).value<AptOutcome>();
            QCOMPARE(int(outcome.kind), int(AptOutcome::Kind::Cancelled));
            QVERIFY(!outcome.fetching);
            // The lock is free by now, so a wait that had survived the cancellation would start
            // its run in this time.
            QTest::qWait(600);
            QVERIFY(AptStandIn::privilegedCalls(standIns()).isEmpty());
            return;
        }
        QVERIFY(finished.wait(20000));
        QCOMPARE(stages(changed),
                 (QList<AptTaskController::Stage>{AptTaskController::Stage::Waiting, AptTaskController::Stage::Running,
                                                  AptTaskController::Stage::Idle}));
        QCOMPARE(int(finished.first().at(1).value<AptOutcome>().kind), int(AptOutcome::Kind::Done));
        QCOMPARE(AptStandIn::privilegedCalls(standIns()),
                 QStringList{AptStandIn::removalCall(QStringLiteral("zz-base"))});
    }

    // The packages dpkg left between two steps, the journal read over the status file.
    void unfinishedPackages_data()
    {
        QTest::addColumn<QByteArrayList>("files"); // the status file, then the journal's records
        QTest::addColumn<QStringList>("described");
        // Ends with an empty line, so each row can append its own stanzas directly. It also gives
        // amd64 as dpkg's architecture, against which the i386 package further down stands out.
        const QByteArray dpkg = "Package: dpkg\nStatus: install ok installed\nArchitecture: amd64\n\n";
        // Leftover configuration files and a purged package count as finished states, just like an
        // installed one.
        QTest::newRow("all at rest") << QByteArrayList{dpkg
                                                       + "Package: zz-a\nStatus: install ok installed\n\n"
                                                         "Package: zz-b\nStatus: deinstall ok config-files\n\n"
                                                         "Package: zz-c\nStatus: purge ok not-installed\n"}
                                     << QStringList();
        // The stanzas come in the order e, a, b, c, d and the descriptions are expected sorted by
        // name. zz-a also carries reinstreq, but its half-installed state decides the wording.
        QTest::newRow("every unfinished state")
            << QByteArrayList{dpkg
                              + "Package: zz-e\nStatus: install ok unpacked\n\n"
                                "Package: zz-a\nStatus: install reinstreq half-installed\n\n"
                                "Package: zz-b\nStatus: install ok half-configured\n\n"
                                "Package: zz-c\nStatus: install ok triggers-awaited\n\n"
                                "Package: zz-d\nStatus: install ok triggers-pending\n"}
            << QStringList{"zz-a (installation unfinished)", "zz-b (configuration unfinished)",
                           "zz-c (waiting for the triggers of another package)", "zz-d (its triggers not yet run)",
                           "zz-e (unpacked, not configured)"};
        // The state is installed, so only the flag in the second word of Status makes this package
        // unfinished.
        QTest::newRow("to be installed again")
            << QByteArrayList{dpkg + "Package: zz-a\nStatus: install reinstreq installed\n"}
            << QStringList{"zz-a (needs to be installed again)"};
        // Later records win, package by package. zz-a goes from installed to unpacked to
        // half-configured, and zz-b from half-configured to installed, so only zz-a is left, with
        // its last state.
        QTest::newRow("the journal over the status file")
            << QByteArrayList{dpkg
                                  + "Package: zz-a\nStatus: install ok installed\n\n"
                                    "Package: zz-b\nStatus: install ok half-configured\n",
                              "Package: zz-a\nStatus: install ok unpacked\n",
                              "Package: zz-b\nStatus: install ok installed\n\n"
                              "Package: zz-a\nStatus: install ok half-configured\n"}
            << QStringList{"zz-a (configuration unfinished)"};
        // Two stanzas share one name and are kept apart by architecture: only the i386 one is
        // unfinished, and it is shown with its suffix.
        QTest::newRow("another architecture named")
            << QByteArrayList{dpkg
                              + "Package: zz-lib\nStatus: install ok unpacked\n"
                                "Architecture: i386\n\n"
                                "Package: zz-lib\nStatus: install ok installed\n"
                                "Architecture: amd64\n"}
            << QStringList{"zz-lib:i386 (unpacked, not configured)"};
        // One word instead of the three dpkg writes: the stanza is passed over, although that word
        // is the name of an unfinished state.
        QTest::newRow("a Status that is not dpkg's")
            << QByteArrayList{dpkg + "Package: zz-a\nStatus: half-configured\n"} << QStringList();
    }

    void unfinishedPackages()
    {
        QFETCH(QByteArrayList, files);
        QFETCH(QStringList, described);
        DpkgAudit audit;
        audit.packages = DpkgAuditReader::parse(files);
        QCOMPARE(audit.describedPackages(), described);
    }

    // From the files: a journal dpkg did not merge says it was interrupted by itself; while
    // another program holds the lock, unfinished packages are its work.
    void auditOfTheFiles()
    {
        QTemporaryDir root;
        const SystemPaths paths = SystemPaths::underRoot(root.path());
        QVERIFY(TestFiles::write(paths.dpkgStatusFile, "Package: zz-a\nStatus: install ok installed\n"));
        QVERIFY(!DpkgAuditReader::read(paths).isInterrupted());
        const QString journal = QFileInfo(paths.dpkgStatusFile).path() + QStringLiteral("/updates/");
        // The content is the same as in the file 0000 below, so it is the name alone that keeps
        // this one from counting as a journal record.
        QVERIFY(TestFiles::write(journal + QStringLiteral("tmp.i"), "Package: zz-a\nStatus: install ok unpacked\n"));
        QVERIFY(!DpkgAuditReader::read(paths).isInterrupted());
        QVERIFY(TestFiles::write(journal + QStringLiteral("0000"), "Package: zz-a\nStatus: install ok unpacked\n"));
        DpkgAudit audit = DpkgAuditReader::read(paths);
        QVERIFY(audit.journalPending);
        // The status file still says installed; the state comes from the journal record.
        QCOMPARE(audit.describedPackages(), QStringList{"zz-a (unpacked, not configured)"});
        QVERIFY(audit.isInterrupted());

        const int fd = holdLock(paths.dpkgLockFile);
        QVERIFY(fd >= 0);
        // Read while the lock is held, and the descriptor is closed before the checks, since a
        // failing QVERIFY returns at once and would leave it open.
        audit = DpkgAuditReader::read(paths);
        ::close(fd);
        QVERIFY(audit.busy);
        // The files are the same as for the interrupted case above; only the held lock changes the
        // verdict.
        QVERIFY(!audit.isInterrupted());
    }

    // The repair waits for the lock like a task, runs dpkg through the privileged program and
    // reports its outcome; meanwhile no task starts.
    void repairRunsLikeATask()
    {
        start();
        const int fd = holdLock(m_model->paths().dpkgLockFile);
        QVERIFY(fd >= 0);
        AptTaskController tasks(m_model.get());
        QSignalSpy waiting(&tasks, &AptTaskController::waiting);
        QSignalSpy repaired(&tasks, &AptTaskController::repairFinished);
        QSignalSpy finished(&tasks, &AptTaskController::finished);
        // A repair has no plan to confirm, so it goes straight to waiting for the lock.
        QVERIFY(tasks.repair());
        QCOMPARE(tasks.stage(), AptTaskController::Stage::Waiting);
        QVERIFY(tasks.isRepairing());
        QCOMPARE(waiting.count(), 1);
        QVERIFY(!tasks.start(AptTask::remove(QStringLiteral("zz-base"))));
        QVERIFY(!tasks.repair());
        ::close(fd);
        QVERIFY(repaired.wait(20000));
        QCOMPARE(int(repaired.first().at(0).value<AptOutcome>().kind), int(AptOutcome::Kind::Done));
        // A repair reports through repairFinished only; a listener to finished, which carries a
        // task, hears nothing of it.
        QCOMPARE(finished.count(), 0);
        QVERIFY(!tasks.isRepairing());
        // A recorded call lists the program and its arguments, each followed by a bar: dpkg
        // --configure -a.
        QCOMPARE(AptStandIn::privilegedCalls(standIns()), QStringList{QStringLiteral("dpkg|--configure|-a|")});
        QVERIFY(tasks.start(AptTask::remove(QStringLiteral("zz-base"))));
    }

    // A question from the worker waits for the window's answer; once no window is left to
    // answer, the file is kept without waiting.
    void conffileQuestionWaitsForItsAnswer_data()
    {
        QTest::addColumn<int>("reply"); // 0: keep, 1: the package's, -1: cancelled
        QTest::newRow("kept") << 0;
        QTest::newRow("the package's") << 1;
        QTest::newRow("nobody left") << -1;
    }

    void conffileQuestionWaitsForItsAnswer()
    {
        QFETCH(int, reply);
        ConffileQuestions questions;
        // queued to this thread, as the window gets it
        QList<ConffileQuestion> asked;
        // The context object makes this a queued call into the test's thread, as the signal is
        // emitted from the asking one. Without it the lambda would run in that other thread, and
        // the list would be used by two threads at once.
        connect(&questions, &ConffileQuestions::asked, this,
                [&asked](const ConffileQuestion &question) { asked << question; });
        const ConffileQuestion question{QStringLiteral("/etc/zz.conf"), QStringLiteral("/etc/zz.conf.dpkg-new"),
                                        QString(), QString()};
        // ask() blocks until it is answered, so it needs a thread of its own. With the launch
        // policy left open it might be deferred until get(), and the question would never come up
        // before that.
        std::future<bool> answer = std::async(std::launch::async, [&] { return questions.ask(question); });
        QTRY_COMPARE(asked.count(), 1);
        QCOMPARE(asked.first().path, question.path);
        // Still no result after 100 ms although the question has arrived: ask() is waiting for the
        // reply.
        QCOMPARE(answer.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
        if (reply < 0)
            questions.cancel();
        else
            questions.answer(reply == 1);
        // Both 0 and -1 give false, which keeps the file; only 1 gives true.
        QCOMPARE(answer.get(), reply == 1);
        // Asked on the test's own thread with nobody to reply, so this would hang if a
        // cancellation did not also hold for later questions.
        if (reply < 0)
            QVERIFY(!questions.ask(question));
    }

    // Who holds the lock, from the kernel's list and the process files next to it.
    void lockHolderFound_data()
    {
        QTest::addColumn<QByteArray>("locks"); // %F: the front-end lock, %L: dpkg's own
        QTest::addColumn<qint64>("pid");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("command");
        const QString apt = QStringLiteral("apt (4242)");
        const QString aptCommand = QStringLiteral("apt install zz-base");
        // A lock on some other file: its device and inode match neither of the two lock files, so
        // the pid in that line is not taken.
        QTest::newRow("nobody") << QByteArray("1: POSIX  ADVISORY  WRITE 4242 fe:00:1 0 EOF\n") << qint64(0)
                                << QString() << QString();
        // The first line concerns another file and has to be skipped; the holder, 4242, stands in
        // the second.
        QTest::newRow("front-end lock") << QByteArray(
            "1: FLOCK  ADVISORY  WRITE 7 fe:00:1 0 EOF\n2: POSIX  ADVISORY  WRITE 4242 %F 0 EOF\n")
                                        << qint64(4242) << apt << aptCommand;
        QTest::newRow("dpkg's own lock") << QByteArray("3: POSIX  ADVISORY  WRITE 4242 %L 0 EOF\n") << qint64(4242)
                                         << apt << aptCommand;
        // The arrow marks a process that is still waiting for the lock in the kernel's list.
        QTest::newRow("a waiter holds nothing")
            << QByteArray("1: -> POSIX  ADVISORY  WRITE 4242 %F 0 EOF\n") << qint64(0) << QString() << QString();
        // No process files are written for 5151, so the name falls back to the pid and the command
        // stays empty.
        QTest::newRow("a process gone") << QByteArray("1: POSIX  ADVISORY  WRITE 5151 %F 0 EOF\n") << qint64(5151)
                                        << QStringLiteral("Process 5151") << QString();
        // Such a lock belongs to an open file and not to a process, so the kernel gives -1 as its
        // pid. It still counts as held, which is why isHeld() is compared with pid != 0 and not
        // with pid > 0.
        QTest::newRow("an open file description lock") << QByteArray("1: OFDLCK ADVISORY  WRITE -1 %F 0 EOF\n")
                                                       << qint64(-1) << QStringLiteral("Another program") << QString();
    }

    void lockHolderFound()
    {
        QFETCH(QByteArray, locks);
        QFETCH(qint64, pid);
        QFETCH(QString, name);
        QFETCH(QString, command);
        QTemporaryDir root;
        const SystemPaths paths = SystemPaths::underRoot(root.path());
        const QString ownLock = QFileInfo(paths.dpkgLockFile).path() + QStringLiteral("/lock");
        // Both lock files must exist before their identities are put into the list, since a kernel
        // lock entry names a file by device and inode.
        QVERIFY(TestFiles::write(paths.dpkgLockFile, QByteArray()));
        QVERIFY(TestFiles::write(ownLock, QByteArray()));
        SystemPaths fixture = paths;
        // Only the list of locks is redirected; the comm and cmdline files written below lie next
        // to it, where the search has to find them.
        fixture.procLocks = root.filePath(QStringLiteral("proc/locks"));
        locks.replace("%F", LockHolder::lockIdentity(paths.dpkgLockFile))
            .replace("%L", LockHolder::lockIdentity(ownLock));
        QVERIFY(TestFiles::write(fixture.procLocks, locks));
        QVERIFY(TestFiles::write(root.filePath(QStringLiteral("proc/4242/comm")), "apt\n"));
        // The length is given because the text has NUL bytes between the arguments, and a plain
        // conversion would stop after apt. 4 bytes for apt, 8 for install, each with its NUL, and
        // 7 for zz-base make 19, so the last NUL is left out. The expected command has spaces in
        // place of the NULs.
        QVERIFY(TestFiles::write(root.filePath(QStringLiteral("proc/4242/cmdline")),
                                 QByteArray("apt\0install\0zz-base\0", 19)));

        const LockHolder holder = LockHolder::find(fixture);
        QCOMPARE(holder.pid, pid);
        QCOMPARE(holder.isHeld(), pid != 0);
        if (holder.isHeld())
            QCOMPARE(holder.name(), name);
        QCOMPARE(holder.command, command);
    }
    // Fetching the lists asks for no plan: it runs at once, its progress comes, and a cancel
    // ends it cancelled, said apart when APT had not begun to download; the next task may
    // start then.
    void taskWithoutPlanCancelled_data()
    {
        QTest::addColumn<bool>("fetching");
        QTest::newRow("while downloading") << true;
        QTest::newRow("before the first download") << false;
    }

    void taskWithoutPlanCancelled()
    {
        QFETCH(bool, fetching);
        start();
        const QString fetch = m_work.filePath(QStringLiteral("fetch"));
        const QString privileged = m_work.filePath(QStringLiteral("fetch-privileged"));
        // The script runs for at least 200 times 0.05 s, so 10 s, unless it is interrupted. The
        // sleeps are short because a shell runs its trap only after the current command has ended;
        // one long sleep could hold up the cancellation. The dlstatus line on standard error is
        // what tells the two rows apart.
        QVERIFY(
            TestFiles::write(fetch,
                             "#!/bin/sh\n"
                             "trap 'exit 130' INT\n"
                                 + QByteArray(fetching ? "echo 'dlstatus:1:0.0000:Retrieving file 1 of 3' >&2\n" : "")
                                 + "i=0; while [ $i -lt 200 ]; do sleep 0.05; i=$((i+1)); done\n"
                                   "echo 'Hit:1 http://127.0.0.1/zz ./ InRelease'\n",
                             true));
        // Stands in for the privileged program: shift drops the first argument, and exec puts the
        // fetch script in the place of this shell, so a signal sent to the process reaches the
        // script's trap.
        QVERIFY(
            TestFiles::write(privileged, "#!/bin/sh\nshift\nexec '" + QFile::encodeName(fetch) + "' \"$@\"\n", true));
        SystemPaths paths = m_model->paths();
        paths.privilegedProgram = privileged;
        // The model that start() loaded is replaced, since the privileged program is part of the
        // paths given at construction.
        m_model = std::make_unique<AppManagerModel>(paths);
        AptTaskController tasks(m_model.get());
        QSignalSpy progress(&tasks, &AptTaskController::progress);
        QSignalSpy finished(&tasks, &AptTaskController::finished);

        QVERIFY(tasks.run(AptTask::update()));
        QCOMPARE(tasks.stage(), AptTaskController::Stage::Running);
        QVERIFY(!tasks.run(AptTask::update()));
        // Waiting for the first progress puts the cancellation after the start of the download. In
        // the other row there is no such line, so it is cancelled right away. The text is what
        // follows the third colon of the dlstatus line.
        if (fetching) {
            QVERIFY(progress.wait(10000));
            QCOMPARE(progress.first().at(0).value<AptProgress>().text, QStringLiteral("Retrieving file 1 of 3"));
        }
        QVERIFY(tasks.isCancellable());
        tasks.cancelRunning();
        // 8 s is less than the script's own 10 s, so a cancellation that is not obeyed is unlikely
        // to pass as a normal end.
        QVERIFY(finished.wait(8000));
        QCOMPARE(int(finished.first().at(1).value<AptOutcome>().kind), int(AptOutcome::Kind::Cancelled));
        // Both rows end as Cancelled; this flag alone says whether a download had begun.
        QCOMPARE(finished.first().at(1).value<AptOutcome>().fetching, fetching);
        QVERIFY(tasks.isIdle());
        QVERIFY(tasks.start(AptTask::remove(QStringLiteral("zz-base"))));
    }
};

// Runs with a QCoreApplication only, so the tests need no display.
QTEST_GUILESS_MAIN(TestAptTaskController)
#include "tst_apttaskcontroller.moc"
