// SPDX-License-Identifier: GPL-3.0-or-later
// The window over a fixture status file with APT's extended states: the pane says why a
// package is there, held rows are marked, the leftovers category lists what nothing needs and
// what removed packages left, each kind cleaned with one plan, and Hold / Release run apt-mark
// through the privileged program with their outcome shown.
#include "aptstandin.h"
#include "catalogue.h"
#include "gui/appmanagerwidget.h"
#include "gui/dialogs/aptplandialog.h"
#include "readtext.h"
#include "recordingstandin.h"
#include "testfiles.h"
#include "widgettestmain.h"
#include "worker/appmanagermodel.h"
#include "worker/apttaskcontroller.h"

#include <DListView>

DWIDGET_USE_NAMESPACE

#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QtTest>

namespace {

const QString fixtureDir = QStringLiteral(AM_TEST_DATA_DIR "/readers/install-reasons");

} // namespace

class TestLeftovers : public QObject
{
    Q_OBJECT

private:
    // Declared before the window, so it is destroyed after it and the files outlive their reader.
    QTemporaryDir m_root;
    QByteArray m_path;
    SystemPaths m_paths;
    std::unique_ptr<AppManagerWidget> m_widget;

    // Object names are a contract with the widget: a name or type that does not match gives null,
    // and the callers use the result unchecked.
    template<typename T> T *child(const char *name) const { return m_widget->findChild<T *>(QLatin1String(name)); }
    DListView *list() const { return child<DListView>("listView"); }
    QString outcomeText() const { return ReadText::of(child<QLabel>("outcomeLabel")->text()); }
    QString standIns() const { return m_root.filePath(QStringLiteral("standins")); }

    // Closes the old window before the program is changed, so two never run side by side. Returns
    // once the list has rows, or fails after ten seconds.
    void start(const QString &privileged)
    {
        m_widget.reset();
        m_paths.privilegedProgram = privileged;
        m_widget = std::make_unique<AppManagerWidget>(m_paths, nullptr);
        m_widget->resize(900, 600);
        m_widget->show();
        QTRY_VERIFY_WITH_TIMEOUT(list()->model()->rowCount() > 0, 10000);
    }

    // Compares with the menu's translated text, so the category must be written exactly as shown.
    // A text that matches no entry does nothing, and callers wait for the rows they expect.
    void pick(const char *category)
    {
        for (QAction *action : child<QMenu>("categoryMenu")->actions()) {
            if (action->text() == QString::fromUtf8(category))
                action->trigger();
        }
    }

    QStringList rows() const
    {
        QStringList texts;
        for (int row = 0; row < list()->model()->rowCount(); ++row)
            texts << list()->model()->index(row, 0).data().toString();
        return texts;
    }

    // Takes the row number from the model's list and uses it in the view, which holds only while
    // both have the same order. The closing comparison catches a mismatch, and also a package that
    // is not in the list.
    void show(const QString &pkgName)
    {
        const AppRows shown = m_widget->model()->getShowingAppInfoList();
        for (int row = 0; row < shown.size(); ++row) {
            if (shown.at(row).pkgName == pkgName)
                list()->setCurrentIndex(list()->model()->index(row, 0));
        }
        QCOMPARE(m_widget->model()->getShowingAppInfo().pkgName, pkgName);
    }

    // The plan dialog of the task the window asked for, closed again.
    AptTask plannedTask()
    {
        AptPlanDialog *dialog = nullptr;
        // A default AptTask means that no dialog came in time. The QTRY macros do not fit here, as
        // they return without a value.
        if (!QTest::qWaitFor([&] { return (dialog = m_widget->findChild<AptPlanDialog *>()) != nullptr; }, 10000))
            return AptTask();
        // Copied before the dialog is rejected, since the dialog may be deleted after that.
        const AptTask task = dialog->task();
        const QPointer<AptPlanDialog> closed(dialog);
        dialog->reject();
        AptTaskController *tasks = m_widget->findChild<AptTaskController *>();
        // Waits until the dialog is deleted and the controller idle. Otherwise the next call could
        // find this dialog again instead of its own.
        return QTest::qWaitFor([&] { return closed.isNull() && tasks->isIdle(); }, 10000) ? task : AptTask();
    }

private Q_SLOTS:
    void initTestCase()
    {
        Catalogue::installChinese();
        QVERIFY(m_root.isValid());
        m_paths = SystemPaths::underRoot(m_root.path());
        m_paths.settleMs = 100;
        QVERIFY(TestFiles::write(m_paths.dpkgStatusFile, TestFiles::read(fixtureDir + QStringLiteral("/status"))));
        QVERIFY(TestFiles::write(m_paths.aptExtendedStates,
                                 TestFiles::read(fixtureDir + QStringLiteral("/extended_states"))));
        QVERIFY(QDir().mkpath(m_paths.aptListsDir));
        QVERIFY(QDir().mkpath(m_paths.dpkgInfoDir));
        // APT's simulation answers from a stand-in; the window never runs the real apt-get here.
        QVERIFY(AptStandIn::write(standIns(), m_paths.dpkgStatusFile));
        m_path = qgetenv("PATH");
        // Must come before start(), because processes started by the window look programs up in
        // this PATH.
        qputenv("PATH", QFile::encodeName(AptStandIn::binDir(standIns())) + ':' + m_path);
        start(RecordingStandIn::write(standIns(), QStringLiteral("as-root")));
    }

    void cleanupTestCase()
    {
        // The window goes first, so that it is no longer there when the real apt-get can be found
        // again.
        m_widget.reset();
        qputenv("PATH", m_path);
    }

    // Each text ends with its line feed, so "installed automatically" with nothing after it is not
    // mistaken for the line that goes on to name dependants.
    void paneSaysWhy_data()
    {
        QTest::addColumn<QString>("pkgName");
        QTest::addColumn<QString>("line");

        QTest::newRow("by hand") << "app"
                                 << "由您安装\n";
        QTest::newRow("automatic, with what needs it") << "libfoo"
                                                       << "自动安装，被以下软件包需要：app, orphan\n";
        QTest::newRow("nothing needs it") << "old-lib"
                                          << "自动安装\n您安装的软件已不再需要它：它在“可清理”中。\n";
        QTest::newRow("held") << "helper"
                              << "已锁定：升级时保持其当前版本。\n";
    }

    void paneSaysWhy()
    {
        QFETCH(QString, pkgName);
        QFETCH(QString, line);
        pick("全部应用");
        QTRY_VERIFY(!rows().isEmpty());
        show(pkgName);
        const QString text = child<QTextEdit>("infoEdit")->toPlainText();
        // Only the text before the repository section's heading is searched, so a match further
        // down does not count.
        QVERIFY2(text.section(QStringLiteral("仓库安装包信息"), 0, 0).contains(line), qPrintable(text));
    }

    void heldRowIsMarked()
    {
        pick("全部应用");
        QTRY_VERIFY(rows().contains(QStringLiteral("helper（已锁定）")));
        // The whole row text is compared, so this also shows that app carries no mark.
        QVERIFY(rows().contains(QStringLiteral("app")));
    }

    void leftoversCleanedWithOnePlanEach()
    {
        pick("可清理");
        // Five packages not needed and one with configuration left, in a single list sorted by
        // name. The counts on the label and buttons below follow from it: 6 = 5 + 1.
        QTRY_COMPARE(
            rows(), (QStringList{QStringLiteral("fonts-old（已不需要）"), QStringLiteral("gone（残留配置）"),
                                 QStringLiteral("linux-image-amd64（已不需要）"), QStringLiteral("old-lib（已不需要）"),
                                 QStringLiteral("orphan（已不需要）"), QStringLiteral("orphan-dep（已不需要）")}));
        QCOMPARE(child<QLabel>("countLabel")->text(), QStringLiteral("可清理：共6个"));
        auto *remove = child<QPushButton>("removeNotNeededButton");
        auto *purge = child<QPushButton>("purgeConfigurationButton");
        QVERIFY(remove->isVisible());
        QCOMPARE(remove->text(), QStringLiteral("卸载所有不再需要的软件包（5）"));
        QCOMPARE(purge->text(), QStringLiteral("清除残留配置（1）"));
        // Each click is followed by plannedTask(), which rejects the dialog. Nothing is carried
        // out, so the second plan starts from the same list.
        QTest::mouseClick(remove, Qt::LeftButton);
        QCOMPARE(plannedTask(), AptTask::autoremove());
        QTest::mouseClick(purge, Qt::LeftButton);
        QCOMPARE(plannedTask(), AptTask::purge({QStringLiteral("gone")}));
        // The removed package's pane says what is left of it.
        show(QStringLiteral("gone"));
        QVERIFY(child<QTextEdit>("infoEdit")
                    ->toPlainText()
                    .contains(QStringLiteral("已卸载，但残留了配置文件：它在“可清理”中。\n")));
        pick("全部应用");
        QTRY_VERIFY(!remove->isVisible());
    }

    // An empty call means that the row's program is not the recording one, so no call is compared.
    // The rows rely on app not being held and helper being held when the window opens.
    void holdAndRelease_data()
    {
        QTest::addColumn<QString>("program"); // "recording", "dismissed" or "failing"
        QTest::addColumn<QString>("pkgName");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("outcome");

        QTest::newRow("hold") << "recording"
                              << "app"
                              << "holdAction"
                              << "apt-mark|hold|--|app|"
                              << "app 已锁定：升级时保持其当前版本。";
        QTest::newRow("release") << "recording"
                                 << "helper"
                                 << "releaseAction"
                                 << "apt-mark|unhold|--|helper|"
                                 << "helper 已解除锁定：升级时会再次升级它。";
        // The expected text is built from a refused outcome by the dialog's own function, so a
        // change of wording there needs no change here.
        QTest::newRow("prompt dismissed") << "dismissed"
                                          << "app"
                                          << "holdAction" << QString() << AptPlanDialog::outcomeText(AptTask(), [] {
                                                 AptOutcome refused;
                                                 refused.kind = AptOutcome::Kind::AuthorizationRefused;
                                                 return refused;
                                             }());
        QTest::newRow("apt-mark fails") << "failing"
                                        << "app"
                                        << "holdAction" << QString() << "无法锁定 app。";
    }

    void holdAndRelease()
    {
        QFETCH(QString, program);
        QFETCH(QString, pkgName);
        QFETCH(QString, action);
        QFETCH(QString, call);
        QFETCH(QString, outcome);
        const QString recording = RecordingStandIn::write(standIns(), QStringLiteral("recording"));
        // Rows share this log, so without the removal the release row would also find the call of
        // the hold row.
        QFile::remove(recording + QStringLiteral(".calls"));
        const QString failing = standIns() + QStringLiteral("/failing");
        QVERIFY(TestFiles::write(failing, "#!/bin/sh\necho 'E: Unable to mark it' >&2\nexit 100\n", true));
        start(program == QLatin1String("recording")   ? recording
              : program == QLatin1String("dismissed") ? AptStandIn::dismissed(standIns())
                                                      : failing);
        show(pkgName);
        // Only the one that fits is offered.
        auto *hold = m_widget->findChild<QAction *>(action);
        QVERIFY(hold->isVisible() && hold->isEnabled());
        QVERIFY(!m_widget->findChild<QAction *>(action == QLatin1String("holdAction") ? "releaseAction" : "holdAction")
                     ->isVisible());
        hold->trigger();
        QTRY_COMPARE(outcomeText(), outcome);
        // Compares the whole log with one entry, so a second call would fail as well.
        if (!call.isEmpty())
            QCOMPARE(RecordingStandIn::calls(recording), QStringList{call});
        // The action must be usable again after a refusal or failure too, not just after success.
        QVERIFY(hold->isEnabled());
    }
};

AM_WIDGET_TEST_MAIN(TestLeftovers, Chinese)
#include "tst_leftovers.moc"
