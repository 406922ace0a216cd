// SPDX-License-Identifier: GPL-3.0-or-later
// Opening a package file to install it: how its version stands against the installed one and
// the repositories' in Debian's order; the checks before APT sees it; the dialog that shows it
// and hands its absolute path to APT's plan; the window opening it from the command line once
// the catalogue has loaded, from a drop and from its menu.
#include "gui/appmanagerwidget.h"
#include "gui/dialogs/debinstalldialog.h"
#include "gui/mainwindow.h"
#include "gui/packagefileopener.h"
#include "readtext.h"
#include "records/appinfo.h"
#include "testdebs.h"
#include "testfiles.h"
#include "widgettestmain.h"

#include <DTitlebar>

#include <QAbstractButton>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

// Both enums travel as QVariant in the rows, which needs them declared as metatypes.
Q_DECLARE_METATYPE(PackageFileComparison::Standing)
Q_DECLARE_METATYPE(DebFileInfo::Problem)

namespace {

// The name matches the record built in comparison(), so the rows differ in their versions alone.
AM::PkgInfo version(const QString &text)
{
    AM::PkgInfo info;
    info.pkgName = QStringLiteral("zz-app");
    info.version = text;
    return info;
}

// Asking the system keeps the native row right on whatever architecture the test runs. The foreign
// ones are not needed here.
QString nativeArchitecture()
{
    QString native;
    QStringList foreign;
    DebFileInfo::systemArchitectures(30000, &native, &foreign);
    return native;
}

// The search goes through all levels below the parent and gives null when nothing has that name
// and type. dialogSaysWhyNot uses this to check that a button is absent.
template<typename T> T *child(QWidget *parent, const char *name)
{
    return parent->findChild<T *>(QLatin1String(name));
}

} // namespace

// The steps are tested one by one and then together: comparing versions, inspecting a file, the
// dialog made directly with both results, and at last the window, which does all of it by itself.
class TestDebInstall : public QObject
{
    Q_OBJECT

private:
    // The files and the copied fixture tree share this folder, so their names have to differ.
    QTemporaryDir m_dir;

    QString build(const QString &fileName, const QByteArray &control, const QStringList &options = {})
    {
        return TestDebs::build(m_dir.path(), fileName, control, options);
    }

private Q_SLOTS:
    void comparison_data()
    {
        QTest::addColumn<bool>("known"); // the catalogue has a record of the package
        QTest::addColumn<QString>("installed");
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<PackageFileComparison::Standing>("standing");
        QTest::addColumn<QString>("newestOffered");
        // The sign says how the newest offered version stands to the file: 1 newer, -1 older, 0
        // the same. It is also 0 when nothing is offered, so newestOffered has to be looked at as
        // well.
        QTest::addColumn<int>("offeredOrder");
        using S = PackageFileComparison::Standing;

        // The file holds 2.0.
        QTest::newRow("unknown package") << false << "" << QStringList() << S::NotInstalled << "" << 0;
        QTest::newRow("offered, not installed")
            << true << "" << QStringList{"3.0", "1.0"} << S::NotInstalled << "3.0" << 1;
        // The repositories' version is judged against the file and not against the installed one:
        // 1.0 is offered, the file holds 2.0, so the order is -1.
        QTest::newRow("older installed") << true << "1.0" << QStringList{"1.0"} << S::Upgrade << "1.0" << -1;
        QTest::newRow("same installed") << true << "2.0" << QStringList{"2.0"} << S::Same << "2.0" << 0;
        QTest::newRow("newer installed, none offered") << true << "3.0" << QStringList() << S::Downgrade << "" << 0;
        // Debian's order, not the strings': an epoch wins, "~" comes before the release, 10 after 9.
        QTest::newRow("epoch") << true << "1:1.0" << QStringList{"1:1.0"} << S::Downgrade << "1:1.0" << 1;
        // "2.0~rc1" comes before 2.0, so the file is an upgrade. Of the offered versions 10.0 is
        // the newest, where a comparison of strings would choose 9.0.
        QTest::newRow("tilde") << true << "2.0~rc1" << QStringList{"2.0~rc1", "10.0", "9.0"} << S::Upgrade << "10.0"
                               << 1;
    }

    void comparison()
    {
        QFETCH(bool, known);
        QFETCH(QString, installed);
        QFETCH(QStringList, offered);
        QFETCH(PackageFileComparison::Standing, standing);
        QFETCH(QString, newestOffered);
        QFETCH(int, offeredOrder);
        AM::AppInfo record;
        record.pkgName = QStringLiteral("zz-app");
        // An empty text in the row means not installed.
        record.isInstalled = !installed.isEmpty();
        record.installedPkgInfo = version(installed);
        for (const QString &text : offered)
            record.pkgInfoList << version(text);
        // Null stands for a package without a record in the catalogue. A record without versions
        // is a different case, and both are among the rows.
        const PackageFileComparison comparison =
            PackageFileComparison::of(QStringLiteral("2.0"), known ? &record : nullptr);
        QCOMPARE(comparison.installed, standing);
        QCOMPARE(comparison.installedVersion, installed);
        QCOMPARE(comparison.newestOffered, newestOffered);
        QCOMPARE(comparison.offeredOrder, offeredOrder);
    }

    // What the opener lets on to the dialog: a name and version dpkg would take, for an
    // architecture this system takes.
    void inspect_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<DebFileInfo::Problem>("problem");
        using P = DebFileInfo::Problem;

        QTest::newRow("for all") << build("all.deb", TestDebs::control("zz-app", "2.0")) << P::None;
        QTest::newRow("native") << build("native.deb", TestDebs::control("zz-app", "2.0", nativeArchitecture()))
                                << P::None;
        QTest::newRow("another architecture")
            << build("foreign.deb", TestDebs::control("zz-app", "2.0", "zz-nowhere")) << P::OtherArchitecture;
        // dpkg-deb checks the control file when it builds and would refuse the next two; this
        // option makes it write them all the same.
        const QStringList unchecked{QStringLiteral("--nocheck")};
        // On a command line a name that starts with "-" would be taken for an option, so it has to
        // be stopped before the package reaches APT.
        QTest::newRow("an option as its name")
            << build("option.deb", TestDebs::control("--force-all", "2.0"), unchecked) << P::Damaged;
        // The blank would let the rest, "-o=x", pass for a word of its own.
        QTest::newRow("a version with a blank")
            << build("blank.deb", TestDebs::control("zz-app", "2.0 -o=x"), unchecked) << P::Damaged;
        // The lambda is called on the spot: it writes the file and yields its path as the row's
        // first value.
        QTest::newRow("text file") << [this] {
            const QString path = m_dir.filePath(QStringLiteral("text.deb"));
            TestFiles::write(path, "not a package\n");
            return path;
        }() << P::NotAPackage;
    }

    void inspect()
    {
        QFETCH(QString, path);
        QFETCH(DebFileInfo::Problem, problem);
        // inspect() goes further than DebFileInfo::read(), which accepts a file for another
        // architecture and leaves that check to its caller.
        const DebFileInfo file = PackageFileOpener::inspect(path, 30000);
        QCOMPARE(file.problem, problem);
    }

    void dialogShowsTheFile()
    {
        // The Depends field runs over two lines in the control file, and the dialog must show it
        // as one.
        const QString path =
            build("shown.deb", TestDebs::control("zz-app", "2.0", "all", "Depends: zz-lib (>= 1.0),\n zz-base\n"));
        // The comparison is filled in by hand, so the dialog's wording is tested without a
        // catalogue. The values match each other: 3.0 is installed and offered, the file holds
        // 2.0.
        PackageFileComparison comparison;
        comparison.installed = PackageFileComparison::Standing::Downgrade;
        comparison.installedVersion = QStringLiteral("3.0");
        comparison.newestOffered = QStringLiteral("3.0");
        comparison.offeredOrder = 1;
        DebInstallDialog dialog(PackageFileOpener::inspect(path, 30000), comparison, nullptr);
        // The dialog must be shown for the isVisible() check below, since a child of a hidden
        // window is never visible.
        dialog.show();
        QCOMPARE(ReadText::of(child<QLabel>(&dialog, "nameLabel")->text()), QStringLiteral("zz-app"));
        QCOMPARE(ReadText::of(child<QLabel>(&dialog, "versionLabel")->text()), QStringLiteral("2.0"));
        QCOMPARE(ReadText::of(child<QLabel>(&dialog, "dependsLabel")->text()),
                 QStringLiteral("zz-lib (>= 1.0), zz-base"));
        QCOMPARE(ReadText::of(child<QLabel>(&dialog, "comparisonLabel")->text()),
                 QStringLiteral("zz-app 3.0 is installed, which is newer than this file: installing it is a "
                                "downgrade.\nThe repositories offer 3.0, which is newer than this file."));
        auto *install = child<QAbstractButton>(&dialog, "installButton");
        // The button's text follows the standing, so that going back to an older version is named
        // before it is done.
        QCOMPARE(install->text(), QStringLiteral("Downgrade"));
        // The button must be reachable with the Tab key.
        QVERIFY(install->focusPolicy() & Qt::TabFocus);

        // While another change is on its way the file waits.
        dialog.setInstallEnabled(false);
        QVERIFY(!install->isEnabled());
        QVERIFY(child<QLabel>(&dialog, "busyLabel")->isVisible());
        // click() does nothing on a disabled button, so it is enabled again before the click
        // below.
        dialog.setInstallEnabled(true);

        // The spy has to exist before the click, as it records just what is emitted after its
        // creation.
        QSignalSpy requested(&dialog, &DebInstallDialog::installRequested);
        install->click();
        QCOMPARE(requested.count(), 1);
        const AptTask task = requested.at(0).at(0).value<AptTask>();
        // The task holds the file's absolute path as its one change; a bare file name could be
        // taken for a package name.
        QCOMPARE(task, AptTask::changes({path}));
        QVERIFY(task.isValid());
    }

    void dialogSaysWhyNot()
    {
        const QString path = m_dir.filePath(QStringLiteral("cut.deb"));
        // 150 bytes reach past the two headers and 18 bytes into the control member, which starts
        // at offset 132. The file is still known as a package, but a damaged one.
        TestFiles::write(path, TestFiles::read(build("whole.deb", TestDebs::control("zz-app", "2.0"))).left(150));
        const DebFileInfo file = PackageFileOpener::inspect(path, 30000);
        DebInstallDialog dialog(file, PackageFileComparison(), nullptr);
        QCOMPARE(ReadText::of(child<QLabel>(&dialog, "problemLabel")->text()), file.problemText());
        QVERIFY2(file.problemText().startsWith(QLatin1String("cut.deb is damaged: ")), qPrintable(file.problemText()));
        QVERIFY(child<QAbstractButton>(&dialog, "okButton"));
        // For a file with a problem there is nothing to install, so the button must not exist at
        // all rather than be disabled.
        QVERIFY(!child<QAbstractButton>(&dialog, "installButton"));
    }

    void droppedFile_data()
    {
        // An empty result means that the drop is not taken. That goes for several files, for an
        // address that is no local file and for a drop without addresses.
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<QString>("file");
        QTest::newRow("one file") << QList<QUrl>{QUrl::fromLocalFile("/home/u/zz.deb")} << "/home/u/zz.deb";
        QTest::newRow("two files") << QList<QUrl>{QUrl::fromLocalFile("/a.deb"), QUrl::fromLocalFile("/b.deb")} << "";
        QTest::newRow("an address") << QList<QUrl>{QUrl("https://example.org/zz.deb")} << "";
        QTest::newRow("nothing") << QList<QUrl>() << "";
    }

    void droppedFile()
    {
        QFETCH(QList<QUrl>, urls);
        QFETCH(QString, file);
        QMimeData data;
        data.setUrls(urls);
        QCOMPARE(PackageFileOpener::droppedFile(&data), file);
    }

    // Named before the catalogue has loaded (as from the command line), the file is shown once
    // it has, against the installed 1.9 and the offered 1.10 of the fixture tree; a drop opens
    // one as well, and the window's menu has the file dialog's entry with its key.
    void windowOpensTheFile()
    {
        const QString root = m_dir.filePath(QStringLiteral("root"));
        // The window works on a copy of the fixture tree, so the test data itself stays as it is.
        QVERIFY(TestFiles::copyTree(QStringLiteral(AM_TEST_DATA_DIR "/install/root"), root));
        // The version is chosen to lie between the two in the tree: 1.9 is older than 1.10~rc1
        // because 9 is less than 10, and "~" puts it before 1.10. One file thus gives both
        // sentences of the label.
        const QString path = build("zz-app_1.10~rc1_all.deb", TestDebs::control("zz-app", "1.10~rc1"));
        MainWindow window(SystemPaths::underRoot(root));
        window.show();
        window.openPackageFile(path);
        DebInstallDialog *dialog = nullptr;
        // The dialog does not exist until the catalogue has loaded, so each try looks for it
        // again. The assignment in the condition leaves the pointer set for the lines below.
        QTRY_VERIFY_WITH_TIMEOUT((dialog = window.findChild<DebInstallDialog *>()) && dialog->isVisible(), 20000);
        QCOMPARE(ReadText::of(child<QLabel>(dialog, "comparisonLabel")->text()),
                 QStringLiteral("zz-app 1.9 is installed, which is older than this file: installing it is an "
                                "upgrade.\nThe repositories offer 1.10, which is newer than this file."));
        dialog->close();
        // The dialog has to be gone before the drop, or the next search could find the old one.
        // Its deletion may need the event loop, hence the repeated try. After this line the old
        // pointer must not be used.
        QTRY_VERIFY(!window.findChild<DebInstallDialog *>());

        // The events keep a pointer to the data and do not own it, so it has to outlive both of
        // them.
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // sendEvent delivers at once, so the answer can be read from the event right after it. The
        // entering drag has to be accepted first, as in a real drag no drop would follow
        // otherwise.
        QApplication::sendEvent(&window, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &drop);
        QVERIFY(drop.isAccepted());
        QTRY_VERIFY((dialog = window.findChild<DebInstallDialog *>()) && dialog->isVisible());
        dialog->close();

        QAction *choose = window.appManagerWidget()->packageFiles()->chooseAction();
        // The pointers are compared, so the menu must hold the opener's own action and not a
        // second one with the same text.
        QVERIFY(window.titlebar()->menu()->actions().contains(choose));
        QCOMPARE(choose->shortcut(), QKeySequence(QKeySequence::Open));
    }
};

AM_WIDGET_TEST_MAIN(TestDebInstall, AsRun)
#include "tst_debinstall.moc"
