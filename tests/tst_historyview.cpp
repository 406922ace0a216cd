// SPDX-License-Identifier: GPL-3.0-or-later
// The history view over fixture logs: the runs newest first with their packages grouped,
// the search, the logs that could not be read, and the run handed on to be taken back.

#include "support/widgettestmain.h"

#include "gui/appmanagerwidget.h"
#include "gui/dialogs/aptplandialog.h"
#include "gui/dialogs/historydialog.h"
#include "gui/mainwindow.h"
#include "io/systempaths.h"
#include "worker/appmanagermodel.h"

#include <DTitlebar>

#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <sys/stat.h>

namespace {

const QString fixtureRoot = QStringLiteral(AM_TEST_DATA_DIR "/history");

QTreeWidget *treeOf(HistoryDialog &dialog)
{
    return dialog.findChild<QTreeWidget *>(QStringLiteral("historyTree"));
}

// The times of the rows shown, top to bottom.
QStringList shownTimes(HistoryDialog &dialog)
{
    QStringList times;
    QTreeWidget *tree = treeOf(dialog);
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        if (!tree->topLevelItem(i)->isHidden())
            times << tree->topLevelItem(i)->text(0);
    }
    return times;
}

} // namespace

class TestHistoryView : public QObject
{
    Q_OBJECT

private slots:
    void runsWithGroupedPackages();
    void search_data();
    void search();
    void unreadableLog();
    void takeBackHandsOnTheRun();
    void openedFromTheMenuAndTheKeyboard();
    void whatCannotBeTakenBackIsNamed_data();
    void whatCannotBeTakenBackIsNamed();
    void outcomeOfARunThatAlsoRemoves_data();
    void outcomeOfARunThatAlsoRemoves();
};

void TestHistoryView::runsWithGroupedPackages()
{
    AppManagerModel model(SystemPaths::underRoot(fixtureRoot));
    HistoryDialog dialog(&model, nullptr);
    QTreeWidget *tree = treeOf(dialog);
    QTRY_COMPARE(tree->topLevelItemCount(), 10);
    QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("2026-12-31 12:00:00"));
    QVERIFY(tree->topLevelItem(0)->text(1).startsWith(QStringLiteral("dpkg")));
    QVERIFY(dialog.findChild<QLabel *>(QStringLiteral("historyProblems"))->isHidden());

    QTreeWidgetItem *install = tree->topLevelItem(5);
    QCOMPARE(install->text(1), QStringLiteral("apt-get install hello"));
    QCOMPARE(install->text(2), QStringLiteral("requested by alice (1000)"));
    install->setExpanded(true);
    QCOMPARE(install->childCount(), 1);
    QTreeWidgetItem *installed = install->child(0);
    QCOMPARE(installed->text(0), QStringLiteral("Installed (2)"));
    // What was asked for first; what came along after it, marked.
    QCOMPARE(installed->child(0)->text(0), QStringLiteral("hello:amd64"));
    QVERIFY(installed->child(0)->text(2).isEmpty());
    QCOMPARE(installed->child(1)->text(0), QStringLiteral("libhello1:amd64"));
    QVERIFY(installed->child(1)->text(2).contains(QStringLiteral("automatic")));

    QTreeWidgetItem *upgrade = tree->topLevelItem(4);
    upgrade->setExpanded(true);
    QCOMPARE(upgrade->childCount(), 2);
    QCOMPARE(upgrade->child(0)->text(0), QStringLiteral("Upgraded (2)"));
    QCOMPARE(upgrade->child(0)->child(0)->text(1), QStringLiteral("2.10-3 → 2.10-4"));
    QCOMPARE(upgrade->child(1)->text(0), QStringLiteral("Removed (1)"));
}

void TestHistoryView::search_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("times");

    QTest::newRow("a package that came along")
        << "libhello1" << QStringList{"2026-12-28 18:30:00", "2026-12-20 09:00:00"};
    QTest::newRow("a command, in any case") << "APT UPGRADE" << QStringList{"2026-12-28 18:30:00"};
    QTest::newRow("a package of dpkg alone")
        << "localtool" << QStringList{"2026-12-31 12:00:00", "2026-12-31 10:00:01", "2026-10-02 08:00:00"};
    QTest::newRow("nothing") << "zz-none" << QStringList();
}

void TestHistoryView::search()
{
    QFETCH(QString, text);
    QFETCH(QStringList, times);
    AppManagerModel model(SystemPaths::underRoot(fixtureRoot));
    HistoryDialog dialog(&model, nullptr);
    QTRY_COMPARE(treeOf(dialog)->topLevelItemCount(), 10);
    dialog.findChild<QLineEdit *>(QStringLiteral("historySearch"))->setText(text);
    QCOMPARE(shownTimes(dialog), times);
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("historyStatus"))->isHidden(), !times.isEmpty());
}

void TestHistoryView::unreadableLog()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString apt = root.path() + QStringLiteral("/var/log/apt");
    QVERIFY(QDir().mkpath(apt));
    QVERIFY(
        QFile::copy(fixtureRoot + QStringLiteral("/var/log/apt/history.log"), apt + QStringLiteral("/history.log")));
    const QString fifo = apt + QStringLiteral("/history.log.1.gz");
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);

    AppManagerModel model(SystemPaths::underRoot(root.path()));
    HistoryDialog dialog(&model, nullptr);
    QTRY_COMPARE(treeOf(dialog)->topLevelItemCount(), 3);
    const QLabel *problems = dialog.findChild<QLabel *>(QStringLiteral("historyProblems"));
    QVERIFY(!problems->isHidden());
    QVERIFY2(problems->text().contains(fifo), qPrintable(problems->text()));
}

void TestHistoryView::takeBackHandsOnTheRun()
{
    AppManagerModel model(SystemPaths::underRoot(fixtureRoot));
    HistoryDialog dialog(&model, nullptr);
    QTreeWidget *tree = treeOf(dialog);
    QTRY_COMPARE(tree->topLevelItemCount(), 10);
    auto *undo = dialog.findChild<QPushButton *>(QStringLiteral("undoButton"));
    QVERIFY(!undo->isEnabled());

    QSignalSpy requested(&dialog, &HistoryDialog::undoRequested);
    // A package row stands for its run.
    tree->topLevelItem(4)->setExpanded(true);
    tree->setCurrentItem(tree->topLevelItem(4)->child(0)->child(0));
    QVERIFY(undo->isEnabled());
    undo->click();
    QCOMPARE(requested.size(), 1);
    QCOMPARE(requested.at(0).at(0).value<HistoryEntry>().commandLine, QStringLiteral("apt upgrade"));

    // Not while another change is on its way, nor for a run the search hides.
    dialog.setUndoAllowed(false);
    QVERIFY(!undo->isEnabled());
    dialog.setUndoAllowed(true);
    dialog.findChild<QLineEdit *>(QStringLiteral("historySearch"))->setText(QStringLiteral("localtool"));
    QVERIFY(!undo->isEnabled());
}

void TestHistoryView::openedFromTheMenuAndTheKeyboard()
{
    MainWindow window(SystemPaths::underRoot(fixtureRoot));
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto *action = window.titlebar()->menu()->findChild<QAction *>(QStringLiteral("historyAction"));
    QVERIFY(action);
    action->trigger();
    QTRY_VERIFY(window.findChild<HistoryDialog *>() && window.findChild<HistoryDialog *>()->isVisible());
    HistoryDialog *dialog = window.findChild<HistoryDialog *>();
    // Asked for again, the same one comes to the front.
    action->trigger();
    QCOMPARE(window.findChildren<HistoryDialog *>().size(), 1);
    dialog->close();
    QTRY_VERIFY(!window.findChild<HistoryDialog *>());

    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_H, Qt::ControlModifier);
    QTRY_VERIFY(window.findChild<HistoryDialog *>() && window.findChild<HistoryDialog *>()->isVisible());
}

void TestHistoryView::whatCannotBeTakenBackIsNamed_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("note");

    // The fixture tree installs nothing and its repositories offer nothing.
    QTest::newRow("installed, gone since") << 5 << "Nothing of this run is left to take back.";
    QTest::newRow("versions no repository offers")
        << 4
        << "No repository offers these versions any more; they cannot be brought back: hello 2.10-3, libhello1 2.10-3, "
           "oldtool 1.0.";
}

void TestHistoryView::whatCannotBeTakenBackIsNamed()
{
    QFETCH(int, row);
    QFETCH(QString, note);
    AppManagerWidget widget(SystemPaths::underRoot(fixtureRoot), nullptr);
    widget.showHistory();
    auto *dialog = widget.findChild<HistoryDialog *>();
    QVERIFY(dialog);
    QTreeWidget *tree = treeOf(*dialog);
    QTRY_COMPARE(tree->topLevelItemCount(), 10);
    tree->setCurrentItem(tree->topLevelItem(row));
    dialog->findChild<QPushButton *>(QStringLiteral("undoButton"))->click();
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("historyNote"))->text(), note);
    QVERIFY(!dialog->findChild<QLabel *>(QStringLiteral("historyNote"))->isHidden());
}

void TestHistoryView::outcomeOfARunThatAlsoRemoves_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("installed"); // as APT listed them
    QTest::addColumn<QStringList>("downgraded");
    QTest::addColumn<QStringList>("removed");
    QTest::addColumn<QString>("text");

    QTest::newRow("removals only") << QStringList{"zz-app:amd64-", "zz-lib:amd64-"} << QStringList() << QStringList()
                                   << QStringList{"zz-app (1.0)", "zz-lib (1.0)"} << "Done: removed zz-app, zz-lib.";
    QTest::newRow("both ways") << QStringList{"zz-app:amd64=1.0", "zz-old-"} << QStringList{"zz-lib (1.0)"}
                               << QStringList{"zz-app (2.0 => 1.0)"} << QStringList{"zz-old (3.0)"}
                               << "Done: installed zz-lib; downgraded zz-app; removed zz-old.";
    // A run that names no removal keeps the words of an install.
    QTest::newRow("install only") << QStringList{"zz-app:amd64=1.0"} << QStringList{"zz-app (1.0)"} << QStringList()
                                  << QStringList() << "Installed: zz-app 1.0.";
}

void TestHistoryView::outcomeOfARunThatAlsoRemoves()
{
    QFETCH(QStringList, entries);
    AptOutcome outcome;
    outcome.kind = AptOutcome::Kind::Done;
    QFETCH(QStringList, installed);
    QFETCH(QStringList, downgraded);
    QFETCH(QStringList, removed);
    outcome.listed.installed = installed;
    outcome.listed.downgraded = downgraded;
    outcome.listed.removed = removed;
    QTEST(AptPlanDialog::outcomeText(AptTask::changes(entries), outcome), "text");
}

AM_WIDGET_TEST_MAIN(TestHistoryView, AsRun)
#include "tst_historyview.moc"
