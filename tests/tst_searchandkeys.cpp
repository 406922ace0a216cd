// SPDX-License-Identifier: GPL-3.0-or-later
// The window driven by the keyboard and the mouse as people expect: search as you type,
// ranked results, clearing back to the category before, shortcuts, rows that start their
// application, the rows' menu and tooltip, every control on the Tab chain.
#include "catalogue.h"
#include "dpkg/systemwatch.h"
#include "gui/appmanagerwidget.h"
#include "readtext.h"
#include "recordingstandin.h"
#include "widgettestmain.h"
#include "windowlist.h"
#include "worker/appmanagerjob.h"
#include "worker/appmanagermodel.h"
#include "workerbarrier.h"

#include <DListView>
#include <DSpinner>

DWIDGET_USE_NAMESPACE

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>
#include <QToolTip>
#include <QtTest>

namespace {

// AM_TEST_DATA_DIR has to be a string literal: it is joined to the path by the compiler, not at
// run time.
const QString fixtureRoot = QStringLiteral(AM_TEST_DATA_DIR "/view/search-root");

// The rows of the fixture, in package-name order.
const QStringList allRows{QStringLiteral("biosyntax-gedit"), QStringLiteral("计算器"),
                          QStringLiteral("debugedit"),       QStringLiteral("dgedit"),
                          QStringLiteral("Gedit"),           QStringLiteral("gedit-plugins"),
                          QStringLiteral("Mousepad"),        QStringLiteral("python3-pytzdata"),
                          QStringLiteral("tzdata"),          QStringLiteral("tzdata-legacy")};

} // namespace

// The helpers keep no state of their own: they look everything up from m_widget at each call, so
// they work between init() and cleanup(), while a window exists.
class TestSearchAndKeys : public QObject
{
    Q_OBJECT

private:
    // Shared by all tests and removed with the test object. It is declared before m_widget and so
    // outlives it, which keeps the folder there for as long as a window uses it.
    QTemporaryDir m_dir;
    // The record of its calls is the file of the same path with ".calls" added.
    QString m_launcher; // stands in for the program of Gedit's desktop entry
    // Null outside a running test; a new window for each data row.
    std::unique_ptr<AppManagerWidget> m_widget;

    // Searches all descendants, and gives null when none has both this type and this object name.
    // Callers use the result at once, so the names here have to follow the widgets' objectName().
    template<typename T> T *child(const char *name) const { return m_widget->findChild<T *>(QLatin1String(name)); }
    DListView *list() const { return child<DListView>("listView"); }
    QLineEdit *search() const { return child<QLineEdit>("searchEdit"); }
    QString counter() const { return WindowList(m_widget.get()).counter(); }
    QStringList rows() const { return WindowList(m_widget.get()).rows(); }

    // Search results count as a category of their own, 搜索结果, so this also tells whether a search
    // has taken the list over.
    QString checkedCategory() const
    {
        for (QAction *action : child<QMenu>("categoryMenu")->actions()) {
            if (action->isChecked())
                return action->text();
        }
        // With nothing checked the empty text differs from every category's name, and the caller's
        // comparison fails.
        return QString();
    }

    void pick(const QString &category) const { WindowList(m_widget.get()).pick(category); }
    void showCategory(const QString &category) const { WindowList(m_widget.get()).showCategory(category); }

    // Latin letters key by key; Chinese text as an input method commits it.
    void type(const QString &text) const
    {
        // Key events go to the widget they are sent to, focused or not; the focus is set because
        // typedQueries() checks afterwards that it has stayed here.
        search()->setFocus();
        // One character from 0x80 up sends the whole text as a commit: "tzdata" becomes six key
        // clicks, 计算器 a single event.
        bool latin = true;
        for (QChar c : text)
            latin = latin && c.unicode() < 0x80;
        if (latin) {
            QTest::keyClicks(search(), text);
            return;
        }
        // The committed text arrives as one change of the field, not as one per character.
        QInputMethodEvent event;
        event.setCommitString(text);
        QCoreApplication::sendEvent(search(), &event);
    }

    void selectRow(const QString &text) const { WindowList(m_widget.get()).selectRow(text); }

    // A press and a release, then the second press as the window system reports it.
    void doubleClick(const QPoint &pos) const
    {
        // Item views take mouse events on their viewport, and pos is in the viewport's
        // coordinates, as visualRect() gives them.
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::NoModifier, pos);
        QMouseEvent event(QEvent::MouseButtonDblClick, pos, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list()->viewport(), &event);
        // Ends the second click, so that no button counts as held down for what follows.
        QTest::mouseRelease(list()->viewport(), Qt::LeftButton, Qt::NoModifier, pos);
    }

    // Runs everything posted to the worker so far, then what the worker sent back.
    void flushWorker() const
    {
        // Covers one round trip. Work that is posted while the answers are delivered needs a
        // second call, as in clearedSearchStaysCleared().
        WorkerBarrier::flush(*m_widget->model());
        QCoreApplication::processEvents();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Comes before the first window is made, because the tests compare the Chinese captions.
        Catalogue::installChinese();
        QVERIFY(m_dir.isValid());
        m_launcher = RecordingStandIn::write(m_dir.path(), QStringLiteral("zelk-test-launch"));
        QVERIFY(!m_launcher.isEmpty());
        // APT's simulation of a removal reaches a stand-in, not the system's apt-get.
        QVERIFY(!RecordingStandIn::write(m_dir.path(), QStringLiteral("apt-get")).isEmpty());
        qputenv("PATH", m_dir.path().toLocal8Bit() + ':' + qgetenv("PATH"));
    }

    void init()
    {
        // Keyboard focus and shortcuts need an active window: hasFocus() is false for a widget in
        // an inactive one.
        m_widget = WindowList::open(fixtureRoot, m_dir.path());
        QVERIFY(m_widget->isActiveWindow());
        // The first load runs on the worker. Tests look rows up by their text right away, so they
        // may not start before all ten are listed.
        QTRY_COMPARE_WITH_TIMEOUT(counter(), QStringLiteral("全部应用：共10个"), 10000);
    }

    // QtTest calls this after a failed test too, so a half-finished search or reload ends with its
    // window.
    void cleanup() { m_widget.reset(); }

    // Typed, without Return: the search runs after the pause; exact names first, then names
    // that start with the query, then the rest, each group in package-name order.
    void typedQueries_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("expected");

        // Gedit equals the query apart from case, gedit-plugins starts with it, and the other
        // three end in it, "debugedit" included.
        QTest::newRow("exact name before names that hold it")
            << QStringLiteral("gedit")
            << QStringList{QStringLiteral("Gedit"), QStringLiteral("gedit-plugins"), QStringLiteral("biosyntax-gedit"),
                           QStringLiteral("debugedit"), QStringLiteral("dgedit")};
        QTest::newRow("upper case") << QStringLiteral("GEDIT")
                                    << QStringList{QStringLiteral("Gedit"), QStringLiteral("gedit-plugins"),
                                                   QStringLiteral("biosyntax-gedit"), QStringLiteral("debugedit"),
                                                   QStringLiteral("dgedit")};
        QTest::newRow("exact package name, no desktop entry")
            << QStringLiteral("tzdata")
            << QStringList{QStringLiteral("tzdata"), QStringLiteral("tzdata-legacy"),
                           QStringLiteral("python3-pytzdata")};
        // No name equals "ed" or starts with it, so the first two groups are empty. Five names
        // hold it; Mousepad and 文本编辑器设置 do not, match by other text and come last.
        QTest::newRow("only inside names: package-name order, then a description's word")
            << QStringLiteral("ed") << QStringList{QStringLiteral("biosyntax-gedit"), QStringLiteral("debugedit"),
                                                   QStringLiteral("dgedit"),          QStringLiteral("Gedit"),
                                                   QStringLiteral("gedit-plugins"),   QStringLiteral("Mousepad"),
                                                   QStringLiteral("文本编辑器设置")};
        QTest::newRow("Deepin vendor by its GenericName")
            << QStringLiteral("计算器") << QStringList{QStringLiteral("计算器")};
        // The row is labelled 计算器 whichever of its texts matched, so the expected label can differ
        // from the query.
        QTest::newRow("Deepin vendor by its Name")
            << QStringLiteral("深度计算器") << QStringList{QStringLiteral("计算器")};
        QTest::newRow("Deepin vendor by the pinyin of its Name")
            << QStringLiteral("shendu") << QStringList{QStringLiteral("计算器")};
        // This entry is not among the ten rows of the full list: a search can list more entries of
        // a package than the category does.
        QTest::newRow("the settings entry of Mousepad, a row of its own")
            << QStringLiteral("设置") << QStringList{QStringLiteral("文本编辑器设置")};
        // Both entries belong to one package. The label of the second does not hold the query, so
        // it is the package's name that brings it in.
        QTest::newRow("the package's name: each of its entries, the one named after it first")
            << QStringLiteral("mousepad") << QStringList{QStringLiteral("Mousepad"), QStringLiteral("文本编辑器设置")};
    }

    void typedQueries()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, expected);
        // No Return follows, so it is the pause after the last change that starts the search.
        type(typed);
        // The counter tells when the result has arrived: with five expected rows it has to read
        // 搜索结果：共5个. The rows are then compared without further waiting.
        QTRY_COMPARE(counter(), QStringLiteral("搜索结果：共%1个").arg(expected.size()));
        QCOMPARE(rows(), expected);
        // The first hit is the one shown.
        if (!expected.isEmpty())
            QCOMPARE(rows().value(list()->currentIndex().row()), expected.first());
        // A search started by the pause leaves the focus in the field for more typing, unlike
        // Return, which moves on to the list.
        QVERIFY(search()->hasFocus());
    }

    // Clearing the field by its button, by Escape or by deleting the text shows again the
    // category that was shown before the search.
    void clearingReturnsToTheCategoryBefore_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("how");
        const QStringList categories{QStringLiteral("已安装应用"), QStringLiteral("界面应用"),
                                     QStringLiteral("全部应用")};
        // Each category is paired with each way of clearing: nine rows, with names such as "全部应用,
        // Escape".
        for (const QString &category : categories) {
            for (const char *how : {"clear button", "Escape", "backspace"})
                QTest::addRow("%s, %s", qPrintable(category), how) << category << QString::fromLatin1(how);
        }
    }

    void clearingReturnsToTheCategoryBefore()
    {
        QFETCH(QString, category);
        QFETCH(QString, how);
        showCategory(category);
        // Taken before the search replaces the list, as the order and content to come back to.
        const QStringList before = rows();
        search()->setFocus();
        QTest::keyClicks(search(), QStringLiteral("ged"));
        // The search has to have taken over before the field is cleared; otherwise there would be
        // nothing to return from and the checks below would pass on their own.
        QTRY_COMPARE(checkedCategory(), QStringLiteral("搜索结果"));

        if (how == QLatin1String("clear button")) {
            // QLineEdit makes its clear button itself, so it is found by type, not by name. This
            // relies on the field having no other tool button.
            QToolButton *clear = search()->findChild<QToolButton *>();
            QVERIFY(clear);
            QTest::mouseClick(clear, Qt::LeftButton);
        } else if (how == QLatin1String("Escape")) {
            QTest::keyClick(search(), Qt::Key_Escape);
        } else {
            // One for each letter of "ged"; the field has to be empty for the category to return.
            for (int i = 0; i < 3; ++i)
                QTest::keyClick(search(), Qt::Key_Backspace);
        }
        QCOMPARE(search()->text(), QString());
        // Checked without waiting: the category changes back while the key or click is handled,
        // and just the list may follow later.
        QCOMPARE(checkedCategory(), category);
        QTRY_COMPARE(counter(), QStringLiteral("%1：共%2个").arg(category).arg(before.size()));
        QCOMPARE(rows(), before);
    }

    // A search still on the worker when the field is cleared does not take the list over.
    void clearedSearchStaysCleared()
    {
        showCategory(QStringLiteral("已安装应用"));
        // With the worker held, the search asked for below stays in its queue until release(), so
        // the field is sure to be cleared first.
        WorkerBarrier::Hold hold(*m_widget->model());
        search()->setFocus();
        QTest::keyClicks(search(), QStringLiteral("gedit"));
        // Return asks for the search at once, without the pause, and moves the focus to the list.
        // Escape is therefore sent to the list, and has to clear the field from there.
        QTest::keyClick(search(), Qt::Key_Return);
        QTest::keyClick(list(), Qt::Key_Escape);
        hold.release();
        // The first call runs the held search and delivers its answer, the second takes in
        // whatever that answer set off. Without them the next check could pass before the late
        // result arrived.
        flushWorker();
        flushWorker();
        QCOMPARE(checkedCategory(), QStringLiteral("已安装应用"));
        QTRY_COMPARE(counter(), QStringLiteral("已安装应用：共4个"));
    }

    // A reload that the system started (a package installed meanwhile) ends on the text typed
    // while it ran: the text stays and its results show.
    void reloadKeepsTheTextTypedMeanwhile()
    {
        // Created after init() has seen the first load finish, so a count of one stands for the
        // reload below.
        QSignalSpy loaded(m_widget->model(), &AppManagerModel::loadAppInfosFinished);
        QSignalSpy searches(m_widget->model(), &AppManagerModel::notifyThreadStartSearchTask);
        {
            // The block is the time the worker is held; leaving it lets the queue run.
            WorkerBarrier::Hold hold(*m_widget->model());
            // Stands for the system's notice of a change. It is sent before the typing, so the
            // reload is first in the queue.
            Q_EMIT m_widget->model()->systemWatch()->changed();
            type(QStringLiteral("tzdata"));
            // The hold may not end before the search has been asked for, or the order of reload
            // and search would be left to chance.
            QTRY_COMPARE(searches.count(), 1); // after the pause, queued behind the reload
        }
        QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, 10000);
        QTRY_COMPARE(counter(), QStringLiteral("搜索结果：共3个"));
        // A full list that arrived late would replace the three results, so both directions are
        // drained before the counter is read again.
        flushWorker();
        flushWorker();
        QCOMPARE(counter(), QStringLiteral("搜索结果：共3个"));
        QCOMPARE(search()->text(), QStringLiteral("tzdata"));
        QCOMPARE(rows().first(), QStringLiteral("tzdata"));
    }

    // Typing fast shows the result of the last text only; the earlier ones are never listed.
    void onlyTheNewestSearchIsShown()
    {
        // Counts the lists built from here on; the one of the first load came before.
        QSignalSpy built(m_widget->model(), &AppManagerModel::createListViewModeFinished);
        search()->setFocus();
        for (const QString &text : {QStringLiteral("t"), QStringLiteral("tz"), QStringLiteral("tzdata")}) {
            // setText() replaces the whole text, and Return asks for the search without the pause,
            // so three requests follow each other closely. Return moves the focus away, but the
            // key is sent to the field all the same.
            search()->setText(text);
            QTest::keyClick(search(), Qt::Key_Return);
        }
        QTRY_COMPARE(counter(), QStringLiteral("搜索结果：共3个"));
        flushWorker();
        // One list for three requests: the results for "t" and "tz" were dropped before a list was
        // made of them.
        QCOMPARE(built.count(), 1);
        QCOMPARE(rows().first(), QStringLiteral("tzdata"));
    }

    // Each shortcut, from where it is pressed, and what it does.
    void shortcuts_data()
    {
        // The object name of the widget that gets the key.
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        // The object name expected to have the focus afterwards; empty means it is not checked, as
        // for the reloads.
        QTest::addColumn<QString>("focus");
        // What the window asks for, in words and in order; an empty list means that the key may
        // ask for nothing.
        QTest::addColumn<QStringList>("requests");

        QTest::newRow("Ctrl+F: to the search field")
            << "listView" << int(Qt::Key_F) << int(Qt::ControlModifier) << "searchEdit" << QStringList{};
        QTest::newRow("F5 in the list: reload")
            << "listView" << int(Qt::Key_F5) << int(Qt::NoModifier) << "" << QStringList{QStringLiteral("reload")};
        QTest::newRow("F5 in the search field: reload")
            << "searchEdit" << int(Qt::Key_F5) << int(Qt::NoModifier) << "" << QStringList{QStringLiteral("reload")};
        // The request names the package, gedit, not the label Gedit.
        QTest::newRow("Delete on a row: remove it") << "listView" << int(Qt::Key_Delete) << int(Qt::NoModifier)
                                                    << "listView" << QStringList{QStringLiteral("remove gedit")};
        // Gedit is selected here too, so this row would show a removal if the window took the key
        // away from the field.
        QTest::newRow("Delete in the search field: a character")
            << "searchEdit" << int(Qt::Key_Delete) << int(Qt::NoModifier) << "searchEdit" << QStringList{};
        // A call with the single argument --new-window stands in the launcher's record as
        // "--new-window|".
        QTest::newRow("Return on a row: start it") << "listView" << int(Qt::Key_Return) << int(Qt::NoModifier)
                                                   << "listView" << QStringList{QStringLiteral("start --new-window|")};
        // Enter on the keypad has a key code and a modifier of its own, so it needs its own row
        // beside Return.
        QTest::newRow("Enter on a row: start it") << "listView" << int(Qt::Key_Enter) << int(Qt::KeypadModifier)
                                                  << "listView" << QStringList{QStringLiteral("start --new-window|")};
        // The field is empty, so the request carries an empty text and the blank after "search"
        // ends the line.
        QTest::newRow("Return in the search field: search at once, on to the list")
            << "searchEdit" << int(Qt::Key_Return) << int(Qt::NoModifier) << "listView"
            << QStringList{QStringLiteral("search ")};
    }

    void shortcuts()
    {
        QFETCH(QString, from);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, focus);
        QFETCH(QStringList, requests);
        // Delete and Return act on the current row, and Gedit is the one whose command is the
        // launcher.
        selectRow(QStringLiteral("Gedit"));
        QStringList seen;
        // Ends the connections below when it goes out of scope. It is declared after seen and so
        // destroyed before it, which means no lambda can write to a list that is gone.
        QObject context;
        AppManagerModel *model = m_widget->model();
        connect(model, &AppManagerModel::notifyThreadreloadAppInfos, &context,
                [&] { seen << QStringLiteral("reload"); });
        // The removal asks APT what it would do, then asks the user.
        connect(model, &AppManagerModel::notifyThreadPlanAptTask, &context, [&](const AptTask &task) {
            seen << task.verb + QLatin1Char(' ') + task.packages.join(QLatin1Char(' '));
        });
        connect(model, &AppManagerModel::notifyThreadStartSearchTask, &context,
                [&](const QString &text) { seen << QStringLiteral("search ") + text; });
        // The record stays in the shared folder between tests, so an earlier start would be
        // counted here.
        QFile::remove(m_launcher + QStringLiteral(".calls"));

        QWidget *start = m_widget->findChild<QWidget *>(from);
        start->setFocus();
        QTRY_VERIFY(start->hasFocus());
        QTest::keyClick(start, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // The launcher is a process of its own and writes its record a moment later, so rows that
        // expect a start wait for it.
        if (requests.filter(QStringLiteral("start ")).size() == 1)
            QTRY_COMPARE(RecordingStandIn::calls(m_launcher).size(), 1);
        // Read for every row, so a start that was not expected shows up in the comparison as well.
        for (const QString &call : RecordingStandIn::calls(m_launcher))
            seen << QStringLiteral("start ") + call;
        QCOMPARE(seen, requests);
        if (!focus.isEmpty())
            QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        if (requests.contains(QStringLiteral("reload"))) {
            // isHidden() is false once the spinner has been shown, whatever the state of its
            // parents. This has to be read before the reload ends.
            QVERIFY(!child<DSpinner>("spinner")->isHidden());
            QTRY_COMPARE_WITH_TIMEOUT(counter(), QStringLiteral("全部应用：共10个"), 10000);
        }
    }

    // A second F5 while the reload runs asks for nothing more.
    void noSecondReloadWhileOneRuns()
    {
        QSignalSpy reloads(m_widget->model(), &AppManagerModel::notifyThreadreloadAppInfos);
        // One key goes to the list and the next to the window itself, so the second is refused
        // whichever way it comes in. No wait lies between them, so the reload is still under way.
        QTest::keyClick(list(), Qt::Key_F5);
        QTest::keyClick(m_widget.get(), Qt::Key_F5);
        // The signal is sent while the key is handled, so a second request would be counted by
        // now.
        QCOMPARE(reloads.count(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(counter(), QStringLiteral("全部应用：共10个"), 10000);
    }

    // "打开" says why nothing started: no command, a program that cannot be started, a
    // terminal program without a terminal emulator; a start that works says nothing.
    void openSaysWhy_data()
    {
        QTest::addColumn<QString>("exec");
        QTest::addColumn<bool>("terminal");
        QTest::addColumn<QString>("said"); // a prefix of the outcome line; empty: none shown
        // Has to equal the name openSaysWhy() gives its application. The tr() calls below run
        // after initTestCase() has installed the catalogue, so they give the window's own wording.
        const QString name = QStringLiteral("Zelk Test");
        // %U stands for the addresses to open, so without it nothing is left to run.
        QTest::newRow("only a field code")
            << "%U" << false << AppManagerWidget::tr("%1 has no command to start it with.").arg(name);
        // The reason is filled in as empty because its wording comes from elsewhere; the shown
        // line is compared by its beginning.
        QTest::newRow("program missing") << "/nonexistent/zelk-test-program --new" << false
                                         << AppManagerWidget::tr("%1 could not be started: %2").arg(name, QString());
        // The launcher itself can be found on PATH, so it is the missing terminal alone that stops
        // this start.
        QTest::newRow("terminal program, no terminal emulator")
            << "zelk-test-launch" << true
            << AppManagerWidget::tr(
                   "%1 runs in a terminal, and no terminal emulator (x-terminal-emulator) is installed.")
                   .arg(name);
        // %F stands for files and there are none, so it leaves no argument: the record holds
        // --new-window alone.
        QTest::newRow("started") << "zelk-test-launch --new-window %F" << false << QString();
    }

    void openSaysWhy()
    {
        QFETCH(QString, exec);
        QFETCH(bool, terminal);
        QFETCH(QString, said);
        AM::AppInfo app;
        app.pkgName = QStringLiteral("zelk-test");
        // 打开 is off for an application that is not installed, and click() does nothing on a
        // disabled button.
        app.isInstalled = true;
        app.desktopInfo.name = QStringLiteral("Zelk Test");
        app.desktopInfo.exec = exec;
        app.desktopInfo.terminal = terminal;
        // Shown directly, without a row in the list, so the command can be one that no fixture
        // entry has.
        m_widget->showAppInfo(app);
        QFile::remove(m_launcher + QStringLiteral(".calls"));
        // Only the stand-ins are found: no terminal emulator of the machine.
        const QByteArray path = qgetenv("PATH");
        // The short PATH lasts for the click, which handles the start before it returns.
        qputenv("PATH", QFile::encodeName(m_dir.path()));
        child<QPushButton>("openButton")->click();
        // The environment belongs to the whole process; later tests would otherwise run with the
        // short PATH.
        qputenv("PATH", path);
        auto *outcome = child<QLabel>("outcomeLabel");
        if (said.isEmpty()) {
            QVERIFY(!outcome->isVisible());
            QTRY_COMPARE(RecordingStandIn::calls(m_launcher), QStringList{QStringLiteral("--new-window|")});
        } else {
            QVERIFY2(ReadText::of(outcome->text()).startsWith(said), qPrintable(outcome->text()));
            QVERIFY(outcome->isVisible());
            // Holds for each of the three refusals: a message on screen goes with no call of the
            // launcher.
            QVERIFY(RecordingStandIn::calls(m_launcher).isEmpty());
        }
    }

    void doubleClickStartsTheApplication()
    {
        selectRow(QStringLiteral("Gedit"));
        QFile::remove(m_launcher + QStringLiteral(".calls"));
        // A row without a command starts nothing; the one with a command is shown and started.
        const QRect plain = list()->visualRect(list()->model()->index(rows().indexOf(QStringLiteral("dgedit")), 0));
        // dgedit has no command. A start from here would add a call to the record, which has to
        // hold exactly one in the end.
        doubleClick(plain.center());
        // Measured after the first double-click, as showing another row may have moved the view.
        const QRect gedit = list()->visualRect(list()->model()->index(rows().indexOf(QStringLiteral("Gedit")), 0));
        doubleClick(gedit.center());
        QTRY_COMPARE(RecordingStandIn::calls(m_launcher), QStringList{QStringLiteral("--new-window|")});
        QCOMPARE(child<QLabel>("nameLabel")->text(), QStringLiteral("Gedit"));
    }

    // The menu of a row acts on that row, and offers only what fits it.
    void rowMenu_data()
    {
        QTest::addColumn<QString>("row");
        // The captions of the entries that can be chosen, in the order of the menu.
        QTest::addColumn<QStringList>("enabled");

        const QStringList all{QStringLiteral("打开"),           QStringLiteral("信息"),
                              QStringLiteral("文件"),           QStringLiteral("卸载"),
                              QStringLiteral("锁定版本"),       QStringLiteral("在应用商店中查看"),
                              QStringLiteral("在线获取安装包"), QStringLiteral("离线获取安装包")};
        // Marks: what the row can take.
        const QStringList removalMarks{QStringLiteral("标记为卸载")};
        QTest::newRow("installed, with a command and repository versions")
            << QStringLiteral("Gedit") << all + removalMarks;
        // Against the installed row, 打开, 锁定版本 and 离线获取安装包 are off, 安装 takes the place of 卸载, and
        // the mark is the one for installing.
        QTest::newRow("not installed") << QStringLiteral(
            "dgedit") << QStringList{QStringLiteral("信息"),           QStringLiteral("文件"),
                                     QStringLiteral("安装"),           QStringLiteral("在应用商店中查看"),
                                     QStringLiteral("在线获取安装包"), QStringLiteral("标记为安装")};
        // Just 在线获取安装包 is off compared with Gedit: it needs a version in a repository, while
        // 离线获取安装包 does not.
        QTest::newRow("installed, no repository version")
            << QStringLiteral("Mousepad")
            << QStringList{QStringLiteral("打开"),          QStringLiteral("信息"),
                           QStringLiteral("文件"),          QStringLiteral("卸载"),
                           QStringLiteral("锁定版本"),      QStringLiteral("在应用商店中查看"),
                           QStringLiteral("离线获取安装包")}
                   + removalMarks;
    }

    void rowMenu()
    {
        QFETCH(QString, row);
        QFETCH(QStringList, enabled);
        const QModelIndex index = list()->model()->index(rows().indexOf(row), 0);
        // The position decides the row, not the selection; no row is selected beforehand, and the
        // menu has to make this one current.
        QContextMenuEvent event(QContextMenuEvent::Mouse, list()->visualRect(index).center());
        QCoreApplication::sendEvent(list()->viewport(), &event);
        QMenu *menu = nullptr;
        // The lookup is repeated at each try, so a menu that is created late is found too. Once
        // this passes, menu is not null.
        QTRY_VERIFY((menu = m_widget->findChild<QMenu *>(QStringLiteral("rowMenu"))) && menu->isVisible());
        QCOMPARE(list()->currentIndex(), index);
        // The three rows' package names are their names in lower case.
        QCOMPARE(m_widget->model()->getShowingAppInfo().pkgName, row.toLower());
        QStringList on;
        for (QAction *action : menu->actions()) {
            if (!action->isSeparator() && action->isEnabled())
                on << action->text();
        }
        QCOMPARE(on, enabled);

        // Found by caption, so the position of the entry does not matter. Its effect is checked
        // below for every row, installed or not.
        for (QAction *action : menu->actions()) {
            if (action->text() == QStringLiteral("文件"))
                action->trigger();
        }
        QVERIFY(child<QListView>("fileListView")->isVisible());
        // An open menu is a popup and would go on taking keys and clicks.
        menu->close();
    }

    void rowToolTip_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("tip");
        // The first line is the package's name, gedit, where the row reads Gedit; then come the
        // version and the state.
        QTest::newRow("installed") << QStringLiteral("Gedit") << QStringLiteral("gedit\n版本：43.2-2\n已安装");
        QTest::newRow("not installed") << QStringLiteral("tzdata-legacy")
                                       << QStringLiteral("tzdata-legacy\n版本：2024a-1\n未安装");
    }

    void rowToolTip()
    {
        QFETCH(QString, row);
        QFETCH(QString, tip);
        const QRect rect = list()->visualRect(list()->model()->index(rows().indexOf(row), 0));
        // The event carries the point twice: within the viewport, to find the row, and on the
        // screen, to place the tip.
        QHelpEvent event(QEvent::ToolTip, rect.center(), list()->viewport()->mapToGlobal(rect.center()));
        QCoreApplication::sendEvent(list()->viewport(), &event);
        QTRY_VERIFY(QToolTip::isVisible());
        // The tip may be markup. A text document turns it into plain lines, so the comparison is
        // about the words alone.
        QTextDocument shown;
        shown.setHtml(QToolTip::text());
        QCOMPARE(shown.toPlainText().replace(QChar::LineSeparator, QLatin1Char('\n')), tip);
        // The tip belongs to the application, not to the window, so it is taken down here and not
        // left to cleanup().
        QToolTip::hideText();
    }

    // Tab reaches every control that acts on the shown application (one that is not installed:
    // 打开 is off and 安装 stands for 卸载), in reading order, and comes round again.
    void tabReachesEveryControl()
    {
        const QStringList chain{QStringLiteral("reloadButton"),     QStringLiteral("searchEdit"),
                                QStringLiteral("categoryButton"),   QStringLiteral("listView"),
                                QStringLiteral("fetchListsButton"), QStringLiteral("infoButton"),
                                QStringLiteral("fileButton"),       QStringLiteral("infoEdit"),
                                QStringLiteral("installButton"),    QStringLiteral("moreButton")};
        // The walk needs a known start, as the focus after opening may be anywhere.
        child<QWidget>("reloadButton")->setFocus(Qt::TabFocusReason);
        QStringList seen;
        // Eleven turns for ten controls: the last one records where Tab leads from moreButton,
        // which has to be reloadButton again.
        for (int i = 0; i <= chain.size(); ++i) {
            seen << QApplication::focusWidget()->objectName();
            // Sent to whichever widget has the focus. A control that kept Tab for itself would
            // show as the same name twice.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(seen, chain + QStringList{chain.first()});
    }
};

AM_WIDGET_TEST_MAIN(TestSearchAndKeys, Chinese)

#include "tst_searchandkeys.moc"
