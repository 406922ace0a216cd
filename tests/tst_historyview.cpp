// SPDX-License-Identifier: GPL-3.0-or-later
// The history view over fixture logs: the runs newest first with their packages grouped,
// the search, the logs that could not be read, and the run handed on to be taken back.

#include "support/widgettestmain.h"

#include "gui/appmanagerwidget.h"
#include "gui/dialogs/aptplandialog.h"
#include "gui/dialogs/historydialog.h"
#include "gui/dialogs/historymodel.h"
#include "gui/mainwindow.h"
#include "history/historyreader.h"
#include "io/systempaths.h"
#include "readtext.h"
#include "testfiles.h"
#include "worker/appmanagermodel.h"

#include <DTitlebar>

#include <QAbstractButton>
#include <QDateTime>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextDocumentFragment>
#include <QTreeView>
#include <QTreeWidget>

#include <sys/stat.h>

namespace {

// Checks the history dialog through its widgets, found by object name, both on its own over an
// AppManagerModel and inside AppManagerWidget or MainWindow. The fixture logs supply the runs; the
// tests wait until the expected number of runs is in the tree, and only then address them by row,
// so those numbers hang on the fixture's contents. Searching, taking back and reading again are
// tried as a user would do them, by text set, rows selected and buttons clicked. The texts for
// command lines and for outcomes are checked without logs, on values built by hand.
const QString fixtureRoot = QStringLiteral(AM_TEST_DATA_DIR "/history");

QTreeView *treeOf(HistoryDialog &dialog)
{
    // The name must match the one the dialog gives its tree: findChild returns null otherwise, and
    // the helpers below use the result as it is.
    return dialog.findChild<QTreeView *>(QStringLiteral("historyTree"));
}

int runCount(HistoryDialog &dialog)
{
    // Without a parent, rowCount counts top-level rows only, so the groups and packages under a
    // run do not add to it. While a search is on, only the runs left are counted.
    return treeOf(dialog)->model()->rowCount();
}

// The text of a row: a run's (parent invalid), or of a row below it.
QString text(HistoryDialog &dialog, int row, int column, const QModelIndex &parent = QModelIndex())
{
    // Column 0 of a run is its time, 1 its command, 2 who asked for it. A row that does not exist
    // has an invalid index, whose data is an empty string, so an emptiness check alone does not
    // prove that the row is there.
    return treeOf(dialog)->model()->index(row, column, parent).data().toString();
}

// The times of the runs shown, top to bottom.
QStringList shownTimes(HistoryDialog &dialog)
{
    QStringList times;
    for (int i = 0; i < runCount(dialog); ++i)
        times << text(dialog, i, 0);
    return times;
}

} // namespace

// Qt Test runs the private slots in the order declared; one ending in _data is no test itself but
// fills the table for the slot of the same name. The class has no fields, so the tests share
// nothing but the fixture tree. As the class stands in a .cpp file, its moc output is included at
// the end.
class TestHistoryView : public QObject
{
    Q_OBJECT

private slots:
    void runsWithGroupedPackages();
    void commandAsAUserReadsIt_data();
    void commandAsAUserReadsIt();
    void longCommandEndsInTheView();
    void search_data();
    void search();
    void unreadableLog();
    void followsTheLogs();
    void takeBackHandsOnTheRun();
    void openedFromTheMenuAndTheKeyboard();
    void whatCannotBeTakenBackIsNamed_data();
    void whatCannotBeTakenBackIsNamed();
    void planDialogSaysThePurpose();
    void outcomeOfARunThatAlsoRemoves_data();
    void outcomeOfARunThatAlsoRemoves();
};

void TestHistoryView::runsWithGroupedPackages()
{
    AppManagerModel model(SystemPaths::underRoot(fixtureRoot));
    HistoryDialog dialog(&model, nullptr);
    // Ten is the number of runs in the whole fixture. A run added there changes this count here
    // and in the other tests that wait for it, and shifts the row numbers of the runs older than
    // it.
    QTRY_COMPARE(runCount(dialog), 10);
    QCOMPARE(text(dialog, 0, 0), QStringLiteral("2026-12-31 12:00:00"));
    QVERIFY(text(dialog, 0, 1).startsWith(QStringLiteral("dpkg")));
    // The dialog is never shown here, so isVisible() would be false for its labels in any case.
    // isHidden() tells whether the label itself was hidden.
    QVERIFY(dialog.findChild<QLabel *>(QStringLiteral("historyProblems"))->isHidden());
    QVERIFY(dialog.findChild<QLabel *>(QStringLiteral("historyStatus"))->isHidden());

    QAbstractItemModel *runs = treeOf(dialog)->model();
    const QModelIndex install = runs->index(5, 0);
    QCOMPARE(text(dialog, 5, 1), QStringLiteral("apt-get install hello"));
    QCOMPARE(text(dialog, 5, 2), QStringLiteral("requested by alice (1000)"));
    // The tree has three levels: run, kind of change, package. This run only installed, so it has
    // a single group, and its two packages are below that.
    QCOMPARE(runs->rowCount(install), 1);
    const QModelIndex installed = runs->index(0, 0, install);
    QCOMPARE(installed.data().toString(), QStringLiteral("Installed (2)"));
    // What was asked for first; what came along after it, marked.
    QCOMPARE(text(dialog, 0, 0, installed), QStringLiteral("hello:amd64"));
    // The line above has already shown that this row exists, so empty here really means no mark.
    QVERIFY(text(dialog, 0, 2, installed).isEmpty());
    QCOMPARE(text(dialog, 1, 0, installed), QStringLiteral("libhello1:amd64"));
    QVERIFY(text(dialog, 1, 2, installed).contains(QStringLiteral("automatic")));
    // Opened, a run shows its groups open.
    treeOf(dialog)->expand(install);
    QVERIFY(treeOf(dialog)->isExpanded(installed));

    const QModelIndex upgrade = runs->index(4, 0);
    // One run can have several groups: this one upgraded two packages and removed one.
    QCOMPARE(runs->rowCount(upgrade), 2);
    const QModelIndex upgraded = runs->index(0, 0, upgrade);
    QCOMPARE(upgraded.data().toString(), QStringLiteral("Upgraded (2)"));
    QCOMPARE(text(dialog, 0, 1, upgraded), QStringLiteral("2.10-3 → 2.10-4"));
    QCOMPARE(text(dialog, 1, 0, upgrade), QStringLiteral("Removed (1)"));
    // A package row is a leaf.
    QCOMPARE(runs->rowCount(runs->index(0, 0, upgraded)), 0);
}

void TestHistoryView::commandAsAUserReadsIt_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("shown");
    // Each -o goes together with the word after it, so the four pairs vanish and "apt-get install
    // zz-app=2.0" is left.
    QTest::newRow("this program's own run")
        << "apt-get -o APT::Get::Assume-Yes=false -o APT::Get::Assume-No=false -o quiet=0 -o APT::Status-Fd=2 "
           "install zz-app=2.0"
        << "apt-get install zz-app=2.0";
    // The same option in its three other spellings: value joined to -o, value as the next word
    // after --option, and value after an equals sign.
    QTest::newRow("joined and long forms") << "apt-get -oDebug::NoLocking=1 --option quiet=0 --option=Dpkg::Use-Pty=0 "
                                              "remove zz-old"
                                           << "apt-get remove zz-old";
    QTest::newRow("other options stay") << "apt-get install -y --no-install-recommends xdotool"
                                        << "apt-get install -y --no-install-recommends xdotool";
    // The -o has no word after it to take along; it is dropped alone, and the package before it
    // stays.
    QTest::newRow("an option without its value, last") << "apt-get install zz-app -o"
                                                       << "apt-get install zz-app";
}

void TestHistoryView::commandAsAUserReadsIt()
{
    QFETCH(QString, line);
    HistoryEntry entry;
    entry.commandLine = line;
    // Index 1 is the command's column. QTEST compares with the "shown" column of the current data
    // row.
    QTEST(HistoryModel::entryTexts(entry).at(1), "shown");
    // The tooltip has the line whole.
    QString tip = QTextDocumentFragment::fromHtml(HistoryModel::commandToolTip(line)).toPlainText();
    // Line breaks in the tooltip come out of the plain text as separators or newlines. Each is
    // turned back into a space so that the text can be compared with the one-line command.
    tip.replace(QChar::LineSeparator, QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    QCOMPARE(tip, line);
}

void TestHistoryView::longCommandEndsInTheView()
{
    QTemporaryDir root;
    // An empty root has no logs, so the only run in the view will be the one set by hand below.
    AppManagerModel model(SystemPaths::underRoot(root.path()));
    HistoryDialog dialog(&model, nullptr);
    dialog.resize(640, 420);
    dialog.show();
    // Column widths are measured below, which needs a window that has really been laid out at its
    // size.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *status = dialog.findChild<QLabel *>(QStringLiteral("historyStatus"));
    // Waits until the model's own, empty reading has been shown. Coming later, it could take the
    // place of the history set below.
    QTRY_COMPARE(ReadText::of(status->text()), HistoryDialog::tr("The logs record no package changes."));
    PackageHistory history;
    HistoryEntry entry;
    entry.start = 1798761600;
    // 16 characters and 40 times 11 make 456, far more than a window 640 pixels wide can show on
    // one line.
    entry.commandLine = QStringLiteral("apt-get install ") + QStringLiteral("zz-app=2.0 ").repeated(40);
    entry.requestedBy = QStringLiteral("alice (1000)");
    history.entries << entry;
    dialog.setHistory(history);
    QTreeView *tree = treeOf(dialog);
    QTRY_COMPARE(tree->model()->rowCount(), 1);
    // Cut in the view, with who asked for it still in sight: nothing to scroll sideways to.
    QVERIFY2(tree->header()->length() <= tree->viewport()->width(),
             qPrintable(QString::number(tree->header()->length())));
    // A column squeezed to nothing would also make the header fit, so the check above needs these
    // two lower limits beside it.
    QVERIFY(tree->header()->sectionSize(2) > 0);
    QVERIFY(tree->header()->sectionSize(1) > 100);
}

void TestHistoryView::search_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("times");

    // The package was not named in the install's command, so this row passes only if the packages
    // of a run are searched too.
    QTest::newRow("a package that came along")
        << "libhello1" << QStringList{"2026-12-28 18:30:00", "2026-12-20 09:00:00"};
    QTest::newRow("a command, in any case") << "APT UPGRADE" << QStringList{"2026-12-28 18:30:00"};
    QTest::newRow("a package of dpkg alone")
        << "localtool" << QStringList{"2026-12-31 12:00:00", "2026-12-31 10:00:01", "2026-10-02 08:00:00"};
    QTest::newRow("nothing") << "zz-none" << QStringList();
}

void TestHistoryView::search()
{
    QFETCH(QString, search);
    QFETCH(QStringList, times);
    AppManagerModel model(SystemPaths::underRoot(fixtureRoot));
    HistoryDialog dialog(&model, nullptr);
    // The runs have to be there before the search is set: the result is compared once, without
    // waiting, and an unfilled tree would show nothing.
    QTRY_COMPARE(runCount(dialog), 10);
    dialog.findChild<QLineEdit *>(QStringLiteral("historySearch"))->setText(search);
    QCOMPARE(shownTimes(dialog), times);
    // The status label shows exactly when the search leaves no run, as in the "nothing" row.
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
    // Named like a rotated log so that the reader takes it up. A fifo is no regular file whoever
    // runs the test, while root would read past missing permissions. With no writer, a plain open
    // for reading would block, so the test also shows that the reading does not hang on it.
    const QString fifo = apt + QStringLiteral("/history.log.1.gz");
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);

    AppManagerModel model(SystemPaths::underRoot(root.path()));
    HistoryDialog dialog(&model, nullptr);
    // The runs of the readable log still show beside the complaint: one bad log does not cost the
    // others.
    QTRY_COMPARE(runCount(dialog), 3);
    const QLabel *problems = dialog.findChild<QLabel *>(QStringLiteral("historyProblems"));
    QVERIFY(!problems->isHidden());
    QVERIFY2(ReadText::of(problems->text()).contains(fifo), qPrintable(ReadText::of(problems->text())));
}

// APT writes its entry's end after dpkg's last change to the status, so the reload that change
// brings may read the log before it: the open view follows the logs themselves.
void TestHistoryView::followsTheLogs()
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("root"));
    // A copy, since the test appends to a log and the other tests count on the fixture's ten runs.
    QVERIFY(TestFiles::copyTree(fixtureRoot, root));
    SystemPaths paths = SystemPaths::underRoot(root);
    paths.settleMs = 100;
    AppManagerWidget widget(paths, nullptr);
    widget.showHistory();
    auto *dialog = widget.findChild<HistoryDialog *>();
    QVERIFY(dialog);
    QTRY_COMPARE(runCount(*dialog), 10);
    // Counts from here on, once the first runs are shown.
    QSignalSpy reloaded(widget.model(), &AppManagerModel::loadAppInfosFinished);

    QFile log(root + QStringLiteral("/var/log/apt/history.log"));
    QVERIFY(log.open(QIODevice::Append));
    log.write("\nStart-Date: 2027-01-02  10:00:00\nCommandline: apt-get install zz-new\n"
              "Install: zz-new:amd64 (1.0)\nEnd-Date: 2027-01-02  10:00:01\n");
    // QFile buffers what is written; closing it brings the entry to the disk, where the change can
    // be noticed.
    log.close();
    // The ten runs and the new one, which is the latest and so comes in row 0.
    QTRY_COMPARE(runCount(*dialog), 11);
    QCOMPARE(text(*dialog, 0, 1), QStringLiteral("apt-get install zz-new"));
    // the package database did not change: nothing else is read again
    QCOMPARE(reloaded.size(), 0);
}

void TestHistoryView::takeBackHandsOnTheRun()
{
    AppManagerModel model(SystemPaths::underRoot(fixtureRoot));
    HistoryDialog dialog(&model, nullptr);
    QTreeView *tree = treeOf(dialog);
    QTRY_COMPARE(runCount(dialog), 10);
    auto *undo = dialog.findChild<QPushButton *>(QStringLiteral("undoButton"));
    // No run is current yet, so there is nothing to take back.
    QVERIFY(!undo->isEnabled());

    QSignalSpy requested(&dialog, &HistoryDialog::undoRequested);
    // A package row stands for its run.
    const QModelIndex upgrade = tree->model()->index(4, 0);
    // From the inside out: the run in row 4, its first group, that group's first package. The
    // request must still carry the entry of the run.
    tree->setCurrentIndex(tree->model()->index(0, 0, tree->model()->index(0, 0, upgrade)));
    QVERIFY(undo->isEnabled());
    undo->click();
    QCOMPARE(requested.size(), 1);
    QCOMPARE(requested.at(0).at(0).value<HistoryEntry>().commandLine, QStringLiteral("apt upgrade"));

    // Read again (after a reload), the same run stays current, and what became of it stays said.
    dialog.showNote(QStringLiteral("Done."));
    // The entries read here are new objects, so the dialog cannot find the run again by holding on
    // to the old one.
    dialog.setHistory(HistoryReader::read(SystemPaths::underRoot(fixtureRoot)));
    // A failed QVERIFY leaves the test, which keeps the next line from dereferencing nothing.
    QVERIFY(dialog.currentEntry());
    QCOMPARE(dialog.currentEntry()->commandLine, QStringLiteral("apt upgrade"));
    QVERIFY(!dialog.findChild<QLabel *>(QStringLiteral("historyNote"))->isHidden());

    // Not while another change is on its way, nor for a run the search hides.
    dialog.setUndoAllowed(false);
    QVERIFY(!undo->isEnabled());
    // Allowed again first, so that only the search can be what turns the button off below.
    // "localtool" leaves three runs, and the upgrade is not among them.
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
    // The closed dialog must be gone as a child of the window, or the lookup after the key press
    // would find the old one.
    QTRY_VERIFY(!window.findChild<HistoryDialog *>());

    window.activateWindow();
    // A shortcut reaches only the active window, and the dialog just closed may have held that
    // place.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_H, Qt::ControlModifier);
    QTRY_VERIFY(window.findChild<HistoryDialog *>() && window.findChild<HistoryDialog *>()->isVisible());
}

void TestHistoryView::whatCannotBeTakenBackIsNamed_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("note");

    // The fixture tree's repositories offer nothing.
    QTest::newRow("a reinstall") << 1 << "This run changed no version: there is nothing to take back.";
    // The upgrade in row 4 replaced hello and libhello1 2.10-3 and removed oldtool 1.0. Taking it
    // back needs all three old versions, so the note names all three.
    QTest::newRow("versions no repository offers")
        << 4
        << "No repository offers these versions any more; they cannot be brought back: hello 2.10-3, libhello1 2.10-3, "
           "oldtool 1.0.";
}

void TestHistoryView::whatCannotBeTakenBackIsNamed()
{
    QFETCH(int, row);
    QFETCH(QString, note);
    // The dialog by itself only emits undoRequested; the whole widget is needed for something to
    // answer it with a note.
    AppManagerWidget widget(SystemPaths::underRoot(fixtureRoot), nullptr);
    widget.showHistory();
    auto *dialog = widget.findChild<HistoryDialog *>();
    QVERIFY(dialog);
    QTreeView *tree = treeOf(*dialog);
    QTRY_COMPARE(runCount(*dialog), 10);
    tree->setCurrentIndex(tree->model()->index(row, 0));
    dialog->findChild<QPushButton *>(QStringLiteral("undoButton"))->click();
    // Compared right after the click, without waiting: the refusal has to be there when click()
    // returns.
    QCOMPARE(ReadText::of(dialog->findChild<QLabel *>(QStringLiteral("historyNote"))->text()), note);
    QVERIFY(!dialog->findChild<QLabel *>(QStringLiteral("historyNote"))->isHidden());
}

void TestHistoryView::planDialogSaysThePurpose()
{
    AptPlan plan;
    // The fields are name, old version and new version: a removal leaves the last empty, an
    // installation the middle one.
    plan.removed.append({QStringLiteral("zz-app"), QStringLiteral("2.0"), QString()});
    plan.installed.append({QStringLiteral("zz-base"), QString(), QStringLiteral("1.0")});
    // The entries are in apt-get's notation: a trailing minus removes the package, an equals sign
    // picks the version.
    AptPlanDialog dialog(AptTask::changes({QStringLiteral("zz-app-"), QStringLiteral("zz-base=1.0")}), plan, nullptr);
    // The three texts are the title, the label of the confirm button and the remark shown in the
    // purpose label.
    dialog.setPurpose({QStringLiteral("Take back the changes of 2027-01-01 10:00:00?"), QStringLiteral("Take back"),
                       QStringLiteral("No repository offers these versions any more; they cannot be brought back: "
                                      "zz-old 3.0.")});
    QCOMPARE(ReadText::of(dialog.title()), QStringLiteral("Take back the changes of 2027-01-01 10:00:00?"));
    QCOMPARE(dialog.findChild<QAbstractButton *>(QStringLiteral("confirmButton"))->text(), QStringLiteral("Take back"));
    QVERIFY(ReadText::of(dialog.findChild<QLabel *>(QStringLiteral("purposeLabel"))->text())
                .contains(QStringLiteral("zz-old 3.0")));
    // The plan stays APT's, shown as for any task.
    QVERIFY(dialog.findChild<QTreeWidget *>(QStringLiteral("planTree")));
}

void TestHistoryView::outcomeOfARunThatAlsoRemoves_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("installed"); // as APT listed them
    QTest::addColumn<QStringList>("downgraded");
    QTest::addColumn<QStringList>("removed");
    QTest::addColumn<QString>("text");

    // The outcome names the packages alone, without architecture or version.
    QTest::newRow("removals only") << QStringList{"zz-app:amd64-", "zz-lib:amd64-"} << QStringList() << QStringList()
                                   << QStringList{"zz-app (1.0)", "zz-lib (1.0)"} << "Done: removed zz-app, zz-lib.";
    // The groups come from APT's lists, not from the entries: zz-lib was not asked for and is
    // still named, and zz-app=1.0 counts as a downgrade because it was listed as one.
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
    // The text depends on both arguments: the entries decide the wording, through whether one is a
    // removal, and the lists supply the packages.
    QTEST(AptPlanDialog::outcomeText(AptTask::changes(entries), outcome), "text");
}

AM_WIDGET_TEST_MAIN(TestHistoryView, AsRun)
#include "readtext.h"
#include "tst_historyview.moc"
