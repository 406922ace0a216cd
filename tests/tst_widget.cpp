// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue.h"
#include "gui/appmanagerwidget.h"
#include "gui/dialogs/folderopener.h"
#include "gui/dialogs/pkgbuilddlg.h"
#include "readtext.h"
#include "recordingstandin.h"
#include "testfiles.h"
#include "tooltiptext.h"
#include "widgettestmain.h"
#include "worker/appmanagerjob.h"
#include "worker/appmanagermodel.h"
#include "workerbarrier.h"

#include <DDialog>
#include <DSpinner>

// Runs an AppManagerWidget, its model and its build dialog under Qt Test, finding controls by
// object name and comparing the Chinese texts they show. Apart from the folder test, which needs
// only a plain parent, each test builds its own widget and waits for the first load before acting
// on it. A test then triggers a control or emits a model signal, counts the requests with
// QSignalSpy and waits for the answer to reach the controls. initTestCase() has to come first: it
// installs the catalogue these texts depend on and fills the paths the tests share. The build
// tests hold the worker, so that a dialog can be seen between its request and its answer.
DWIDGET_USE_NAMESPACE

#include <QAccessible>
#include <QActionGroup>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

class TestWidget : public QObject
{
    Q_OBJECT

private:
    // QTemporaryDir deletes its directory when destroyed. As a member it outlasts every test, so
    // the paths derived from it stay usable for the whole run.
    QTemporaryDir m_root;
    // Set in initTestCase() and only read afterwards. A test that needs package files writes them
    // under a root of its own, because the others count on 0 applications here.
    SystemPaths m_paths;

    // Finds an entry by its visible text, so the argument has to be the Chinese text exactly as
    // the menu shows it. An unknown text gives nullptr, and the callers use the result unchecked.
    static QAction *category(AppManagerWidget &widget, const QString &text)
    {
        for (QAction *action : widget.findChild<QMenu *>(QStringLiteral("categoryMenu"))->actions()) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    }

    // Returns a list rather than one text, so that comparing it with a single category also fails
    // when nothing is checked or when two entries are.
    static QStringList checkedCategories(AppManagerWidget &widget)
    {
        QStringList checked;
        for (QAction *action : widget.findChild<QMenu *>(QStringLiteral("categoryMenu"))->actions()) {
            if (action->isChecked())
                checked << action->text();
        }
        return checked;
    }

    static void waitUntilLoaded(AppManagerWidget &widget)
    {
        // isHidden() tells whether the widget itself was hidden, whatever its parents do, so this
        // also works for a window that was never shown. The limit is 10 seconds instead of the
        // macro's usual 5.
        QTRY_VERIFY_WITH_TIMEOUT(!widget.findChild<QWidget *>(QStringLiteral("contentWidget"))->isHidden(), 10000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Has to come before any widget is built: the tests look up menu entries by their Chinese
        // text.
        Catalogue::installChinese();
        // A failure in initTestCase() makes Qt Test skip the test functions, so none of them runs
        // on a root that does not exist.
        QVERIFY(m_root.isValid());
        // Assigns the whole structure, so the privileged program has to be replaced after this
        // line; the other way round the replacement would be lost.
        m_paths = SystemPaths::underRoot(m_root.path());
        // A privileged build asks for the administrator's password: never the real pkexec here.
        m_paths.privilegedProgram = RecordingStandIn::write(m_root.path(), QStringLiteral("pkexec"));
        // An empty path ends the run here, before buildDialogSteps() could ask for a privileged
        // build.
        QVERIFY(!m_paths.privilegedProgram.isEmpty());
    }

    // A reload that left something out says so under the list, the details on demand; a
    // sound reload shows nothing.
    void reloadNotice()
    {
        // A root of its own: the files written below would otherwise change the counts of 0 in the
        // other tests.
        QTemporaryDir root;
        const SystemPaths paths = SystemPaths::underRoot(root.path());
        QVERIFY(TestFiles::write(paths.aptSourcesList, "deb http://r.example/debian stable main\n"));
        // One sound installed package with its file list, so that the package list damaged below
        // is the only thing to report. All files have to exist before the widget is built, which
        // starts the first load.
        QVERIFY(TestFiles::write(paths.dpkgStatusFile, "Package: base\nStatus: install ok installed\nVersion: 1\n\n"));
        QVERIFY(TestFiles::write(paths.dpkgInfoDir + QStringLiteral("/base.list"), "/usr/bin/base\n"));
        // The name follows from the source line above: the address without its scheme, then dists,
        // suite, component and architecture, with underscores for slashes. "r.example/debian",
        // "stable" and "main" give "r.example_debian_dists_stable_main_binary-amd64_Packages".
        const QString list =
            paths.aptListsDir + QStringLiteral("/r.example_debian_dists_stable_main_binary-amd64_Packages.lz4");
        // Plain text does not begin with the LZ4 frame's magic number, hence the
        // ERROR_frameType_unknown expected in the details.
        QVERIFY(TestFiles::write(list, "no lz4 frame at all"));

        AppManagerWidget widget(paths, nullptr);
        waitUntilLoaded(widget);
        auto *notice = widget.findChild<QWidget *>(QStringLiteral("reloadNotice"));
        QVERIFY(notice);
        QVERIFY(!notice->isHidden());
        QVERIFY(notice->findChild<QLabel *>()->text().contains(QStringLiteral("部分软件包信息未能读取")));
        notice->findChild<QPushButton *>(QStringLiteral("reloadDetailsButton"))->click();
        auto *details = notice->findChild<QMessageBox *>(QStringLiteral("reloadDetails"));
        QVERIFY(details);
        // The widget itself is never shown in this test. A message box is a window of its own, so
        // it can still be visible.
        QTRY_VERIFY(details->isVisible());
        // Compares the whole text, so a second reported problem would fail the test as well as a
        // wrong path or error name.
        QCOMPARE(details->text(),
                 QStringLiteral("%1：已损坏，只读取了损坏之前的部分（ERROR_frameType_unknown）").arg(list));
        details->close();

        // The source line still names the repository, but a list that is absent counts as nothing
        // left out; only the damaged one did. The reload is asked for through the model's signal,
        // without the button.
        QVERIFY(QFile::remove(list));
        Q_EMIT widget.model()->notifyThreadreloadAppInfos();
        QTRY_VERIFY(notice->isHidden());
    }

    void busyUntilTheFirstLoad()
    {
        // Nothing between here and waitUntilLoaded() runs the event loop, so the checks see the
        // widget as its constructor left it.
        AppManagerWidget widget(m_paths, nullptr);
        auto *spinner = widget.findChild<DSpinner *>(QStringLiteral("spinner"));
        auto *content = widget.findChild<QWidget *>(QStringLiteral("contentWidget"));
        auto *counter = widget.findChild<QLabel *>(QStringLiteral("countLabel"));
        QVERIFY(spinner && content && counter);
        QVERIFY(!spinner->isHidden());
        QVERIFY(content->isHidden());
        QCOMPARE(spinner->size(), QSize(30, 30));
        // 999 is the text the label starts with, not a count of anything: the root is empty and
        // the loaded list gives 0.
        QCOMPARE(counter->text(), QStringLiteral("共999个应用"));
        QVERIFY(checkedCategories(widget).isEmpty());

        waitUntilLoaded(widget);
        QVERIFY(spinner->isHidden());
        // The count may come after the content has been uncovered, so it is waited for, while the
        // spinner is checked at once.
        QTRY_COMPARE(counter->text(), QStringLiteral("全部应用：共0个"));
        QCOMPARE(checkedCategories(widget), QStringList{QStringLiteral("全部应用")});
        // its accessible name says what it is; a screen reader reads the count from the description
        QCOMPARE(QAccessible::queryAccessibleInterface(counter)->text(QAccessible::Description), counter->text());
    }

    void reloadButtonShowsBusyAgain()
    {
        AppManagerWidget widget(m_paths, nullptr);
        waitUntilLoaded(widget);
        // Created after the first load, so that the signal waited for below belongs to the reload.
        QSignalSpy loaded(widget.model(), &AppManagerModel::loadAppInfosFinished);
        category(widget, QStringLiteral("已安装应用"))->trigger();
        widget.findChild<QPushButton *>(QStringLiteral("reloadButton"))->click();
        // Checked straight after the click, without a turn of the event loop: the busy state has
        // to be set by the click itself and not by the worker's answer.
        QVERIFY(widget.findChild<QWidget *>(QStringLiteral("contentWidget"))->isHidden());
        QVERIFY(!widget.findChild<DSpinner *>(QStringLiteral("spinner"))->isHidden());
        QVERIFY(loaded.wait(10000));
        waitUntilLoaded(widget);
        // the reload keeps the category the user looked at
        QTRY_COMPARE(widget.findChild<QLabel *>(QStringLiteral("countLabel"))->text(),
                     QStringLiteral("已安装应用：共0个"));
        QCOMPARE(checkedCategories(widget), QStringList{QStringLiteral("已安装应用")});
    }

    // Each row is a sequence of picks. "the same twice" is there because triggering the checked
    // entry of an exclusive group leaves it checked, yet must send its list again.
    void pickingACategory_data()
    {
        QTest::addColumn<QStringList>("picks");
        QTest::newRow("installed") << QStringList{QStringLiteral("已安装应用")};
        QTest::newRow("gui apps") << QStringList{QStringLiteral("界面应用")};
        QTest::newRow("search result") << QStringList{QStringLiteral("搜索结果")};
        QTest::newRow("all") << QStringList{QStringLiteral("全部应用")};
        QTest::newRow("the same twice") << QStringList{QStringLiteral("界面应用"), QStringLiteral("界面应用")};
        QTest::newRow("one after another")
            << QStringList{QStringLiteral("已安装应用"), QStringLiteral("搜索结果"), QStringLiteral("全部应用")};
    }

    // Each pick sends its list once, leaves exactly that category checked and names it in the counter.
    void pickingACategory()
    {
        QFETCH(QStringList, picks);
        AppManagerWidget widget(m_paths, nullptr);
        waitUntilLoaded(widget);
        auto *counter = widget.findChild<QLabel *>(QStringLiteral("countLabel"));
        // Lets the first load's own list arrive before the spies exist, otherwise it could be
        // counted as the answer to a pick.
        QTRY_COMPARE(counter->text(), QStringLiteral("全部应用：共0个"));

        QSignalSpy requests(widget.model(), &AppManagerModel::notifyThreadCreateListViewMode);
        QSignalSpy built(widget.model(), &AppManagerModel::createListViewModeFinished);
        for (const QString &pick : qAsConst(picks)) {
            category(widget, pick)->trigger();
            // Read right after the trigger, so the mark has to move with the pick and not when the
            // list arrives.
            QCOMPARE(checkedCategories(widget), QStringList{pick});
        }
        // Requests go out during trigger() and are compared at once; the answers need the event
        // loop and are waited for. For "one after another" that makes 3 requests, 3 answers and a
        // counter naming 全部应用, the last pick.
        QCOMPARE(requests.count(), picks.size());
        QTRY_COMPARE(built.count(), picks.size());
        QTRY_COMPARE(counter->text(), QStringLiteral("%1：共0个").arg(picks.last()));
    }

    // The menu marks the category shown: its entries are one exclusive group (the order is a
    // toggle of its own), and the style has a mark to draw under any icon theme.
    void menuMarksTheShownCategory()
    {
        AppManagerWidget widget(m_paths, nullptr);
        waitUntilLoaded(widget);
        const QList<QAction *> actions = widget.findChild<QMenu *>(QStringLiteral("categoryMenu"))->actions();
        // Takes the group from the first entry, which therefore has to be a category and not a
        // separator or the order toggle.
        QActionGroup *group = actions.first()->actionGroup();
        QVERIFY(group);
        QVERIFY(group->isExclusive());
        auto *order = widget.findChild<QAction *>(QStringLiteral("sortByInstallDateAction"));
        QVERIFY(order->isCheckable());
        QVERIFY(!order->actionGroup());
        for (QAction *action : actions) {
            // Separators and the order toggle are left out; any other entry added to this menu has
            // to join the group.
            if (!action->isSeparator() && action != order)
                QCOMPARE(action->actionGroup(), group);
        }
        QCOMPARE(group->checkedAction(), category(widget, QStringLiteral("全部应用")));
        // The theme of a desktop other than Deepin's (the offscreen platform names none).
        const QString theme = QIcon::themeName();
        QIcon::setThemeName(QStringLiteral("hicolor"));
        const bool marked = !QIcon::fromTheme(QStringLiteral("mark_indicator")).isNull();
        // Put back before the check: a failing QVERIFY leaves the function at once, and the later
        // tests would run with the changed theme.
        QIcon::setThemeName(theme);
        QVERIFY(marked);
    }

    // Return in an empty field searches for the empty text, then shows the search result.
    void returnInTheSearchField()
    {
        AppManagerWidget widget(m_paths, nullptr);
        widget.show();
        waitUntilLoaded(widget);
        QSignalSpy searches(widget.model(), &AppManagerModel::notifyThreadStartSearchTask);
        auto *edit = widget.findChild<QLineEdit *>(QStringLiteral("searchEdit"));
        QVERIFY(edit);
        QCOMPARE(edit->placeholderText(), QStringLiteral("搜索"));
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(searches.count(), 1);
        // QString compares null and empty as equal, so either passes here.
        QCOMPARE(searches.at(0).at(0).toString(), QString());
        // The switch to the search result is waited for, since it may come only with the worker's
        // answer; the request above is already counted when the key click returns.
        QTRY_COMPARE(checkedCategories(widget), QStringList{QStringLiteral("搜索结果")});
        QTRY_COMPARE(widget.findChild<QLabel *>(QStringLiteral("countLabel"))->text(),
                     QStringLiteral("搜索结果：共0个"));
    }

    // With nothing shown the actions have nothing to act on: the buttons say so before, and
    // neither they nor the menu's entries run anything.
    void actionsBeforeAnyApplication()
    {
        AppManagerWidget widget(m_paths, nullptr);
        widget.show();
        waitUntilLoaded(widget);
        QSignalSpy plans(widget.model(), &AppManagerModel::notifyThreadPlanAptTask);
        QSignalSpy stores(widget.model(), &AppManagerModel::storeCallFinished);
        for (const char *name : {"openButton", "uninstallButton"}) {
            auto *button = widget.findChild<QPushButton *>(QLatin1String(name));
            // The expected text goes through tr() in the widget's own context, so it comes out in
            // whatever language the catalogue gives.
            QCOMPARE(ToolTipText::shown(button->toolTip()), AppManagerWidget::tr("No application is selected."));
            QVERIFY2(!button->isEnabled(), name);
            // click() on a disabled button does nothing, which the counts of 0 below confirm.
            button->click();
        }
        QVERIFY(!widget.findChild<QPushButton *>(QStringLiteral("moreButton"))->isEnabled());
        for (QAction *action : widget.findChild<QMenu *>(QStringLiteral("moreMenu"))->actions())
            QVERIFY2(!action->isEnabled() || action->isSeparator(), qPrintable(action->objectName()));
        QCOMPARE(plans.count(), 0);
        QCOMPARE(stores.count(), 0);
        QVERIFY(widget.findChild<QLabel *>(QStringLiteral("outcomeLabel"))->text().isEmpty());
    }

    // Disabled while the build runs, retitled with its outcome, gone once closed.
    void buildDialogFollowsTheBuild()
    {
        AppManagerWidget widget(m_paths, nullptr);
        widget.show();
        waitUntilLoaded(widget);
        QSignalSpy requests(widget.model(), &AppManagerModel::notifyThreadBuildPkg);
        QSignalSpy finished(widget.model(), &AppManagerModel::buildPkgTaskFinished);
        // Hold the worker so that the dialog is seen in its building state.
        WorkerBarrier::Hold hold(*widget.model());
        AM::AppInfo shown;
        shown.pkgName = QStringLiteral("zelk-empty");
        shown.isInstalled = true;
        // The root has no packages to select, so the application is handed to the window directly.
        widget.showAppInfo(shown);
        widget.findChild<QAction *>(QStringLiteral("offlineBuildAction"))->trigger();
        QCOMPARE(requests.count(), 1);

        // QPointer turns null when the dialog is deleted, which lets the end of the test tell a
        // deleted dialog from one merely closed.
        QPointer<DDialog> dialog = widget.findChild<DDialog *>(QStringLiteral("buildDialog"));
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->windowModality(), Qt::ApplicationModal);
        QVERIFY(!dialog->isEnabled());
        QCOMPARE(ReadText::of(dialog->title()), QStringLiteral("zelk-empty安装包构建中..."));
        QStringList texts;
        // The label with the directory is not looked up by name, so the texts of all labels are
        // gathered and searched.
        for (const QLabel *label : dialog->findChildren<QLabel *>())
            texts << label->text();
        QVERIFY(texts.contains(QStringLiteral("生成目录: %1").arg(widget.model()->getPkgBuildDirPath())));

        // The building state has been checked by now. The build can end only after this, so the
        // wait below is in time for its signal.
        hold.release();
        QVERIFY(finished.wait(10000));
        QTRY_VERIFY(dialog->isEnabled());
        // The test's root has no dpkg status file: the build fails, and says why.
        QCOMPARE(finished.at(0).at(0).toBool(), false);
        QCOMPARE(ReadText::of(dialog->title()), QStringLiteral("zelk-empty安装包构建失败"));
        QCOMPARE(ReadText::of(dialog->findChild<QLabel *>(QStringLiteral("buildStatusLabel"))->text()),
                 QStringLiteral("无法读取 dpkg 状态文件 %1。").arg(m_paths.dpkgStatusFile));

        // Looked up by its translated text. A negative index means there is no such button and
        // must not reach getButton().
        const int okIndex = dialog->getButtonIndexByText(QStringLiteral("确定"));
        QVERIFY(okIndex >= 0);
        QAbstractButton *ok = dialog->getButton(okIndex);
        QVERIFY(ok);
        ok->click();
        // The deletion may be left to the event loop, so it is waited for rather than checked at
        // once.
        QTRY_VERIFY(dialog.isNull());
    }

    // Without an application the dialog says why nothing was built.
    void buildDialogSaysWhyNothingWasBuilt()
    {
        AppManagerWidget widget(m_paths, nullptr);
        widget.show();
        waitUntilLoaded(widget);
        QSignalSpy finished(widget.model(), &AppManagerModel::buildPkgTaskFinished);
        // The window offers no build then; the dialog asked for none still answers.
        (new PkgBuildDlg(widget.model(), AM::AppInfo(), &widget))->start();
        // The pointer from new was not kept; the dialog is found as a child of the widget, by its
        // object name.
        QPointer<DDialog> dialog = widget.findChild<DDialog *>(QStringLiteral("buildDialog"));
        QVERIFY(dialog);
        QVERIFY(finished.wait(10000));
        QTRY_VERIFY(dialog->isEnabled());
        QCOMPARE(ReadText::of(dialog->title()), QStringLiteral("安装包构建失败"));
        QCOMPARE(ReadText::of(dialog->findChild<QLabel *>(QStringLiteral("buildStatusLabel"))->text()),
                 QStringLiteral("没有显示任何应用，因此没有可构建的安装包。"));
        // Administrator rights would not help where there is no package to build.
        QVERIFY(dialog->findChild<QPushButton *>(QStringLiteral("privilegedBuildButton"))->isHidden());
        dialog->close();
        QTRY_VERIFY(dialog.isNull());
    }

    // Listed files that are gone fail the build: the dialog names them and offers no
    // administrator rights, which would not bring them back.
    void buildDialogNamesGoneFiles()
    {
        AppManagerWidget widget(m_paths, nullptr);
        widget.show();
        waitUntilLoaded(widget);
        AppManagerModel *model = widget.model();
        // Keeps the worker from answering start() itself, so that the report emitted below is the
        // one the dialog shows.
        WorkerBarrier::Hold hold(*model);
        AM::AppInfo info;
        // Has to be the name the report is sent under: the dialog takes only the signals for its
        // own package.
        info.pkgName = QStringLiteral("zelk-gone");
        auto *dialog = new PkgBuildDlg(model, info, &widget);
        QPointer<PkgBuildDlg> guard(dialog);
        dialog->start();
        BuildReport gone;
        gone.outcome = BuildReport::Failed;
        gone.reason = QStringLiteral("1 of the files that dpkg lists for the package are gone.");
        // In the C++ literal "\\351" stands for a backslash and the digits 351. The view has to
        // show these four characters as they are.
        gone.missingFiles = QStringList{"/opt/zz/latin-\\351.txt"};
        Q_EMIT model->buildPkgReported(QStringLiteral("zelk-gone"), gone);
        QVERIFY(dialog->isEnabled());
        QCOMPARE(ReadText::of(dialog->findChild<QLabel *>(QStringLiteral("buildStatusLabel"))->text()), gone.reason);
        // The same list serves files that are gone and files that may not be read; only the offer
        // of administrator rights differs.
        auto *files = dialog->findChild<QPlainTextEdit *>(QStringLiteral("unreadableFileList"));
        QVERIFY(!files->isHidden());
        QCOMPARE(files->toPlainText(), QStringLiteral("/opt/zz/latin-\\351.txt"));
        QVERIFY(dialog->findChild<QPushButton *>(QStringLiteral("privilegedBuildButton"))->isHidden());
        // The build that start() asked for has been waiting until now, so its own answer cannot
        // disturb the checks above.
        hold.release();
        dialog->close();
        QTRY_VERIFY(guard.isNull());
    }

    // 打开目录 where no file manager answers (the offscreen platform opens nothing) says so.
    void folderThatOpensNowhereSaysSo()
    {
        if (QGuiApplication::platformName() != QLatin1String("offscreen"))
            QSKIP("on a real display xdg-open may answer");
        QWidget parent;
        parent.show();
        // A name beyond ASCII, so that the check of the message also shows that the path reaches
        // the user unchanged.
        const QString folder = QStringLiteral("/tmp/zelk-不存在的文件夹");
        FolderOpener::open(folder, &parent);
        // Looked up without waiting: open() has to have put up the dialog by the time it returns.
        auto *said = parent.findChild<DDialog *>(QStringLiteral("folderNotOpenedDialog"));
        QVERIFY(said);
        QVERIFY(said->isVisible());
        QCOMPARE(ReadText::of(said->title()), QStringLiteral("无法打开文件夹"));
        QVERIFY2(said->message().contains(folder), qPrintable(said->message()));
        said->close();
    }

    // What the dialog shows at each step of a build, and the build with administrator
    // rights offered for files the user may not read.
    void buildDialogSteps()
    {
        AppManagerWidget widget(m_paths, nullptr);
        widget.show();
        waitUntilLoaded(widget);
        AppManagerModel *model = widget.model();
        // The worker is held: the dialog sees only the reports sent here.
        WorkerBarrier::Hold hold(*model);
        AM::AppInfo info;
        info.pkgName = QStringLiteral("zelk-secret");
        // Counts the requests for a privileged build: 0 while it is merely offered, then one more
        // for each click.
        QSignalSpy privileged(model, &AppManagerModel::notifyThreadBuildPkgPrivileged);
        auto *dialog = new PkgBuildDlg(model, info, &widget);
        QPointer<PkgBuildDlg> guard(dialog);
        dialog->start();
        auto *status = dialog->findChild<QLabel *>(QStringLiteral("buildStatusLabel"));
        auto *files = dialog->findChild<QPlainTextEdit *>(QStringLiteral("unreadableFileList"));
        auto *asAdmin = dialog->findChild<QPushButton *>(QStringLiteral("privilegedBuildButton"));
        QVERIFY(status && files && asAdmin);
        QCOMPARE(ReadText::of(dialog->title()), QStringLiteral("zelk-secret安装包构建中..."));

        // The signal is emitted in the test's own thread, so the label can be read on the next
        // line. Step 3 of 10 becomes "3/10".
        Q_EMIT model->buildPkgProgressChanged(QStringLiteral("zelk-secret"), BuildReport::Staging, 3, 10);
        QCOMPARE(ReadText::of(status->text()), QStringLiteral("正在复制已安装的文件：3/10"));
        // another package's progress is not this dialog's
        Q_EMIT model->buildPkgProgressChanged(QStringLiteral("zelk-other"), BuildReport::Packing, 0, 0);
        QCOMPARE(ReadText::of(status->text()), QStringLiteral("正在复制已安装的文件：3/10"));
        // A total of 0 means there is nothing to count: the text names the step without "0/0".
        Q_EMIT model->buildPkgProgressChanged(QStringLiteral("zelk-secret"), BuildReport::Packing, 0, 0);
        QCOMPARE(ReadText::of(status->text()), QStringLiteral("正在压缩安装包文件（dpkg-deb）…"));
        // Progress alone never enables the dialog; that takes a report.
        QVERIFY(!dialog->isEnabled());

        BuildReport unreadable;
        unreadable.outcome = BuildReport::Unreadable;
        unreadable.reason = QStringLiteral("2 of the package's files cannot be read with your rights.");
        unreadable.unreadableFiles = QStringList{"/etc/zelk-secret.conf", "/var/lib/zelk-secret/private/key"};
        Q_EMIT model->buildPkgReported(QStringLiteral("zelk-secret"), unreadable);
        QVERIFY(dialog->isEnabled());
        QCOMPARE(ReadText::of(dialog->title()), QStringLiteral("zelk-secret安装包构建失败"));
        // Only the beginning is compared, as the dialog may add its own words after the reason.
        QVERIFY(ReadText::of(status->text()).startsWith(unreadable.reason));
        QVERIFY(!files->isHidden());
        QCOMPARE(files->toPlainText(), QStringLiteral("/etc/zelk-secret.conf\n/var/lib/zelk-secret/private/key"));
        QVERIFY(!asAdmin->isHidden());
        QCOMPARE(privileged.count(), 0);

        // The click sends the request and puts the dialog back into its building state at once:
        // disabled, with the offer and the list hidden and the first title again.
        asAdmin->click();
        QCOMPARE(privileged.count(), 1);
        QCOMPARE(privileged.first().first().value<AM::AppInfo>().pkgName, QStringLiteral("zelk-secret"));
        QVERIFY(!dialog->isEnabled());
        QVERIFY(asAdmin->isHidden());
        QVERIFY(files->isHidden());
        QCOMPARE(ReadText::of(dialog->title()), QStringLiteral("zelk-secret安装包构建中..."));

        // the rights were not granted: said so, and offered again
        BuildReport refused;
        // This report lists no files. The offer and the two paths checked below therefore come
        // from the earlier Unreadable report, which the dialog has to remember. In
        // buildDialogNamesGoneFiles() the same outcome with no such report before it brings no
        // offer.
        refused.outcome = BuildReport::Failed;
        refused.reason = QStringLiteral("Administrator rights were not granted.");
        Q_EMIT model->buildPkgReported(QStringLiteral("zelk-secret"), refused);
        QVERIFY(dialog->isEnabled());
        QCOMPARE(ReadText::of(status->text()), refused.reason);
        QVERIFY(!asAdmin->isHidden());
        QCOMPARE(files->toPlainText(), QStringLiteral("/etc/zelk-secret.conf\n/var/lib/zelk-secret/private/key"));
        asAdmin->click();
        QCOMPARE(privileged.count(), 2);

        BuildReport built;
        built.outcome = BuildReport::Built;
        // Only a text in the report: nothing is written to this path.
        built.outputFile = QStringLiteral("/home/u/桌面/pkgBuild/private/zelk-secret_1.0_all.deb");
        Q_EMIT model->buildPkgReported(QStringLiteral("zelk-secret"), built);
        QVERIFY(dialog->isEnabled());
        QCOMPARE(ReadText::of(dialog->title()), QStringLiteral("zelk-secret安装包构建成功"));
        // built with administrator rights: the file holds what others may not read
        QCOMPARE(ReadText::of(status->text()),
                 QStringLiteral("已写入：/home/u/桌面/pkgBuild/private/zelk-secret_1.0_all.deb\n"
                                "它包含其他用户无权读取的文件，因此只有您可以读取，并存放在只有您能打开的目录中。"));
        QVERIFY(asAdmin->isHidden());
        hold.release();
        // Both agreed builds went to the privileged program, for this package.
        WorkerBarrier::flush(*model);
        const QStringList calls = RecordingStandIn::calls(m_paths.privilegedProgram);
        // Two clicks, two calls. The ordinary build from start() was queued as well and must not
        // go through the privileged program.
        QCOMPARE(calls.size(), 2);
        // The bars on both sides make the name match as a whole argument; a longer name that
        // merely contains it would not pass.
        for (const QString &call : calls)
            QVERIFY2(call.contains(QLatin1String("|zelk-secret|")), qPrintable(call));
        dialog->close();
        QTRY_VERIFY(guard.isNull());
    }
};

AM_WIDGET_TEST_MAIN(TestWidget, AsRun)

#include "tst_widget.moc"
