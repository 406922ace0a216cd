// SPDX-License-Identifier: GPL-3.0-or-later
// Taking past runs back with the real APT, as root (scripts/ci.d/41-install.sh runs it): a local
// repository offers zz-app 1.0 and 2.0 with zz-lib, and zz-plugin with zz-base. apt-get makes
// each change, as a user in a terminal would; the window's history shows it newest first and
// takes it back through the plan dialog: an install goes with what came with it, a removal
// comes back at its versions, an upgrade returns to the old version. The privileged program
// is a stand-in that runs its arguments as they are (the test is root already).
#include "gui/appmanagerwidget.h"
#include "gui/dialogs/historydialog.h"
#include "gui/mainwindow.h"
#include "localaptrepo.h"
#include "readtext.h"
#include "toolrun.h"
#include "widgettestmain.h"
#include "worker/appmanagermodel.h"

#include <DDialog>

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeView>
#include <QtTest>

#include <unistd.h>

DWIDGET_USE_NAMESPACE

namespace {

const char kSourcesList[] = "/etc/apt/sources.list.d/zz-undo-tests.list";
const QStringList kThrowaways{QStringLiteral("zz-app"), QStringLiteral("zz-lib"), QStringLiteral("zz-base"),
                              QStringLiteral("zz-plugin")};

// APT's lists as the failure message shows them.
QString listingText(const AptPlan::Listing &listing)
{
    return QStringLiteral("removed [%1] installed [%2] upgraded [%3] downgraded [%4]")
        .arg(listing.removed.join(QStringLiteral(", ")), listing.installed.join(QStringLiteral(", ")),
             listing.upgraded.join(QStringLiteral(", ")), listing.downgraded.join(QStringLiteral(", ")));
}

void purgeThrowaways()
{
    ToolRun::dpkg(QStringList{QStringLiteral("--purge")} + kThrowaways);
}

} // namespace

class TestUndoSystem : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    LocalAptRepo m_repo{QStringLiteral("zz-undo")};
    std::unique_ptr<MainWindow> m_window;
    AppManagerWidget *m_widget = nullptr;

    // apt-get as a user in a terminal: its run goes into APT's history log.
    void aptGet(const QStringList &arguments)
    {
        const ToolRun run = ToolRun::run(QStringLiteral("apt-get"), QStringList{QStringLiteral("-y")} + arguments);
        QVERIFY2(run.ok(), qPrintable(run.failureText()));
    }

    // The newest run of the history, once it is the one of apt-get with arguments, taken
    // back through its plan dialog.
    void takeBackNewest(const QString &arguments)
    {
        m_widget->showHistory();
        auto *history = m_widget->findChild<HistoryDialog *>();
        QVERIFY(history);
        auto *tree = history->findChild<QTreeView *>(QStringLiteral("historyTree"));
        QVERIFY(tree);
        const QAbstractItemModel *runs = tree->model();
        // What the view lists first, should it not come.
        const auto newest = [runs] {
            QStringList rows;
            for (int row = 0; row < qMin(runs->rowCount(), 4); ++row)
                rows << runs->index(row, 0).data().toString() + QLatin1Char(' ')
                            + runs->index(row, 1).data().toString();
            return rows.join(QLatin1String(" | "));
        };
        QTRY_VERIFY2_WITH_TIMEOUT(
            runs->rowCount() > 0
                && runs->index(0, 1).data().toString().endsWith(QStringLiteral("apt-get ") + arguments),
            qPrintable(newest()), 60000);
        tree->setCurrentIndex(runs->index(0, 0));
        QSignalSpy planned(m_widget->model(), &AppManagerModel::aptTaskPlanned);
        QSignalSpy finished(m_widget->model(), &AppManagerModel::aptTaskFinished);
        history->findChild<QPushButton *>(QStringLiteral("undoButton"))->click();
        DDialog *plan = nullptr;
        QVERIFY(QTest::qWaitFor(
            [&] {
                plan = history->findChild<DDialog *>(QStringLiteral("aptPlanDialog"));
                return plan && plan->isVisible();
            },
            60000));
        QVERIFY(ReadText::of(plan->title()).startsWith(QStringLiteral("Take back")));
        plan->findChild<QAbstractButton *>(QStringLiteral("confirmButton"))->click();
        auto *note = history->findChild<QLabel *>(QStringLiteral("historyNote"));
        QTRY_VERIFY_WITH_TIMEOUT(!note->isHidden() && !ReadText::of(note->text()).isEmpty(), 120000);
        // "Done: installed …; removed …." for a run that also removes or several packages that
        // come back, "Installed: …." or "Downgraded: …." for one.
        QCOMPARE(planned.size(), 1);
        QCOMPARE(finished.size(), 1);
        const QString lists = QStringLiteral("planned %1; APT listed %2")
                                  .arg(listingText(planned.at(0).at(1).value<AptPlan>().listing()),
                                       listingText(finished.at(0).at(1).value<AptOutcome>().listed));
        const QString said = ReadText::of(note->text());
        QVERIFY2(said.startsWith(QStringLiteral("Done")) || said.startsWith(QStringLiteral("Installed"))
                     || said.startsWith(QStringLiteral("Downgraded")) || said.startsWith(QStringLiteral("Upgraded"))
                     || said.startsWith(QStringLiteral("Changes made")),
                 qPrintable(said + QLatin1Char('\n') + lists));
        history->close();
        QTRY_VERIFY(!m_widget->findChild<HistoryDialog *>());
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (::geteuid() != 0)
            QFAIL("needs root: it installs packages with the real apt-get");
        QVERIFY(m_dir.isValid());
        purgeThrowaways();
        const QList<LocalAptRepo::Package> packages{
            {QStringLiteral("zz-lib"), QStringLiteral("1.0"), QString()},
            {QStringLiteral("zz-app"), QStringLiteral("1.0"), QStringLiteral("zz-lib (>= 1.0)")},
            {QStringLiteral("zz-app"), QStringLiteral("2.0"), QStringLiteral("zz-lib (>= 1.0)")},
            {QStringLiteral("zz-base"), QStringLiteral("1.0"), QString()},
            {QStringLiteral("zz-plugin"), QStringLiteral("1.0"), QStringLiteral("zz-base")},
        };
        for (const LocalAptRepo::Package &package : packages)
            QVERIFY2(m_repo.add(package), qPrintable(m_repo.errorText()));
        QVERIFY2(m_repo.publish(), qPrintable(m_repo.errorText()));
        QVERIFY2(m_repo.enable(QString::fromLatin1(kSourcesList)), qPrintable(m_repo.errorText()));

        SystemPaths paths;
        QVERIFY2(m_repo.programPaths(m_dir.path(), paths), qPrintable(m_repo.errorText()));
        m_window = std::make_unique<MainWindow>(paths);
        m_widget = m_window->appManagerWidget();
        m_window->show();
        QTRY_VERIFY_WITH_TIMEOUT(!m_widget->model()->getAppInfoList().isEmpty(), 120000);
    }

    void cleanupTestCase()
    {
        m_window.reset();
        purgeThrowaways();
        m_repo.disable();
    }

    void undoInstallRemovesWhatCame()
    {
        aptGet({QStringLiteral("install"), QStringLiteral("zz-app=1.0")});
        QCOMPARE(ToolRun::installedVersion(QStringLiteral("zz-lib")), QStringLiteral("1.0"));
        takeBackNewest(QStringLiteral("-y install zz-app=1.0"));
        QCOMPARE(ToolRun::installedVersion(QStringLiteral("zz-app")), QString());
        QCOMPARE(ToolRun::installedVersion(QStringLiteral("zz-lib")), QString());
    }

    void undoRemovalBringsBothBack()
    {
        aptGet({QStringLiteral("install"), QStringLiteral("zz-plugin")});
        aptGet({QStringLiteral("remove"), QStringLiteral("zz-base")});
        QCOMPARE(ToolRun::installedVersion(QStringLiteral("zz-plugin")), QString());
        takeBackNewest(QStringLiteral("-y remove zz-base"));
        QCOMPARE(ToolRun::installedVersion(QStringLiteral("zz-base")), QStringLiteral("1.0"));
        QCOMPARE(ToolRun::installedVersion(QStringLiteral("zz-plugin")), QStringLiteral("1.0"));
    }

    void undoUpgradeGoesBack()
    {
        aptGet({QStringLiteral("install"), QStringLiteral("zz-app=1.0")});
        aptGet({QStringLiteral("install"), QStringLiteral("zz-app=2.0")});
        takeBackNewest(QStringLiteral("-y install zz-app=2.0"));
        QCOMPARE(ToolRun::installedVersion(QStringLiteral("zz-app")), QStringLiteral("1.0"));
    }
};

AM_WIDGET_TEST_MAIN(TestUndoSystem, AsRun)
#include "tst_undo_system.moc"
