// SPDX-License-Identifier: GPL-3.0-or-later
// The window over a fixture tree, with stand-ins for apt-get and pkexec: the pane follows the
// current row, a removal is shown before it runs and runs only as confirmed, its outcome is
// shown, and the view follows changes to the package database keeping what the user looked at.
#include "apt/aptdebconf.h"
#include "aptstandin.h"
#include "dpkg/systemwatch.h"
#include "gui/appmanagerwidget.h"
#include "gui/dialogs/aptplandialog.h"
#include "gui/dialogs/conffiledialog.h"
#include "gui/dialogs/debconfdialog.h"
#include "modelrows.h"
#include "readtext.h"
#include "testfiles.h"
#include "widgettestmain.h"
#include "worker/appmanagerjob.h"
#include "worker/appmanagermodel.h"
#include "workerbarrier.h"

#include <DButtonBox>
#include <DListView>

// Brings Dtk's widget names into scope, so that DListView can be written unqualified below. The
// macro comes from the Dtk headers, so it has to stay after them.
DWIDGET_USE_NAMESPACE

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTreeWidget>
#include <QtTest>

#include <atomic>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// The fixture's rows, in package-name order.
const QStringList kPackages{"zz-base",   "zz-editor", "zz-plugin", "zz-shell",
                            "zz-tool-a", "zz-tool-b", "zz-tool-c", "zz-tool-d"};

} // namespace

class TestRemovalFlow : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_work;
    QByteArray m_path;
    // The writable copy of the fixture for the current test. Replacing the pointer deletes the old
    // copy from disk, so the window using it has to be gone first.
    std::unique_ptr<QTemporaryDir> m_root;
    SystemPaths m_paths;
    // Declared last, so it is destroyed first: members go in reverse order, and the window must
    // not outlive the paths and the tree it works on.
    std::unique_ptr<AppManagerWidget> m_widget;

    // The same path in every test. That is why PATH can be set once in initTestCase although
    // start() deletes and rewrites the directory behind it.
    QString standIns() const { return m_work.filePath(QStringLiteral("standins")); }
    // Looks a widget up by type and object name, and gives null when none fits. The callers use
    // the result directly, so the object names in the window are part of what these tests depend
    // on: renaming one there means renaming it here.
    template<typename T> T *child(const char *name) const { return m_widget->findChild<T *>(QLatin1String(name)); }
    QString counter() const { return child<QLabel>("countLabel")->text(); }
    // Asks the model and not the pane, so a test that compares this with the list's current row
    // checks that the two have stayed in step.
    QString shown() const { return m_widget->model()->getShowingAppInfo().pkgName; }
    QString outcome() const { return ReadText::of(child<QLabel>("outcomeLabel")->text()); }
    DListView *list() const { return child<DListView>("listView"); }

    // A fresh copy of the fixture, the stand-ins over it, and the window, loaded; with a
    // package that dpkg left half-configured when one is named.
    void start(const QString &privileged = QString(), const QString &halfConfigured = QString())
    {
        // The old window goes before its tree: the next line deletes the previous copy, and a
        // window still alive would see its package database vanish.
        m_widget.reset();
        m_root = std::make_unique<QTemporaryDir>();
        QVERIFY(m_root->isValid());
        QVERIFY(TestFiles::copyTree(QStringLiteral(AM_TEST_DATA_DIR "/removal/root"), m_root->path()));
        // Built anew from the root each time, so what an earlier test overrode does not carry
        // over. All the overrides below must come before the window is made, which is given the
        // paths in its constructor.
        m_paths = SystemPaths::underRoot(m_root->path());
        // Short enough to keep the tests quick, yet well above the 20 ms between the writes in
        // settlesAndWaitsForTheLock, which must count as one change.
        m_paths.settleMs = 100;
        // Emptied first, so that calls, answers and switches left by the previous test are not
        // taken for this one's.
        QDir(standIns()).removeRecursively();
        QVERIFY(AptStandIn::write(standIns(), m_paths.dpkgStatusFile));
        m_paths.privilegedProgram = privileged.isEmpty() ? AptStandIn::authorised(standIns()) : privileged;
        // Nothing creates this file, so opening the store has to fail. The "store" row of
        // outcomeLineFollowsItsMoment relies on that and looks for this path in the details.
        m_paths.storeProgram = m_work.filePath(QStringLiteral("no-store"));
        if (!halfConfigured.isEmpty()) {
            QFile status(m_paths.dpkgStatusFile);
            QVERIFY(status.open(QIODevice::ReadOnly));
            QByteArray text = status.readAll();
            status.close();
            // The edit needs the Status line right below the Package line, as in "Package:
            // zz-tool-a", then "Status: install ok installed". The check after it makes a fixture
            // laid out otherwise fail here, where a replace that found nothing would quietly leave
            // a healthy system.
            const QByteArray record = "Package: " + halfConfigured.toUtf8() + "\nStatus: install ok installed";
            QVERIFY(text.contains(record));
            text.replace(record, "Package: " + halfConfigured.toUtf8() + "\nStatus: install ok half-configured");
            QVERIFY(TestFiles::write(m_paths.dpkgStatusFile, text));
        }
        // Made only once the status file has its final text, so the first load already reads the
        // half-configured package and no change has to be noticed for it.
        m_widget = std::make_unique<AppManagerWidget>(m_paths, nullptr);
        m_widget->resize(900, 600);
        m_widget->show();
        // The first load runs on the worker, so the window is ready only when the counter says so.
        // The 8 is the number of names in kPackages; a package added to the fixture changes both.
        QTRY_COMPARE_WITH_TIMEOUT(counter(), countText(category(0), 8), 10000);
    }

    // The text of a display category, in menu order: all, installed, with a desktop entry, search.
    QString category(int index) const { return child<QMenu>("categoryMenu")->actions().at(index)->text(); }

    static QString countText(const QString &category, int count)
    {
        // Uses the window's own translation context and source text, so the comparison holds in
        // whatever language the test runs. The wording has to match the window's to the letter, or
        // the lookup finds another string.
        return AppManagerWidget::tr("%1: %2 in total").arg(category).arg(count);
    }

    void pick(const QString &category)
    {
        // Triggers the menu's action as a user's choice would. A text that matches no action does
        // nothing here; the caller notices when the counter does not come to name the category.
        for (QAction *action : child<QMenu>("categoryMenu")->actions()) {
            if (action->text() == category)
                action->trigger();
        }
    }

    void makeCurrent(int row)
    {
        // The row is an index into kPackages too, so this works only while the list shows all
        // eight packages in name order, not in a search or after a removal. The model is compared
        // without waiting: the selection is expected to reach it within the call.
        list()->setCurrentIndex(list()->model()->index(row, 0));
        QCOMPARE(shown(), kPackages.at(row));
    }

    // Waits until the worker has run everything posted to it before: whatever it was asked to
    // do has then happened or will not.
    void barrier() { WorkerBarrier::flush(*m_widget->model()); }

    // The removal's dialog, once the plan has come.
    void openRemovalOf(const QString &pkgName, AptPlanDialog *&dialog)
    {
        // The name has to be one of kPackages: for another, indexOf gives -1, which is no valid
        // row. The full list must be on show, as makeCurrent requires.
        makeCurrent(kPackages.indexOf(pkgName));
        QTest::mouseClick(child<QPushButton>("uninstallButton"), Qt::LeftButton);
        // Cleared because a test may pass the pointer of a dialog that is already closed. If no
        // plan comes in time it stays null, which callers can check.
        dialog = nullptr;
        // The assignment sits inside the polled condition, so each try searches again until the
        // worker's plan has opened the dialog. An earlier dialog has to be deleted before this is
        // called, or the search could find that one.
        QTRY_VERIFY_WITH_TIMEOUT((dialog = m_widget->findChild<AptPlanDialog *>()) != nullptr, 10000);
    }

    // A descriptor of the file holding a write lock on it, as apt and dpkg take it; -1 when
    // the lock cannot be had.
    static int holdLock(const QString &path)
    {
        // A write lock needs a descriptor open for writing, hence O_RDWR. There is no O_CREAT: the
        // lock file must already be in the copied tree. O_CLOEXEC keeps the descriptor out of the
        // programs the window starts.
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
        struct flock range = {};
        // Start and length stay zero from the initialiser, which for fcntl means from the first
        // byte to the end of the file however it grows: the whole file.
        range.l_type = F_WRLCK;
        range.l_whence = SEEK_SET;
        // F_SETLK returns at once instead of waiting. Such a lock belongs to the process, which is
        // also the window's: asking for it again from here would meet no conflict, and closing any
        // other descriptor of the same file in this process would drop it. Tests must keep the
        // returned descriptor open as long as the lock should last.
        if (fd >= 0 && ::fcntl(fd, F_SETLK, &range) == 0)
            return fd;
        if (fd >= 0)
            ::close(fd);
        return -1;
    }

    static void click(QWidget *dialog, const char *button)
    {
        // Searches only below the given dialog, since two dialogs may use the same button name.
        // The base class is asked for, so any kind of button fits. The dialog must not be null.
        QTest::mouseClick(dialog->findChild<QAbstractButton *>(QLatin1String(button)), Qt::LeftButton);
    }

    bool statusNames(const QStringList &names)
    {
        // Reads the file as it is now and does not wait, so callers first wait for the outcome.
        // Order counts: the names must stand in the file as in the list. A file that cannot be
        // opened gives false.
        QFile status(m_paths.dpkgStatusFile);
        if (!status.open(QIODevice::ReadOnly))
            return false;
        QStringList found;
        for (const QByteArray &line : status.readAll().split('\n')) {
            // "Package: " is nine characters, so mid(9) turns "Package: zz-base" into "zz-base".
            if (line.startsWith("Package: "))
                found << QString::fromUtf8(line.mid(9));
        }
        return found == names;
    }

    // dpkg in a terminal: "install <name>" or "remove <name>".
    void changeOutside(const QString &change)
    {
        QFile status(m_paths.dpkgStatusFile);
        QVERIFY(status.open(QIODevice::ReadOnly));
        // Paragraphs are separated by a blank line, so each piece is one package's record and can
        // be added or dropped whole.
        QStringList paragraphs = QString::fromUtf8(status.readAll()).split(QStringLiteral("\n\n"));
        status.close();
        // Everything after the first space: "install zz-plugin" gives "zz-plugin".
        const QString name = change.section(QLatin1Char(' '), 1);
        if (change.startsWith(QLatin1String("install"))) {
            paragraphs << QStringLiteral("Package: %1\nStatus: install ok installed\nVersion: 1.0\n"
                                         "Architecture: all\n")
                              .arg(name);
        } else {
            // The line end belongs to the text compared, so removing "zz-tool" would not take
            // "zz-tool-a" along.
            const QString head = QStringLiteral("Package: %1\n").arg(name);
            paragraphs.erase(std::remove_if(paragraphs.begin(), paragraphs.end(),
                                            [&](const QString &p) { return p.startsWith(head); }),
                             paragraphs.end());
        }
        // written anew and renamed over the old file, as dpkg does
        QFile next(m_paths.dpkgStatusFile + QStringLiteral("-new"));
        QVERIFY(next.open(QIODevice::WriteOnly));
        next.write(paragraphs.join(QStringLiteral("\n\n")).toUtf8());
        // Closed before the rename, which writes out what QFile still buffers; otherwise a reader
        // could find the new file in place but incomplete.
        next.close();
        // The system's rename replaces an existing file in one step, while QFile::rename refuses
        // when the target exists. The watch thus sees a new file under the old name, not a write
        // to the old one.
        QVERIFY(::rename(QFile::encodeName(next.fileName()).constData(),
                         QFile::encodeName(m_paths.dpkgStatusFile).constData())
                == 0);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_work.isValid());
        // Needed for these types to be carried in a QVariant: the signal spies store the arguments
        // of aptTaskFinished that way, and removalOutcomes reads an AptOutcome back.
        qRegisterMetaType<AptTask>();
        qRegisterMetaType<AptPlan>();
        qRegisterMetaType<AptOutcome>();
        m_path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(AptStandIn::binDir(standIns())) + ':' + m_path);
    }

    void cleanupTestCase()
    {
        m_widget.reset();
        qputenv("PATH", m_path);
    }

    // Whatever makes a row current shows that application, in the pane that is open.
    void currentRowFollows_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("to"); // -1: any other row
        QTest::addColumn<bool>("files");
        QTest::newRow("down") << 0 << "Down" << 1 << false;
        QTest::newRow("up") << 2 << "Up" << 1 << false;
        QTest::newRow("end") << 0 << "End" << 7 << false;
        QTest::newRow("home") << 7 << "Home" << 0 << false;
        // How far a page goes depends on the row height and the window, so the page rows give -1
        // and the test only checks that the row changed.
        QTest::newRow("page down") << 0 << "PageDown" << -1 << false;
        QTest::newRow("page up") << 7 << "PageUp" << -1 << false;
        QTest::newRow("type-ahead") << 0 << "type zz-p" << 2 << false;
        QTest::newRow("mouse") << 0 << "click 5" << 5 << false;
        QTest::newRow("down in the file pane") << 0 << "Down" << 1 << true;
    }

    void currentRowFollows()
    {
        QFETCH(int, from);
        QFETCH(QString, action);
        QFETCH(int, to);
        QFETCH(bool, files);
        // These rows change nothing in the package tree, so one window serves them all. Each row
        // therefore sets its own starting row and leaves the information pane open for the next.
        if (!m_widget)
            start();
        makeCurrent(from);
        // Opened before the row changes, so the test sees an open file pane follow the selection
        // and not one filled afresh on opening.
        if (files)
            QTest::mouseClick(child<QWidget>("fileButton"), Qt::LeftButton);
        list()->setFocus();
        if (action.startsWith(QLatin1String("type "))) {
            // "type zz-p" sends "zz-p" in one go. The list joins keys typed in quick succession
            // into one search, and the first name to begin so is zz-plugin, row 2.
            QTest::keyClicks(list(), action.mid(5));
        } else if (action.startsWith(QLatin1String("click "))) {
            // visualRect answers in the viewport's coordinates, so the click goes to the viewport
            // and not to the list itself, whose frame would shift it.
            const QRect rect = list()->visualRect(list()->model()->index(action.mid(6).toInt(), 0));
            QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
        } else {
            const QMap<QString, Qt::Key> keys{{"Down", Qt::Key_Down},         {"Up", Qt::Key_Up},
                                              {"End", Qt::Key_End},           {"Home", Qt::Key_Home},
                                              {"PageDown", Qt::Key_PageDown}, {"PageUp", Qt::Key_PageUp}};
            QTest::keyClick(list(), keys.value(action));
        }
        const int current = list()->currentIndex().row();
        if (to >= 0)
            QCOMPARE(current, to);
        else
            QVERIFY(current != from);
        QCOMPARE(shown(), kPackages.at(current));
        auto *filesPane = child<QListView>("fileListView");
        auto *infoPane = child<QTextEdit>("infoEdit");
        QVERIFY(files ? filesPane->isVisible() : infoPane->isVisible());
        // The package's name is looked for in what the pane really shows, so a model that moved on
        // while the pane kept the old application is caught too.
        const QString shownText = files ? ModelRows::text(filesPane->model()) : infoPane->toPlainText();
        QVERIFY2(shownText.contains(kPackages.at(current)), qPrintable(shownText));
        // Back to the information pane, because the next data row uses the same window and may
        // expect that one.
        if (files)
            QTest::mouseClick(child<QWidget>("infoButton"), Qt::LeftButton);
    }

    // The dialog lists what goes; cancelling runs nothing; confirming removes exactly that,
    // the button telling meanwhile, and the window shows the packages gone by itself.
    void removalShownCancelledAndConfirmed()
    {
        start();
        QVERIFY(AptStandIn::setPlan(standIns(), {"zz-base 1.0", "zz-plugin 1.0"}));
        AptPlanDialog *dialog = nullptr;
        openRemovalOf(QStringLiteral("zz-base"), dialog);
        QVERIFY(dialog && dialog->isConfirmable());
        QStringList listed;
        for (QTreeWidgetItemIterator it(dialog->findChild<QTreeWidget *>(QStringLiteral("planTree"))); *it; ++it) {
            // Only items below another one are packages; the top level holds the headings they are
            // grouped under. Columns 0 and 1 joined give "zz-base 1.0", the form setPlan was
            // given.
            if ((*it)->parent())
                listed << (*it)->text(0) + QLatin1Char(' ') + (*it)->text(1);
        }
        QCOMPARE(listed, QStringList({"zz-base 1.0", "zz-plugin 1.0"}));
        // Turns null when the dialog is deleted, which can happen after close. The wait below
        // matters for the second openRemovalOf, whose search must not find this dialog again.
        QPointer<AptPlanDialog> closing(dialog);
        click(dialog, "cancelButton");
        QTRY_VERIFY(closing.isNull());
        // An empty list of calls proves something only after the worker has got through all that
        // the cancel may have left it; hence the barrier before the check.
        barrier();
        QVERIFY(AptStandIn::privilegedCalls(standIns()).isEmpty());
        QVERIFY(child<QPushButton>("uninstallButton")->isEnabled());

        QFile(AptStandIn::holdFile(standIns())).open(QIODevice::WriteOnly);
        openRemovalOf(QStringLiteral("zz-base"), dialog);
        QVERIFY(dialog);
        click(dialog, "confirmButton");
        // The recorded answer shows that the run has started and had its plan confirmed, so the
        // button's state can be checked straight after it without a further wait.
        QTRY_COMPARE(AptStandIn::answers(standIns()), QStringList{"Y"});
        // under way: the button says so and cannot be pressed; the window answers meanwhile
        auto *uninstall = child<QPushButton>("uninstallButton");
        QVERIFY(!uninstall->isEnabled());
        QCOMPARE(uninstall->text(), AppManagerWidget::tr("Removing…"));
        // Another row is chosen while the removal runs. zz-tool-a is row 4 of eight and row 2 once
        // zz-base and zz-plugin are gone, so the check at the end shows that the selection follows
        // the package, not the row number.
        makeCurrent(4);
        QFile::remove(AptStandIn::holdFile(standIns()));
        QTRY_COMPARE(outcome(), AptPlanDialog::tr("Removed: %1.").arg(QStringLiteral("zz-base, zz-plugin")));
        // Exactly one call in all: the confirmed removal, with nothing from the dialog cancelled
        // before it.
        QCOMPARE(AptStandIn::privilegedCalls(standIns()),
                 QStringList{AptStandIn::removalCall(QStringLiteral("zz-base"))});
        QVERIFY(uninstall->isEnabled());
        // Eight less the two removed. The test asks for no reload, so the count can only come from
        // the window noticing the changed status file.
        QTRY_COMPARE_WITH_TIMEOUT(counter(), countText(category(0), 6), 10000);
        QCOMPARE(shown(), QStringLiteral("zz-tool-a"));
        QVERIFY(statusNames({"zz-editor", "zz-shell", "zz-tool-a", "zz-tool-b", "zz-tool-c", "zz-tool-d"}));
    }

    // How a confirmed removal can end without removing anything, and what the window says.
    void removalOutcomes_data()
    {
        QTest::addColumn<bool>("dismissed");
        QTest::addColumn<QStringList>("planAtRun");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<int>("kind");
        // The user confirmed two packages, but at the run the plan also takes zz-third. The answer
        // to apt-get must then be "n", and the outcome says that the plan changed.
        QTest::newRow("a dependent came meanwhile")
            << false << QStringList{"zz-base 1.0", "zz-plugin 1.0", "zz-third 1.0"} << QStringList{"n"}
            << int(AptOutcome::Kind::PlanChanged);
        // Without authorisation apt-get never gets to ask, so the list of answers stays empty.
        QTest::newRow("authorisation dismissed")
            << true << QStringList() << QStringList() << int(AptOutcome::Kind::AuthorizationRefused);
    }

    void removalOutcomes()
    {
        QFETCH(bool, dismissed);
        QFETCH(QStringList, planAtRun);
        QFETCH(QStringList, answers);
        QFETCH(int, kind);
        start(dismissed ? AptStandIn::dismissed(standIns()) : QString());
        QVERIFY(AptStandIn::setPlan(standIns(), {"zz-base 1.0", "zz-plugin 1.0"}));
        if (!planAtRun.isEmpty())
            QVERIFY(AptStandIn::setPlanAtRun(standIns(), planAtRun));
        // Set up before the dialog opens, so that a run ending quickly is not missed by the wait
        // below.
        QSignalSpy finished(m_widget->model(), &AppManagerModel::aptTaskFinished);
        AptPlanDialog *dialog = nullptr;
        openRemovalOf(QStringLiteral("zz-base"), dialog);
        QVERIFY(dialog);
        click(dialog, "confirmButton");
        QVERIFY(finished.wait(10000));
        AptOutcome expected;
        expected.kind = AptOutcome::Kind(kind);
        // The message is taken from the actual outcome and only the kind from the row. The
        // comparison of the line thus checks the wording chosen for the kind, whatever detail the
        // program reported.
        expected.message = finished.first().at(1).value<AptOutcome>().message;
        QCOMPARE(int(finished.first().at(1).value<AptOutcome>().kind), kind);
        QCOMPARE(outcome(), AptPlanDialog::outcomeText(AptTask::remove(QStringLiteral("zz-base")), expected));
        QCOMPARE(AptStandIn::answers(standIns()), answers);
        // All eight names still there, in order: neither ending may touch the package database.
        QVERIFY(statusNames(kPackages));
        QCOMPARE(counter(), countText(category(0), 8));
    }

    // A package that is not installed offers no removal: the button row shows 安装 in its
    // place, and the menus' entry is off.
    // dpkg left a package half-configured: the window says so from the start, refuses an action
    // before anything runs, and repairs through the privileged program; a failed repair keeps
    // the notice with dpkg's words.
    void interruptedSystemRepaired_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::addColumn<bool>("asks"); // the package's configuration asks debconf, answered yes
        QTest::newRow("repaired") << false << false;
        QTest::newRow("repair fails") << true << false;
        QTest::newRow("repaired, debconf's question asked") << false << true;
    }

    void interruptedSystemRepaired()
    {
        QFETCH(bool, fails);
        QFETCH(bool, asks);
        // Leaves out only the row that needs the front end; the other two still run.
        if (asks && !AptDebconf::passthroughAvailable())
            QSKIP("debconf's passthrough front end is not installed");
        start(QString(), QStringLiteral("zz-tool-a"));
        if (asks)
            QVERIFY(AptStandIn::setDebconf(standIns()));
        auto *notice = child<QWidget>("packageSystemNotice");
        QTRY_VERIFY_WITH_TIMEOUT(notice->isVisible(), 10000);
        QVERIFY2(
            child<QLabel>("packageSystemText")->text().contains(QStringLiteral("zz-tool-a (configuration unfinished)")),
            qPrintable(child<QLabel>("packageSystemText")->text()));

        AptPlanDialog *dialog = nullptr;
        openRemovalOf(QStringLiteral("zz-base"), dialog);
        // With the system interrupted the same dialog class shows a refusal: no button to confirm,
        // only one to close it.
        QVERIFY(!dialog->findChild<QAbstractButton *>(QStringLiteral("confirmButton")));
        // The program's own refusal, in the words of the task.
        const QString refusal = ReadText::of(dialog->findChild<QLabel *>(QStringLiteral("refusalLabel"))->text());
        QVERIFY2(refusal.startsWith(QStringLiteral("The removal was not started: The package system was interrupted")),
                 qPrintable(refusal));
        QVERIFY2(!refusal.contains(QLatin1String("APT")), qPrintable(refusal));
        click(dialog, "okButton");
        QVERIFY(AptStandIn::privilegedCalls(standIns()).isEmpty());

        if (fails)
            QVERIFY(TestFiles::write(AptStandIn::dpkgFailsFile(standIns()), QByteArray()));
        auto *repair = child<QPushButton>("repairButton");
        QTRY_VERIFY(repair->isEnabled());
        QTest::mouseClick(repair, Qt::LeftButton);
        if (asks) {
            DebconfDialog *question = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((question = m_widget->findChild<DebconfDialog *>()) != nullptr, 10000);
            QCOMPARE(question->title(), QStringLiteral("Enable zz-ask?"));
            click(question, "debconfYesButton");
        }
        auto *said = child<QLabel>("repairOutcomeLabel");
        QTRY_VERIFY_WITH_TIMEOUT(said->isVisible(), 10000);
        // One call in the whole test, its arguments each ended by a bar. It shows both that the
        // repair runs dpkg's own configure step and that the refused removal ran nothing.
        QCOMPARE(AptStandIn::privilegedCalls(standIns()), QStringList{QStringLiteral("dpkg|--configure|-a|")});
        if (fails) {
            QCOMPARE(said->text(), QStringLiteral("The package system could not be repaired."));
            QTest::mouseClick(child<QPushButton>("repairDetailsButton"), Qt::LeftButton);
            QVERIFY(child<QLabel>("repairDetailsLabel")->text().contains(QStringLiteral("post-installation script")));
            // Lets the worker finish whatever the failed repair set off, so that the check of the
            // notice sees its lasting state and not one about to change.
            barrier();
            QTRY_VERIFY(repair->isEnabled());
            QVERIFY(child<QLabel>("packageSystemText")->isVisible());
            return;
        }
        QCOMPARE(said->text(), QStringLiteral("The package system was repaired."));
        // The answer has to reach the script as debconf's "true". In the row without a question
        // nothing is stored, and the file reads as empty.
        QCOMPARE(TestFiles::read(AptStandIn::debconfAnswer(standIns())), asks ? QByteArray("true") : QByteArray());
        // the status file changed: the window reloads and looks again
        QTRY_VERIFY_WITH_TIMEOUT(!child<QLabel>("packageSystemText")->isVisible(), 10000);
        // The two parts of the notice end apart: the text about the broken package goes with the
        // reload, while the result of the repair stays until it is closed. Only then is there
        // nothing left to show and the whole notice hides.
        QVERIFY(said->isVisible());
        QTest::mouseClick(child<QPushButton>("closeRepairOutcome"), Qt::LeftButton);
        QVERIFY(!notice->isVisible());
    }

    // dpkg asks of a changed configuration file while the run goes on: the window shows the
    // difference and passes the answer on; the file is kept unless the user says otherwise.
    void conffileQuestionAnswered_data()
    {
        QTest::addColumn<QString>("button"); // empty: the dialog closed
        QTest::addColumn<QString>("answer");
        QTest::newRow("kept") << "keepVersionButton"
                              << "N";
        QTest::newRow("the package's") << "installPackageVersionButton"
                                       << "Y";
        QTest::newRow("closed") << QString() << "N";
    }

    void conffileQuestionAnswered()
    {
        QFETCH(QString, button);
        QFETCH(QString, answer);
        start();
        // Stands in the copied tree, with the package's version beside it under dpkg's own ending
        // ".dpkg-new". The two files are what the dialog compares.
        const QString conf = m_root->filePath(QStringLiteral("etc/zz-base.conf"));
        QVERIFY(TestFiles::write(conf, "a\nmine\n"));
        QVERIFY(TestFiles::write(conf + QStringLiteral(".dpkg-new"), "a\ntheirs\n"));
        QVERIFY(TestFiles::write(AptStandIn::conffileFile(standIns()), QFile::encodeName(conf)));
        QVERIFY(AptStandIn::setPlan(standIns(), {"zz-base 1.0"}));
        AptPlanDialog *dialog = nullptr;
        openRemovalOf(QStringLiteral("zz-base"), dialog);
        click(dialog, "confirmButton");
        ConffileDialog *question = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((question = m_widget->findChild<ConffileDialog *>()) != nullptr, 10000);
        QCOMPARE(question->findChild<QPlainTextEdit *>(QStringLiteral("conffileDiff"))->toPlainText(),
                 QStringLiteral("@@ -1,2 +1,2 @@\n a\n-mine\n+theirs\n"));
        // Only the answer to the plan so far. The run stands still at the file's question, and the
        // second answer appears after the dialog has been used.
        QCOMPARE(AptStandIn::answers(standIns()), QStringList{"Y"});
        // Closing gives no choice at all. The expected "N" keeps the user's file, the same as
        // pressing the keep button.
        if (button.isEmpty())
            question->close();
        else
            click(question, qPrintable(button));
        QTRY_VERIFY_WITH_TIMEOUT(outcome().startsWith(QStringLiteral("Removed")), 10000);
        QCOMPARE(AptStandIn::answers(standIns()), (QStringList{"Y", answer}));
    }

    // A maintainer script's debconf question comes as a dialog while the run goes on; its
    // answer reaches the script, and one closed unanswered keeps the default, as the outcome says.
    void debconfQuestionAnswered_data()
    {
        QTest::addColumn<QString>("button"); // empty: the dialog closed
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("noted");
        // "no" and "closed" store the same value, so the stored answer alone cannot tell them
        // apart. The noted column does: only the question left unanswered is named in the outcome.
        QTest::newRow("yes") << "debconfYesButton" << QByteArray("true") << false;
        QTest::newRow("no") << "debconfNoButton" << QByteArray("false") << false;
        QTest::newRow("closed") << QString() << QByteArray("false") << true;
    }

    void debconfQuestionAnswered()
    {
        if (!AptDebconf::passthroughAvailable())
            QSKIP("debconf's passthrough front end is not installed");
        QFETCH(QString, button);
        QFETCH(QByteArray, stored);
        QFETCH(bool, noted);
        start();
        QVERIFY(AptStandIn::setDebconf(standIns()));
        QVERIFY(AptStandIn::setPlan(standIns(), {"zz-base 1.0"}));
        AptPlanDialog *dialog = nullptr;
        openRemovalOf(QStringLiteral("zz-base"), dialog);
        click(dialog, "confirmButton");
        DebconfDialog *question = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((question = m_widget->findChild<DebconfDialog *>()) != nullptr, 10000);
        QCOMPARE(ReadText::of(question->title()), QStringLiteral("Enable zz-ask?"));
        QCOMPARE(question->findChild<QLabel *>(QStringLiteral("debconfText"))->text(),
                 QStringLiteral("It runs at boot.\n\nSay no to keep it off."));
        if (button.isEmpty())
            question->close();
        else
            click(question, qPrintable(button));
        QTRY_VERIFY_WITH_TIMEOUT(outcome().startsWith(QStringLiteral("Removed")), 10000);
        QCOMPARE(TestFiles::read(AptStandIn::debconfAnswer(standIns())), stored);
        // The outcome names the question by its debconf name when its default was used, and must
        // not do so when the user answered, even with the same value.
        QCOMPARE(outcome().contains(QStringLiteral("zz-ask/enable")), noted);
    }

    // Each kind of question: its field shows debconf's value (never a password's), and OK
    // answers what the field holds, in debconf's form.
    void debconfDialogAnswers_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("choices");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown"); // what the field holds at first
        QTest::addColumn<QString>("typed"); // the choice picked, the choices ticked ("a|b"), or the text
        QTest::addColumn<QString>("answer");
        // One choice has a comma in it, which is also what separates a multiselect's values. "b,
        // c" must stay one choice here, shown and answered whole.
        QTest::newRow("select") << "select" << QStringList{"a", "b, c", "d"} << "d"
                                << "d"
                                << "b, c"
                                << "b, c";
        // "b" is ticked at first; the test leaves "a" and "c" ticked instead, and the answer joins
        // them with a comma and a space, in the order of the choices.
        QTest::newRow("multiselect") << "multiselect" << QStringList{"a", "b", "c"} << "b"
                                     << "b"
                                     << "a|c"
                                     << "a, c";
        QTest::newRow("string") << "string" << QStringList() << "old"
                                << "old"
                                << "new name"
                                << "new name";
        // The stored value is "secret", yet the field must begin empty: an existing password is
        // not put on the screen.
        QTest::newRow("password") << "password" << QStringList() << "secret" << QString() << "s3cret"
                                  << "s3cret";
        QTest::newRow("note") << "note" << QStringList() << QString() << QString() << QString() << QString();
    }

    void debconfDialogAnswers()
    {
        QFETCH(QString, type);
        QFETCH(QStringList, choices);
        QFETCH(QString, value);
        QFETCH(QString, shown);
        QFETCH(QString, typed);
        QFETCH(QString, answer);
        QWidget parent;
        DebconfQuestion question;
        question.name = QStringLiteral("zz/q");
        question.type = type;
        question.description = QStringLiteral("Question?");
        question.choices = choices;
        question.value = value;
        auto *dialog = new DebconfDialog(question, &parent);
        QSignalSpy answered(dialog, &DebconfDialog::answered);
        dialog->show();
        // The field found decides how the question is answered, not the type in the row. A type
        // whose field is absent ends in the last branch and fails there unless it is a note.
        if (auto *box = dialog->findChild<QComboBox *>(QStringLiteral("debconfChoice"))) {
            QCOMPARE(box->currentData().toString(), shown);
            box->setCurrentIndex(choices.indexOf(typed));
        } else if (auto *list = dialog->findChild<QListWidget *>(QStringLiteral("debconfChoices"))) {
            QStringList ticked;
            for (int row = 0; row < list->count(); ++row) {
                // The tick is recorded before it is changed, so one pass both checks the first
                // state and sets the new one. The text comes from the item's data, which holds the
                // choice as debconf wrote it.
                QListWidgetItem *item = list->item(row);
                if (item->checkState() == Qt::Checked)
                    ticked << item->data(Qt::UserRole).toString();
                item->setCheckState(typed.split(QLatin1Char('|')).contains(choices.at(row)) ? Qt::Checked
                                                                                            : Qt::Unchecked);
            }
            QCOMPARE(ticked.join(QLatin1Char('|')), shown);
        } else if (auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("debconfField"))) {
            QCOMPARE(field->text(), shown);
            QCOMPARE(field->echoMode(), type == QLatin1String("password") ? QLineEdit::Password : QLineEdit::Normal);
            field->setText(typed);
        } else {
            QCOMPARE(type, QStringLiteral("note"));
        }
        click(dialog, "debconfOkButton");
        // Exactly one signal: a second one would answer the question twice.
        QTRY_COMPARE(answered.size(), 1);
        QCOMPARE(answered.first().at(0).toBool(), true);
        QCOMPARE(answered.first().at(1).toString(), answer);
    }

    void notInstalledOffersNoRemoval()
    {
        start();
        // An application with nothing but a name, given straight to the window. It is not in the
        // fixture's list, so nothing marks it as installed.
        AM::AppInfo offered;
        offered.pkgName = QStringLiteral("zz-offered");
        m_widget->showAppInfo(offered);
        QVERIFY(!child<QPushButton>("uninstallButton")->isVisible());
        QVERIFY(!child<QPushButton>("uninstallButton")->isEnabled());
        QVERIFY(!child<QAction>("uninstallAction")->isEnabled());
        QVERIFY(child<QPushButton>("installButton")->isVisible());
        // and its files pane says why it is empty
        QTest::mouseClick(child<QWidget>("fileButton"), Qt::LeftButton);
        QVERIFY(child<QWidget>("fileListView")->isVisible());
        auto *why = child<QLabel>("noFilesLabel");
        QVERIFY(why->isVisible());
        QCOMPARE(why->text(),
                 AppManagerWidget::tr("This package is not installed: none of its files are on this system."));
    }

    // The outcome line speaks of one package at one moment: it stays through the reload that its
    // own removal brings, and goes when the user moves on, when the package changes outside, or
    // when the next action speaks.
    void outcomeLineFollowsItsMoment_data()
    {
        QTest::addColumn<QString>("then");
        QTest::newRow("another package selected") << "select";
        QTest::newRow("installed again outside") << "install zz-plugin";
        QTest::newRow("a second action") << "store";
    }

    void outcomeLineFollowsItsMoment()
    {
        QFETCH(QString, then);
        start();
        QVERIFY(AptStandIn::setPlan(standIns(), {"zz-plugin 1.0"}));
        AptPlanDialog *dialog = nullptr;
        openRemovalOf(QStringLiteral("zz-plugin"), dialog);
        QVERIFY(dialog);
        click(dialog, "confirmButton");
        const QString removed = AptPlanDialog::tr("Removed: %1.").arg(QStringLiteral("zz-plugin"));
        QTRY_COMPARE_WITH_TIMEOUT(outcome(), removed, 10000);
        // The count of 7 means that the reload brought by the removal is done. Checking the
        // outcome again after it shows that this reload did not clear the line.
        QTRY_COMPARE_WITH_TIMEOUT(counter(), countText(category(0), 7), 10000);
        QCOMPARE(outcome(), removed);
        auto *line = child<QWidget>("outcomeLine");
        QVERIFY(line->isVisible());

        if (then == QLatin1String("select")) {
            list()->setCurrentIndex(list()->model()->index(0, 0));
        } else if (then == QLatin1String("store")) {
            // The store's path leads to no file, so this action fails and its sentence replaces
            // the removal's.
            child<QAction>("storeAction")->trigger();
            QTRY_COMPARE(outcome(), AppManagerWidget::tr("The application store could not be opened."));
            // the reason behind it on demand, not in the sentence
            auto *details = child<QPushButton>("outcomeDetailsButton");
            QVERIFY(details->isVisible());
            QVERIFY(!child<QLabel>("outcomeDetailsLabel")->isVisible());
            details->click();
            QVERIFY(child<QLabel>("outcomeDetailsLabel")->text().contains(m_paths.storeProgram));
            // Leaves before the last check: here the line stays visible, with the new outcome in
            // it.
            return;
        } else {
            // Made after the removal's own reload, so the wait below can only be met by the change
            // that follows.
            QSignalSpy loaded(m_widget->model(), &AppManagerModel::loadAppInfosFinished);
            changeOutside(then);
            QVERIFY(loaded.wait(10000));
            QTRY_COMPARE(counter(), countText(category(0), 8));
        }
        QVERIFY(!line->isVisible());
    }

    // A change made outside (dpkg in a terminal) or the reload button: the window follows and
    // keeps the category, the search and its results, the selected application and the pane.
    void viewKept_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("search"); // empty: the category below
        QTest::addColumn<int>("category");   // in menu order
        QTest::addColumn<QString>("selected");
        QTest::addColumn<bool>("files");
        QTest::addColumn<int>("rowsAfter");
        QTest::addColumn<QString>("selectedAfter");
        // Eight packages and the new one make 9. The selected package and the file pane must both
        // come through the reload.
        QTest::newRow("installed outside, installed shown")
            << "install zz-third" << QString() << 1 << "zz-shell" << true << 9 << "zz-shell";
        // Four packages match "tool"; one removed leaves 3. Rows with a search text use the index
        // of the search category, so its results and not another list must be kept.
        QTest::newRow("removed outside, search shown") << "remove zz-tool-b"
                                                       << "tool" << 4 << "zz-tool-c" << false << 3 << "zz-tool-c";
        // When the selected package itself goes, the one that stood after it takes its place:
        // zz-tool-c after zz-tool-b.
        QTest::newRow("the selected one removed outside")
            << "remove zz-tool-b" << QString() << 0 << "zz-tool-b" << false << 7 << "zz-tool-c";
        // ranked first by its name "Tool D", zz-tool-d stands above the others
        QTest::newRow("the selected one removed outside, search shown")
            << "remove zz-tool-a"
            << "tool" << 4 << "zz-tool-a" << false << 3 << "zz-tool-b";
        QTest::newRow("with a desktop entry, reload button")
            << "reload" << QString() << 2 << "zz-shell" << true << 3 << "zz-shell";
        QTest::newRow("search, reload button") << "reload"
                                               << "edit" << 4 << "zz-editor" << true << 1 << "zz-editor";
    }

    void viewKept()
    {
        QFETCH(QString, change);
        QFETCH(QString, search);
        QFETCH(int, category);
        QFETCH(QString, selected);
        QFETCH(bool, files);
        QFETCH(int, rowsAfter);
        QFETCH(QString, selectedAfter);
        start();
        // The column fetched above is a local variable of the same name and hides the helper, so
        // the call needs this->.
        const QString categoryText = this->category(category);
        if (search.isEmpty()) {
            if (category != 0) // shown already after the load
                pick(categoryText);
        } else {
            auto *edit = child<QLineEdit>("searchEdit");
            edit->setFocus();
            QTest::keyClicks(edit, search);
            QTest::keyClick(edit, Qt::Key_Return);
        }
        // The list for a category or a search comes from the worker. Until the counter names it,
        // the rows below would still be those of the old list.
        QTRY_VERIFY(counter().startsWith(categoryText));
        QAbstractItemModel *rows = list()->model();
        for (int row = 0; row < rows->rowCount(); ++row) {
            // The view's rows and the model's list run in the same order, so the row of the wanted
            // package can be taken from the list. kPackages would not do here: in a search the
            // rows differ from it.
            if (m_widget->model()->getShowingAppInfoList().at(row).pkgName == selected)
                list()->setCurrentIndex(rows->index(row, 0));
        }
        QCOMPARE(shown(), selected);
        if (files)
            QTest::mouseClick(child<QWidget>("fileButton"), Qt::LeftButton);

        // Starts counting after the window has loaded, so that exactly one load at the end means
        // one for this change.
        QSignalSpy loaded(m_widget->model(), &AppManagerModel::loadAppInfosFinished);
        if (change == QLatin1String("reload")) {
            QTest::mouseClick(child<QPushButton>("reloadButton"), Qt::LeftButton);
        } else {
            changeOutside(change);
        }
        QVERIFY(loaded.wait(10000));
        QTRY_COMPARE(counter(), countText(categoryText, rowsAfter));
        QCOMPARE(child<QLineEdit>("searchEdit")->text(), search);
        QCOMPARE(shown(), selectedAfter);
        // The name in the pane and the highlighted row are checked separately: after a reload
        // either could be right while the other still points at the old position.
        QCOMPARE(m_widget->model()->getShowingAppInfoList().at(list()->currentIndex().row()).pkgName, selectedAfter);
        QCOMPARE(child<QListView>("fileListView")->isVisible(), files);
        QCOMPARE(loaded.count(), 1);
    }

    // Several writes in a row give one reload, and none while dpkg holds its lock.
    void settlesAndWaitsForTheLock()
    {
        start();
        const int lock = holdLock(m_paths.dpkgLockFile);
        QVERIFY(lock >= 0);
        // The window's watch must report a lock held by this same process, which an fcntl query
        // would not show. The rest of the test depends on it.
        QVERIFY(m_widget->model()->systemWatch()->isDpkgLocked());

        QSignalSpy loaded(m_widget->model(), &AppManagerModel::loadAppInfosFinished);
        QSignalSpy deferred(m_widget->model()->systemWatch(), &SystemWatch::deferred);
        // Three writes 20 ms apart, each within the settling time of the one before, so they
        // should count as a single change. An empty line alters the file without altering any
        // package.
        for (int write = 0; write < 3; ++write) {
            QFile status(m_paths.dpkgStatusFile);
            QVERIFY(status.open(QIODevice::Append));
            status.write("\n");
            status.close();
            QTest::qWait(20);
        }
        // the watch has looked at the lock twice since the writes settled: no reload meanwhile
        QTRY_VERIFY_WITH_TIMEOUT(deferred.count() >= 2, 5000);
        barrier();
        QCOMPARE(loaded.count(), 0);
        ::close(lock); // which lets go of the lock
        QVERIFY(loaded.wait(5000));
        // nothing is left to settle: no second reload follows these writes
        barrier();
        QCoreApplication::processEvents();
        // With nothing settling any more no later reload can come from these writes, so a count of
        // 1 is final. The events are processed first to deliver loads that the worker has already
        // announced.
        QVERIFY(!m_widget->model()->systemWatch()->isSettling());
        QCOMPARE(loaded.count(), 1);
    }

    // A removal confirmed while another program holds the lock says who and waits; its cancel,
    // reached from the keyboard, runs nothing; let go, the lock lets the removal run.
    void removalWaitsForTheLock_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("released") << false;
        QTest::newRow("cancelled by key") << true;
    }

    void removalWaitsForTheLock()
    {
        QFETCH(bool, cancel);
        start();
        QVERIFY(AptStandIn::setPlan(standIns(), {"zz-base 1.0", "zz-plugin 1.0"}));
        // Taken before the dialog opens: the plan must still come while the lock is held, as only
        // the run itself has to wait for it.
        const int lock = holdLock(m_paths.dpkgLockFile);
        QVERIFY(lock >= 0);

        QSignalSpy finished(m_widget->model(), &AppManagerModel::aptTaskFinished);
        AptPlanDialog *dialog = nullptr;
        openRemovalOf(QStringLiteral("zz-base"), dialog);
        QVERIFY(dialog);
        click(dialog, "confirmButton");
        // The kernel keeps at most 15 characters of a program's name, so a name of 20 would show
        // only its first 15. The number is this process's own, since the test holds the lock
        // itself.
        const QString holder =
            QStringLiteral("%1 (%2)").arg(QCoreApplication::applicationName().left(15)).arg(::getpid());
        QTRY_VERIFY(child<QWidget>("lockWait")->isVisible());
        QCOMPARE(child<QWidget>("lockWait")->findChild<QLabel *>()->text(),
                 AppManagerWidget::tr("%1 is using the package system; waiting…").arg(holder));
        QCOMPARE(child<QPushButton>("uninstallButton")->text(), AppManagerWidget::tr("Waiting…"));
        // There is no event for something not happening, so the test waits a fixed time, four
        // settling periods, and then looks for calls.
        QTest::qWait(400);
        QVERIFY(AptStandIn::privilegedCalls(standIns()).isEmpty());

        if (cancel) {
            auto *button = child<QPushButton>("cancelLockWait");
            // The button must be reachable with the Tab key and work with Space, so the test uses
            // no mouse here.
            QVERIFY(button->focusPolicy() & Qt::TabFocus);
            button->setFocus();
            QTest::keyClick(button, Qt::Key_Space);
            QVERIFY(!child<QWidget>("lockWait")->isVisible());
            QCOMPARE(child<QPushButton>("uninstallButton")->text(), AppManagerWidget::tr("Uninstall"));
            // what happened: nothing ran, not a download that was stopped
            QCOMPARE(outcome(), QStringLiteral("Cancelled before anything ran: nothing was changed."));
        }
        ::close(lock); // which lets go of the lock
        // Freeing the lock is what would let a waiting removal start. The pause shows that a
        // cancelled one is really dropped and does not run later.
        if (cancel) {
            QTest::qWait(600);
            QVERIFY(AptStandIn::privilegedCalls(standIns()).isEmpty());
            return;
        }
        QVERIFY(finished.wait(10000));
        QVERIFY(!child<QWidget>("lockWait")->isVisible());
        QCOMPARE(outcome(), AptPlanDialog::tr("Removed: %1.").arg(QStringLiteral("zz-base, zz-plugin")));
    }

    // A category picked while a reload runs in the background is the one shown when it ends.
    void choiceDuringReloadKept()
    {
        start();
        // Both spies are set before the worker is held, so neither the notice of the change nor
        // the load after it can be missed.
        QSignalSpy changed(m_widget->model()->systemWatch(), &SystemWatch::changed);
        QSignalSpy loaded(m_widget->model(), &AppManagerModel::loadAppInfosFinished);
        {
            // the reload and the list of the category picked queue up behind the hold
            WorkerBarrier::Hold hold(*m_widget->model());
            QFile status(m_paths.dpkgStatusFile);
            QVERIFY(status.open(QIODevice::Append));
            status.write("\n");
            status.close();
            // Waits until the change has been noticed before picking, so that the reload is asked
            // for first and the choice falls while it is still pending. Releasing the hold at the
            // end of the block lets both run.
            QVERIFY(changed.wait(5000));
            pick(category(1));
        }
        QVERIFY(loaded.wait(5000));
        // the lists the end of the reload asks for have come
        barrier();
        // Two rounds are needed: the first delivers the results of the reload, whose handling can
        // ask the worker for more lists, and the second waits for those and delivers them.
        QCoreApplication::processEvents();
        barrier();
        QCoreApplication::processEvents();
        QCOMPARE(counter(), countText(category(1), 8));
        QVERIFY(child<QMenu>("categoryMenu")->actions().at(1)->isChecked());
    }

    void lockOfTheKernelList_data()
    {
        QTest::addColumn<QByteArray>("locks");
        QTest::addColumn<bool>("locked");
        QTest::newRow("no locks") << QByteArray() << false;
        QTest::newRow("another file") << QByteArray("1: POSIX  ADVISORY  WRITE 30158 fe:00:1 0 EOF\n") << false;
        // The %1 is filled in by the test, because the file's device and inode are known only once
        // it exists.
        QTest::newRow("the lock file") << QByteArray("1: POSIX  ADVISORY  WRITE 30158 %1 0 EOF\n") << true;
        // A waiting entry has an arrow after its number, which moves every later field one place
        // to the right. The device and inode must be found there as well.
        QTest::newRow("a waiter of the lock file")
            << QByteArray("1: FLOCK  ADVISORY  WRITE 1 fe:00:1 0 EOF\n2: -> POSIX  ADVISORY  WRITE 2 %1 0 EOF\n")
            << true;
    }

    void lockOfTheKernelList()
    {
        QFETCH(QByteArray, locks);
        QFETCH(bool, locked);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("lock-frontend"));
        QFile(path).open(QIODevice::WriteOnly);
        struct stat st;
        QVERIFY(::stat(QFile::encodeName(path).constData(), &st) == 0);
        // The form of the kernel's list: major and minor device number in hexadecimal with at
        // least two digits, the inode in decimal. Device 254:0 with inode 1 reads "fe:00:1", like
        // the other file in the rows.
        const QByteArray identity = QStringLiteral("%1:%2:%3")
                                        .arg(major(st.st_dev), 2, 16, QLatin1Char('0'))
                                        .arg(minor(st.st_dev), 2, 16, QLatin1Char('0'))
                                        .arg(quint64(st.st_ino))
                                        .toLatin1();
        QCOMPARE(SystemWatch::isLocked(path, locks.replace("%1", identity)), locked);
        // A path with no file has no inode to look for, so it counts as not locked.
        QVERIFY(!SystemWatch::isLocked(dir.filePath(QStringLiteral("missing")), identity));
    }
    // "Fetch the lists" from the button (also in the window's menu, Shift+F5): no plan to
    // confirm; while it runs its progress shows with a cancel and no other task starts; the
    // outcome names each repository that failed, APT's reason under the details.
    void fetchLists_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QByteArray>("errors");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<QString>("details");
        // The failed repository appears twice: the output gives the 404 and the error stream the
        // missing Release file. The sentence names the repository once, and the details join both
        // reasons. 100 is the status with which apt-get reports an error.
        QTest::newRow("one repository missing")
            << QByteArray("Hit:1 http://127.0.0.1:8080/good zz main InRelease\n"
                          "Err:2 http://127.0.0.1:8080/gone zz Release\n  404  Not Found [IP: 127.0.0.1 8080]\n")
            << QByteArray("E: The repository 'http://127.0.0.1:8080/gone zz Release' does not have a Release file.\n")
            << 100 << "Not fetched: http://127.0.0.1:8080/gone zz. The other repositories were fetched." << true
            << "Failed: http://127.0.0.1:8080/gone zz: 404  Not Found [IP: 127.0.0.1 8080]; does not have a Release "
               "file.";
        QTest::newRow("all fetched") << QByteArray("Hit:1 http://127.0.0.1:8080/good zz main InRelease\n")
                                     << QByteArray() << 0 << "The package lists of every repository were fetched."
                                     << false << QString();
    }

    void fetchLists()
    {
        QFETCH(QByteArray, output);
        QFETCH(QByteArray, errors);
        QFETCH(int, exitCode);
        QFETCH(QString, said);
        QFETCH(bool, failed);
        QFETCH(QString, details);
        start();
        QVERIFY(AptStandIn::setUpdate(standIns(), output, errors, exitCode));
        // Keeps the run going, so that the progress panel and the disabled actions can be checked
        // before it ends.
        QVERIFY(TestFiles::write(AptStandIn::holdFile(standIns()), ""));
        auto *action = m_widget->findChild<QAction *>(QStringLiteral("fetchListsAction"));
        QCOMPARE(action->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F5));
        // An action's shortcut works only if the action belongs to a widget of the window; being
        // in a menu that is not open may not be enough.
        QVERIFY(m_widget->actions().contains(action));
        auto *button = child<QPushButton>("fetchListsButton");
        QVERIFY(button->focusPolicy() & Qt::TabFocus);
        // With an installed package current the uninstall button would be enabled, so finding it
        // disabled below is the effect of the running fetch.
        makeCurrent(0);
        QTest::mouseClick(button, Qt::LeftButton);

        auto *panel = child<QWidget>("aptProgress");
        QTRY_VERIFY_WITH_TIMEOUT(child<QLabel>("aptProgressText")->text().startsWith(QStringLiteral("Downloading")),
                                 10000);
        QVERIFY(panel->isVisible());
        QVERIFY(child<QPushButton>("cancelAptRun")->isEnabled());
        QVERIFY(!action->isEnabled());
        // The button keeps its usual text though it is off: "Removing…" is only for a removal, and
        // here another task is running.
        QCOMPARE(child<QPushButton>("uninstallButton")->text(), QStringLiteral("Uninstall"));
        QVERIFY(!child<QPushButton>("uninstallButton")->isEnabled());
        QFile::remove(AptStandIn::holdFile(standIns()));

        QTRY_COMPARE_WITH_TIMEOUT(outcome(), said, 10000);
        QCOMPARE(child<QLabel>("outcomeDetailsLabel")->text(), details);
        // Asks whether the button is hidden within the window, whatever the state of the window
        // itself. It must be there exactly when there is a reason to show.
        QCOMPARE(child<QPushButton>("outcomeDetailsButton")->isVisibleTo(m_widget.get()), failed);
        QVERIFY(!panel->isVisible());
        QVERIFY(action->isEnabled());
        // Every argument ends with a bar, so the last field is empty and the last three are the
        // option, "update" and nothing. What stands before them is left open. value(0) gives an
        // empty string when no call was made, so the comparison fails without a crash.
        QCOMPARE(AptStandIn::privilegedCalls(standIns()).value(0).section(QLatin1Char('|'), -3),
                 QStringLiteral("APT::Status-Fd=2|update|"));
        // no plan was asked for: the only call is the run
        QCOMPARE(AptStandIn::privilegedCalls(standIns()).size(), 1);
    }
    // Cancel while it downloads: apt-get gets Ctrl+C, and the line says what became of the lists.
    void fetchListsCancelled()
    {
        start();
        QVERIFY(AptStandIn::setUpdate(standIns(), QByteArray(), QByteArray(), 0));
        QVERIFY(TestFiles::write(AptStandIn::holdFile(standIns()), ""));
        QTest::mouseClick(child<QPushButton>("fetchListsButton"), Qt::LeftButton);
        auto *cancel = child<QPushButton>("cancelAptRun");
        // Waits for all three together: the cancel is to be tested while the download is going on,
        // not before the run has begun.
        QTRY_VERIFY_WITH_TIMEOUT(
            cancel->isVisible() && cancel->isEnabled()
                && child<QLabel>("aptProgressText")->text().startsWith(QStringLiteral("Downloading")),
            10000);
        QTest::mouseClick(cancel, Qt::LeftButton);
        // Off at once, without waiting for apt-get to end, so the interrupt cannot be sent a
        // second time.
        QVERIFY(!cancel->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(outcome(),
                                  QStringLiteral("Fetching the lists was cancelled: the repositories not fetched by "
                                                 "then keep their old lists."),
                                  10000);
        // still holding on: only the interrupt ended it
        QVERIFY(QFileInfo::exists(AptStandIn::holdFile(standIns())));
        QFile::remove(AptStandIn::holdFile(standIns()));
    }
};

AM_WIDGET_TEST_MAIN(TestRemovalFlow, AsRun)

#include "tst_removalflow.moc"
