// SPDX-License-Identifier: GPL-3.0-or-later
// The whole window as the program builds it, over a fixture tree, driven as a user would.
#include "catalogue.h"
#include "gui/appmanagerwidget.h"
#include "gui/dialogs/aptplandialog.h"
#include "gui/dialogs/pkgdownloaddlg.h"
#include "gui/mainwindow.h"
#include "modelrows.h"
#include "readtext.h"
#include "recordingstandin.h"
#include "testfiles.h"
#include "widgettestmain.h"
#include "worker/appmanagermodel.h"

#include <DButtonBox>
#include <DDialog>
#include <DListView>

// Builds the main window over a copy of a fixture tree and drives it through clicks, keys and menu
// actions, finding widgets by object name and reading back the text they show. The slots share one
// window and run in declaration order, so the row selected by one is the package the next acts on.
// The paths, file dates and recording programs must be ready before the window is built from them.
// Results that arrive later are awaited with the QTRY macros, mostly on the counter label.
DWIDGET_USE_NAMESPACE

#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTextEdit>
#include <QtTest>

namespace {

} // namespace

class TestProgram : public QObject
{
    Q_OBJECT

private:
    // Holds the copied tree and the recording programs, so it has to last as long as the window
    // that works on them.
    QTemporaryDir m_dir;
    // Kept after start-up because later slots look up the recorded calls and the built package
    // through it.
    SystemPaths m_paths;
    std::unique_ptr<MainWindow> m_window;
    // Owned by m_window and valid only until cleanupTestCase resets it.
    AppManagerWidget *m_widget = nullptr;

    // Searches all levels below the widget by object name and type. A name or type that does not
    // match gives null, and the callers use the result directly, so names here must follow the
    // window's.
    template<typename T> T *child(const char *name) const { return m_widget->findChild<T *>(QLatin1String(name)); }

    QString counter() const { return child<QLabel>("countLabel")->text(); }

    // A text that matches no action triggers nothing; the caller's wait for the counter then times
    // out.
    void pickCategory(const QString &text)
    {
        for (QAction *action : child<QMenu>("categoryMenu")->actions()) {
            if (action->text() == text)
                action->trigger();
        }
    }

    // A failed QVERIFY leaves only this helper and marks the test as failed; the calling slot goes
    // on.
    void clickRow(int row)
    {
        // visualRect answers in viewport coordinates, which is why the click goes to the viewport
        // and not to the view itself.
        auto *view = child<DListView>("listView");
        const QRect rect = view->visualRect(view->model()->index(row, 0));
        QVERIFY(rect.isValid());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    }

    // Reads the model set on the view, so the result follows the current category or search and
    // its order.
    QStringList rows() const
    {
        QStringList texts;
        const QAbstractItemModel *model = child<DListView>("listView")->model();
        for (int row = 0; row < model->rowCount(); ++row)
            texts << model->index(row, 0).data().toString();
        return texts;
    }

private Q_SLOTS:
    void initTestCase()
    {
        Catalogue::installChinese();
        QVERIFY(m_dir.isValid());
        const QString root = m_dir.filePath(QStringLiteral("root"));
        QVERIFY(TestFiles::copyTree(QStringLiteral(AM_TEST_DATA_DIR "/e2e/root"), root));
        m_paths = SystemPaths::underRoot(root);
        // No log names them: their file lists date them, the tool newer than the editor.
        const QDateTime now = QDateTime::currentDateTime();
        // The editor is dated ten days back and the tool one day back, so the recently installed
        // category must list the tool first, the reverse of the full list.
        for (const auto &dated : {std::make_pair("zelk-demo-editor", 10), std::make_pair("zelk-demo-tool", 1)}) {
            QFile list(m_paths.dpkgInfoDir + QStringLiteral("/%1.list").arg(QLatin1String(dated.first)));
            // setFileTime needs an open file, and ReadWrite keeps the contents where WriteOnly
            // alone would empty the list.
            QVERIFY(list.open(QIODevice::ReadWrite));
            QVERIFY(list.setFileTime(now.addDays(-dated.second), QFileDevice::FileModificationTime));
        }
        QVERIFY(QDir().mkpath(root + QStringLiteral("/home/Desktop")));
        QVERIFY(QDir().mkpath(m_paths.tempDir));
        // Both programs are replaced before the window receives the paths, so its calls are
        // recorded instead of reaching the real pkexec and qdbus.
        m_paths.privilegedProgram = RecordingStandIn::write(m_dir.path(), QStringLiteral("pkexec"));
        m_paths.storeProgram = RecordingStandIn::write(m_dir.path(), QStringLiteral("qdbus"));

        m_window = std::make_unique<MainWindow>(m_paths);
        m_widget = m_window->appManagerWidget();
        m_window->show();
        // The package list is loaded after the window appears; the counter reaching three marks
        // the end of loading, with ten seconds allowed.
        QTRY_COMPARE_WITH_TIMEOUT(counter(), QStringLiteral("全部应用：共3个"), 10000);
    }

    // Destroys the window while the directory still exists, before the test object's own members
    // go.
    void cleanupTestCase() { m_window.reset(); }

    // No row has been clicked yet: after loading, the first one is already selected and described.
    void firstApplicationShown()
    {
        QCOMPARE(rows(), QStringList({QStringLiteral("演示编辑器"), QStringLiteral("zelk-demo-tool"),
                                      QStringLiteral("zelk-demo-viewer")}));
        QCOMPARE(child<QLabel>("nameLabel")->text(), QStringLiteral("演示编辑器"));
        QVERIFY(child<QTextEdit>("infoEdit")->toPlainText().contains(QStringLiteral("包名：zelk-demo-editor")));
    }

    // The last row returns to all applications, so the table leaves the window with the full list.
    void categories_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QStringList>("expectedRows");
        QTest::newRow("installed") << QStringLiteral("已安装应用")
                                   << QStringList({QStringLiteral("演示编辑器"), QStringLiteral("zelk-demo-tool")});
        QTest::newRow("with a desktop entry")
            << QStringLiteral("界面应用") << QStringList({QStringLiteral("演示编辑器")});
        QTest::newRow("recently installed, newest first")
            << QStringLiteral("最近安装")
            << QStringList({QStringLiteral("zelk-demo-tool"), QStringLiteral("演示编辑器")});
        QTest::newRow("all") << QStringLiteral("全部应用")
                             << QStringList({QStringLiteral("演示编辑器"), QStringLiteral("zelk-demo-tool"),
                                             QStringLiteral("zelk-demo-viewer")});
    }

    void categories()
    {
        QFETCH(QString, category);
        QFETCH(QStringList, expectedRows);
        pickCategory(category);
        // For the installed category this waits for "已安装应用：共2个". The rows are read only once the
        // counter has changed, since the list may update later than the menu action.
        QTRY_COMPARE(counter(), QStringLiteral("%1：共%2个").arg(category).arg(expectedRows.size()));
        QCOMPARE(rows(), expectedRows);
    }

    void searchByPinyinInitials()
    {
        auto *edit = child<QLineEdit>("searchEdit");
        edit->setFocus();
        // The initials of 演示编辑器 are YSBJQ, so these four letters also test a match on the
        // beginning of the initials.
        QTest::keyClicks(edit, QStringLiteral("YSBJ"));
        QTest::keyClick(edit, Qt::Key_Return);
        QTRY_COMPARE(counter(), QStringLiteral("搜索结果：共1个"));
        QCOMPARE(rows(), QStringList{QStringLiteral("演示编辑器")});
        edit->clear();
    }

    void clickRowThenFilesAndBack()
    {
        pickCategory(QStringLiteral("全部应用"));
        QTRY_COMPARE(counter(), QStringLiteral("全部应用：共3个"));
        // Row 1 of the full list is zelk-demo-tool, which has no desktop entry; the label for the
        // desktop name must therefore become empty and not keep the editor's name.
        clickRow(1);
        QTRY_VERIFY(child<QTextEdit>("infoEdit")->toPlainText().contains(QStringLiteral("包名：zelk-demo-tool")));
        QCOMPARE(child<QLabel>("nameLabel")->text(), QString());

        QTest::mouseClick(child<QWidget>("fileButton"), Qt::LeftButton);
        QVERIFY(child<QListView>("fileListView")->isVisible());
        QVERIFY(!child<QTextEdit>("infoEdit")->isVisible());
        QCOMPARE(ModelRows::text(child<QListView>("fileListView")->model()),
                 QStringLiteral("/.\n/usr\n/usr/bin\n/usr/bin/zelk-demo-tool\n"));

        QTest::mouseClick(child<QWidget>("infoButton"), Qt::LeftButton);
        QVERIFY(child<QTextEdit>("infoEdit")->isVisible());
        QVERIFY(!child<QListView>("fileListView")->isVisible());
        QVERIFY(child<QTextEdit>("infoEdit")->toPlainText().contains(QStringLiteral("包名：zelk-demo-tool")));
        // Selects the editor again. The removal, store, download and build slots that follow all
        // act on the package left selected here.
        clickRow(0);
        QTRY_COMPARE(child<QLabel>("nameLabel")->text(), QStringLiteral("演示编辑器"));
    }

    // The removal asks APT first; the machine's APT does not know the fixture's package, so
    // the window says why instead of asking, and nothing privileged runs.
    void uninstallAsksAptFirstAndStoreReachesItsProgram()
    {
        QTest::mouseClick(child<QPushButton>("uninstallButton"), Qt::LeftButton);
        // QPointer turns null when the dialog is deleted, which is how the closing is noticed
        // further down.
        QPointer<AptPlanDialog> dialog;
        // The assignment is inside the condition so that the search is repeated at each poll until
        // the dialog exists; APT gets up to thirty seconds to answer.
        QTRY_VERIFY_WITH_TIMEOUT(dialog = m_widget->findChild<AptPlanDialog *>(), 30000);
        QVERIFY(!dialog->isConfirmable());
        QVERIFY(ReadText::of(dialog->findChild<QLabel *>(QStringLiteral("refusalLabel"))->text())
                    .contains(QStringLiteral("zelk-demo-editor")));
        // With a plan that cannot be confirmed, this button only closes the dialog; the empty call
        // record below proves that nothing was started.
        QTest::mouseClick(dialog->findChild<QAbstractButton *>(QStringLiteral("okButton")), Qt::LeftButton);
        QTRY_VERIFY(dialog.isNull());
        QVERIFY(child<QPushButton>("uninstallButton")->isEnabled());
        QVERIFY(RecordingStandIn::calls(m_paths.privilegedProgram).isEmpty());

        child<QAction>("storeAction")->trigger();
        // Opening the store page makes two calls, and the first is compared in full: each recorded
        // argument is followed by a bar.
        QTRY_COMPARE(RecordingStandIn::calls(m_paths.storeProgram).size(), 2);
        QCOMPARE(RecordingStandIn::calls(m_paths.storeProgram).at(0),
                 QStringLiteral("com.home.appstore.client|/com/home/appstore/client|"
                                "com.home.appstore.client.openBusinessUri|app_detail_info/zelk-demo-editor|"));
    }

    void onlineFetchListsTheVersions()
    {
        // Triggered twice on purpose: the second request must open its own dialog beside the
        // first.
        child<QAction>("onlineFetchAction")->trigger();
        child<QAction>("onlineFetchAction")->trigger();
        const QList<PkgDownloadDlg *> dialogs = m_widget->findChildren<PkgDownloadDlg *>();
        QCOMPARE(dialogs.size(), 2);
        QStringList versions;
        for (const QAction *action : dialogs.first()->findChild<QMenu *>(QStringLiteral("versionMenu"))->actions())
            versions << action->text();
        // Newest version first, with the installed one marked.
        QCOMPARE(versions, QStringList({QStringLiteral("1.1-1（amd64）（stable）（已安装）"),
                                        QStringLiteral("1.0-1（amd64）（stable）")}));
        for (PkgDownloadDlg *dialog : dialogs)
            dialog->close();
        // The dialogs disappear from the widget tree some time after close(), so their absence is
        // awaited.
        QTRY_VERIFY(m_widget->findChildren<PkgDownloadDlg *>().isEmpty());
    }

    void offlineBuildOfTheShownPackage()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("dpkg-deb")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("fakeroot")).isEmpty())
            QSKIP("needs dpkg-deb and fakeroot");
        child<QAction>("offlineBuildAction")->trigger();
        QPointer<DDialog> dialog = m_widget->findChild<DDialog *>(QStringLiteral("buildDialog"));
        QVERIFY(dialog);
        // The dialog stays disabled while the package is being built; its becoming enabled is the
        // signal, awaited below for up to a minute, that the build has ended.
        QVERIFY(!dialog->isEnabled());
        QCOMPARE(ReadText::of(dialog->title()), QStringLiteral("zelk-demo-editor安装包构建中..."));
        QTRY_VERIFY_WITH_TIMEOUT(dialog->isEnabled(), 60000);
        QCOMPARE(ReadText::of(dialog->title()), QStringLiteral("zelk-demo-editor安装包构建成功"));
        const QString deb = m_paths.pkgBuildDir + QStringLiteral("/zelk-demo-editor_1.1-1_amd64.deb");
        QVERIFY(QFileInfo::exists(deb));
        // An existing file could still be empty or wrong, so dpkg-deb lists its contents and the
        // program of the package must be among them.
        QProcess contents;
        contents.start(QStringLiteral("dpkg-deb"), {QStringLiteral("-c"), deb});
        QVERIFY(contents.waitForFinished());
        QVERIFY(
            QString::fromUtf8(contents.readAllStandardOutput()).contains(QStringLiteral("./usr/bin/zelk-demo-editor")));
        // The button is found by its Chinese label, which ties this line to the installed
        // catalogue.
        dialog->getButton(dialog->getButtonIndexByText(QStringLiteral("确定")))->click();
        QTRY_VERIFY(dialog.isNull());
    }
};

AM_WIDGET_TEST_MAIN(TestProgram, Chinese)

#include "tst_program.moc"
