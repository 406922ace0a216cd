// SPDX-License-Identifier: GPL-3.0-or-later
// Choosing a repository version in the window: the download dialog's versions in Debian's
// order with their suites and the installed mark, over a fixture tree read by the real worker;
// the install button for each kind of choice; how the plan dialog words an install, an
// upgrade and a downgrade that removes a package, from APT's recorded simulations.
#include "catalogue.h"
#include "gui/dialogs/aptplandialog.h"
#include "gui/dialogs/pkgdownloaddlg.h"
#include "readtext.h"
#include "testfiles.h"
#include "worker/appmanagermodel.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTextLayout>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Every occurrence of `from` is replaced, so the caller must pass a pattern that matches only the
// lines it means. The false result for an absent pattern makes a test stop when the fixture no
// longer holds the expected text, instead of going on with an unchanged file.
bool replaceInFile(const QString &path, const QByteArray &from, const QByteArray &to)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray content = file.readAll();
    file.close();
    // The search comes before the truncating open: a file without the text keeps its content.
    if (!content.contains(from) || !file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    content.replace(from, to);
    // content has its new length by now, so a short write or the -1 of a failed one gives false.
    // The QFile goes out of scope on return, which closes it and puts the buffered bytes on disk
    // before the caller asks for a reload.
    return file.write(content) == content.size();
}

} // namespace

// Qt Test calls init() and cleanup() around every test function and every data row, so each starts
// with its own copy of the fixture tree and a freshly loaded model. The tests of the download
// dialog go through m_model and m_dialog; those of the plan dialog build an AptPlan and keep their
// dialog on the stack.
class TestVersionChoice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The dialog's information text is the zh_CN catalogue's.
    void initTestCase() { Catalogue::installChinese(); }
    void init();
    void cleanup();

    void versionsNewestFirstWithSuites();
    void installedMarkFollowsReload();
    void installButton_data();
    void installButton();
    void planDialogWording_data();
    void planDialogWording();
    void widePlanFitsTheScreen_data();
    void widePlanFitsTheScreen();
    void namesStayWhole();

private:
    // Returns a copy, which installButton() alters without touching the model's list. A name that
    // is not in the list gives a default-constructed AppInfo, so a check on its version or menu
    // texts fails rather than the lookup.
    AM::AppInfo app(const QString &name) const
    {
        for (const AM::AppInfo &info : m_model->getAppInfoList()) {
            if (info.pkgName == name)
                return info;
        }
        return AM::AppInfo();
    }
    // The dialog is given the model and no package name, so the package has to be set as the
    // model's shown one before the dialog is built. It has no parent to delete it; cleanup()
    // closes it and waits until it is gone.
    PkgDownloadDlg *openDialog(const QString &name)
    {
        m_model->setShowingAppInfo(app(name));
        m_dialog = new PkgDownloadDlg(m_model.data(), nullptr);
        m_dialog->show();
        return m_dialog;
    }
    // Reads the live menu at each call, so that QTRY_COMPARE can poll it while a reload is under
    // way. A dialog with its versionMenu must be open, since neither pointer is checked.
    QStringList menuTexts() const
    {
        QStringList texts;
        for (const QAction *action : m_dialog->findChild<QMenu *>(QStringLiteral("versionMenu"))->actions())
            texts << action->text();
        return texts;
    }

    // Owns the copied tree on disk; resetting it deletes the folder, so the model that reads from
    // there is reset first.
    QScopedPointer<QTemporaryDir> m_dir;
    QString m_root;
    QScopedPointer<AppManagerModel> m_model;
    // A QPointer turns null when the dialog is deleted, whoever deletes it; cleanup() relies on
    // this to see that closing has really destroyed it.
    QPointer<PkgDownloadDlg> m_dialog;
};

void TestVersionChoice::init()
{
    m_dir.reset(new QTemporaryDir);
    m_root = m_dir->path() + QStringLiteral("/root");
    // A copy is needed because installedMarkFollowsReload() rewrites the dpkg status file, which
    // would otherwise change the fixture for the other tests.
    QVERIFY(TestFiles::copyTree(QStringLiteral(AM_TEST_DATA_DIR "/install/root"), m_root));
    m_model.reset(new AppManagerModel(SystemPaths::underRoot(m_root)));
    // The spy can be attached only once the model exists, so this relies on the signal arriving
    // after the constructor has returned. wait() runs the event loop until then, for 20 seconds at
    // most, and without it app() could search a list that is not filled yet.
    QSignalSpy loaded(m_model.data(), &AppManagerModel::loadAppInfosFinished);
    QVERIFY(loaded.wait(20000));
}

void TestVersionChoice::cleanup()
{
    // Null for the tests that keep their dialog on the stack, and after a failure before a dialog
    // was opened.
    if (m_dialog)
        m_dialog->close();
    // The dialog holds a plain pointer to the model, so it must be gone before the model is reset.
    // QTRY_VERIFY processes events while it waits, which lets a deferred deletion run.
    QTRY_VERIFY(m_dialog.isNull());
    m_model.reset();
    m_dir.reset();
}

void TestVersionChoice::versionsNewestFirstWithSuites()
{
    openDialog(QStringLiteral("zz-app"));
    // The lists name 1.9 before 1.10~rc1 and 1.10; as strings 1.9 would come first.
    QCOMPARE(menuTexts(), (QStringList{QStringLiteral("1.10（amd64）（bookworm-security）"),
                                       QStringLiteral("1.10~rc1（amd64）（bookworm）"),
                                       QStringLiteral("1.9（amd64）（bookworm）（已安装）")}));
    // Without any choice made, the button shows the newest version, the first entry of the menu.
    QCOMPARE(m_dialog->findChild<QPushButton *>(QStringLiteral("versionButton"))->text(), menuTexts().first());
    // The line feed is part of the check: "版本：1.10" alone would also be found in the text of
    // 1.10~rc1.
    QVERIFY(m_dialog->findChild<QTextEdit *>(QStringLiteral("infoEdit"))
                ->toPlainText()
                .contains(QStringLiteral("版本：1.10\n")));
}

// Only dpkg's status file changes, from 1.9 to 1.10. The repository lists stay as they were, so
// order and suites must stay too, and the installed mark alone moves from the third entry to the
// first.
void TestVersionChoice::installedMarkFollowsReload()
{
    openDialog(QStringLiteral("zz-app"));
    // With its line feed the pattern matches a whole Version line, so a version such as 1.9-1
    // would not be changed by accident.
    QVERIFY(replaceInFile(m_root + QStringLiteral("/var/lib/dpkg/status"), "Version: 1.9\n", "Version: 1.10\n"));
    // Asks for the reload through the model's own signal while the dialog stays open. Nothing here
    // waits for the result, hence the polling comparison that follows.
    Q_EMIT m_model->notifyThreadreloadAppInfos();
    QTRY_COMPARE(menuTexts(), (QStringList{QStringLiteral("1.10（amd64）（bookworm-security）（已安装）"),
                                           QStringLiteral("1.10~rc1（amd64）（bookworm）"),
                                           QStringLiteral("1.9（amd64）（bookworm）")}));
    // The chosen entry's text on the button moves with it.
    QCOMPARE(m_dialog->findChild<QPushButton *>(QStringLiteral("versionButton"))->text(), menuTexts().first());
}

// The chosen version has to be one that the fixture's lists offer for zz-app (1.9, 1.10~rc1 or
// 1.10), as installButton() picks it from the menu. The installed one is free, because the test
// writes it into the AppInfo itself.
void TestVersionChoice::installButton_data()
{
    QTest::addColumn<QString>("installed"); // empty: not installed
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("enabled");

    QTest::newRow("not installed") << ""
                                   << "1.10"
                                   << "安装此版本" << true;
    QTest::newRow("newer") << "1.9"
                           << "1.10"
                           << "升级到此版本" << true;
    // The numbers 10 and 9 decide before the tilde is reached, so 1.10~rc1 is an upgrade from 1.9
    // although "1.1" sorts before "1.9" as text.
    QTest::newRow("newer, though older as a string") << "1.9"
                                                     << "1.10~rc1"
                                                     << "升级到此版本" << true;
    // Both begin with 1.10, then a tilde meets the end of the version. The tilde sorts before the
    // end, so the release candidate is the older one.
    QTest::newRow("older by the tilde") << "1.10"
                                        << "1.10~rc1"
                                        << "降级到此版本" << true;
    QTest::newRow("the installed version") << "1.9"
                                           << "1.9"
                                           << "已安装此版本" << false;
}

// Builds the dialog itself instead of calling openDialog(), because the row's installed state must
// be in the AppInfo before the dialog first reads it.
void TestVersionChoice::installButton()
{
    QFETCH(QString, installed);
    QFETCH(QString, chosen);
    QFETCH(QString, text);
    QFETCH(bool, enabled);
    AM::AppInfo zzApp = app(QStringLiteral("zz-app"));
    // Both fields are set together: an empty version stands for a package that is not installed,
    // whatever the fixture's status file says.
    zzApp.isInstalled = !installed.isEmpty();
    zzApp.installedPkgInfo.version = installed;
    m_model->setShowingAppInfo(zzApp);
    m_dialog = new PkgDownloadDlg(m_model.data(), nullptr);
    m_dialog->show();
    for (QAction *action : m_dialog->findChild<QMenu *>(QStringLiteral("versionMenu"))->actions()) {
        // The opening bracket ends the version in the menu text. Without it "1.10" would also
        // match the entry of 1.10~rc1, and the action triggered last would win.
        if (action->text().startsWith(chosen + QStringLiteral("（")))
            action->trigger();
    }

    auto *button = m_dialog->findChild<QPushButton *>(QStringLiteral("installVersionButton"));
    QCOMPARE(button->text(), text);
    QCOMPARE(button->isEnabled(), enabled);
    QSignalSpy requests(m_dialog.data(), &PkgDownloadDlg::installVersionRequested);
    // The click is sent in the disabled case as well; there the count of 0 shows that no request
    // gets out.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(requests.count(), enabled ? 1 : 0);
    if (enabled) {
        // The signal carries the chosen record as its first argument, so its version must be that
        // of the triggered entry and not the newest one offered.
        const AM::PkgInfo requested = requests.first().first().value<AM::PkgInfo>();
        QCOMPARE(requested.version, chosen);
        QCOMPARE(requested.pkgName, QStringLiteral("zz-app"));
    }
}

// The title depends on what was asked for as well as on the plan: one named package gets a
// sentence of its own, several changes or a bare removal mark get a count. The fixture may
// therefore repeat while the package column changes the wording, as in the two rows on
// install-downgrade.txt.
void TestVersionChoice::planDialogWording_data()
{
    QTest::addColumn<QString>("fixture"); // apt-get -s output, tests/data/apt
    QTest::addColumn<QString>("verb");
    QTest::addColumn<QString>("package"); // the entries, space-separated
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<QStringList>("statements"); // empty: no statement shown

    QTest::newRow("new") << "install-new.txt"
                         << "install"
                         << "zz-third=1.0"
                         << "安装 zz-third 1.0？"
                         << "安装" << QStringList();
    // The title leaves out the architecture of "zz-plugin:amd64", and the new dependency that
    // comes along calls for no statement.
    QTest::newRow("upgrade with a new dependency") << "install-upgrade-and-new.txt"
                                                   << "install"
                                                   << "zz-plugin:amd64=2.0"
                                                   << "将 zz-plugin 从 1.0 升级到 2.0？"
                                                   << "升级" << QStringList();
    QTest::newRow("downgrade that removes a dependent")
        << "install-downgrade.txt"
        << "install"
        << "zz-base=0.9"
        << "将 zz-base 从 1.0 降级到 0.9？"
        << "降级"
        << QStringList{QStringLiteral("这是一次降级：zz-base 将被较旧的版本替换。"),
                       QStringLiteral("还会卸载 1 个软件包：zz-plugin。")};
    // The removal was marked itself: nothing goes "also".
    QTest::newRow("changes marked together")
        << "install-downgrade.txt"
        << "install"
        << "zz-base=0.9 zz-plugin-"
        << "进行 2 项更改？"
        << "应用" << QStringList{QStringLiteral("这是一次降级：zz-base 将被较旧的版本替换。")};
    // Taking an install back: the removals are the plan itself.
    QTest::newRow("removals alone") << "remove-with-dependent.txt"
                                    << "install"
                                    << "zz-base-"
                                    << "进行 1 项更改？"
                                    << "应用" << QStringList();
    // The autoremove names no package of its own; a purge takes the configuration too.
    QTest::newRow("autoremove") << "remove-one.txt"
                                << "autoremove"
                                << ""
                                << "卸载所有不再需要的软件包？"
                                << "卸载" << QStringList();
    // Same verb on the button as for other removals; the loss of the configuration files is told
    // in the title.
    QTest::newRow("purge") << "purge-shown-versions.txt"
                           << "purge"
                           << "zz-base"
                           << "卸载 zz-base 并删除其配置文件？"
                           << "卸载" << QStringList();
}

void TestVersionChoice::planDialogWording()
{
    QFETCH(QString, fixture);
    QFETCH(QString, verb);
    QFETCH(QString, package);
    QFETCH(QString, title);
    QFETCH(QString, confirm);
    QFETCH(QStringList, statements);
    QFile file(QStringLiteral(AM_TEST_DATA_DIR "/apt/") + fixture);
    QVERIFY(file.open(QIODevice::ReadOnly));
    AptPlan plan = AptPlan::parse(QString::fromUtf8(file.readAll()));
    plan.downloadBytes = 53080; // what --print-uris summed up
    // Skipping empty parts matters for the autoremove row: its empty text must give a task without
    // packages, not one with a single empty name. "zz-base=0.9 zz-plugin-" gives two entries.
    AptPlanDialog dialog(AptTask{verb, package.split(QLatin1Char(' '), Qt::SkipEmptyParts)}, plan, nullptr);
    QCOMPARE(ReadText::of(dialog.title()), title);
    // DTK spaces out two-character Chinese button texts.
    QCOMPARE(dialog.findChild<QAbstractButton *>(QStringLiteral("confirmButton"))->text().remove(QChar(0xa0)), confirm);
    auto *changeLabel = dialog.findChild<QLabel *>(QStringLiteral("changeLabel"));
    // The label must be missing, not merely empty, when there is nothing to state. This check also
    // guards the loop below, which uses the label only when there are statements.
    QCOMPARE(changeLabel != nullptr, !statements.isEmpty());
    for (const QString &statement : statements)
        QVERIFY2(ReadText::of(changeLabel->text()).contains(statement), qPrintable(ReadText::of(changeLabel->text())));
    // The expected size goes through QLocale, so the check holds for whatever number format the
    // test's locale has.
    QVERIFY(ReadText::of(dialog.findChild<QLabel *>(QStringLiteral("sizeLabel"))->text())
                .contains(QLocale().formattedDataSize(53080)));
}

// The first row has short versions and no note, so each column can have its full width. The second
// repeats a long note three times, which makes the third column want more than the screen offers.
void TestVersionChoice::widePlanFitsTheScreen_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("keptBecause"); // the note of a package kept back
    QTest::addColumn<bool>("fits");           // whether the screen has room for every column
    QTest::newRow("room on the screen") << "1.0-1"
                                        << "1.0-2" << QString() << true;
    QTest::newRow("a note wider than the screen")
        << "1:2.38.1-5+deb12u3"
        << "1:2.38.1-5+deb12u4"
        << QStringLiteral("it depends on a version of zz-walk-lib that no repository offers any more, ").repeated(3)
        << false;
}

// An upgrade of everything with its notes (in English, the widest), the first few critical.
void TestVersionChoice::widePlanFitsTheScreen()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, keptBecause);
    QFETCH(bool, fits);
    Catalogue::removeChinese();
    // Restores the catalogue on every way out, including the early return of a failed QVERIFY;
    // otherwise the tests after this one would find English texts.
    const auto chinese = qScopeGuard([] { Catalogue::installChinese(); });
    AptPlan plan;
    for (int i = 0; i < 158; ++i) {
        plan.upgraded.append({QStringLiteral("zz-walk-part%1").arg(i), from, to});
        plan.upgraded.last().security = true;
        // Indices 0 to 5, six packages, are the critical ones. Further down the first child of the
        // first top-level item is taken to be one of them.
        if (i < 6)
            plan.upgraded.last().priority = QStringLiteral("required");
    }
    if (!keptBecause.isEmpty()) {
        plan.keptBack.append({QStringLiteral("zz-walk-kept"), QStringLiteral("1.0"), QStringLiteral("2.0")});
        plan.keptBack.last().keptBecause = keptBecause;
    }
    AptPlanDialog dialog(AptTask::fullUpgrade(), plan, nullptr);
    dialog.show();
    // Sizes are measured only after the window is exposed, when the layout has given the list and
    // its columns their real widths.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *tree = dialog.findChild<QTreeWidget *>(QStringLiteral("planTree"));
    // sizeHintForColumn() is public in QAbstractItemView but protected in QTreeView, so the call
    // has to go through the base class.
    const QAbstractItemView *view = tree;
    QHeaderView *header = tree->header();
    QVERIFY(dialog.frameGeometry().width() <= dialog.screen()->availableGeometry().width());
    // The package and its versions whole; the notes whole where there is room, else cut
    // within the list with their text as tooltip; nothing runs past the list's edge.
    for (int column : {0, 1})
        QVERIFY(header->sectionSize(column) >= view->sizeHintForColumn(column));
    // Equality covers both directions: the columns neither run past the viewport nor leave a gap
    // at its right edge.
    QCOMPARE(header->length(), tree->viewport()->width());
    QVERIFY(!tree->horizontalScrollBar()->isVisible());
    // Checked against the row's expectation both ways: with room the note must not be cut, and
    // with the oversized note the column must really be narrower than its text.
    QCOMPARE(header->sectionSize(2) >= view->sizeHintForColumn(2), fits);
    QVERIFY(header->sectionSize(2) >= 100);
    QTreeWidgetItem *critical = tree->topLevelItem(0)->child(0);
    QCOMPARE(critical->toolTip(2), critical->text(2));

    // 158 rows: the list starts half the screen tall rather than a slit of a dozen.
    QVERIFY2(tree->height() >= dialog.screen()->availableGeometry().height() / 2,
             qPrintable(QString::number(tree->height())));

    // Made taller, the dialog gives the height to the list.
    const int listHeight = tree->height();
    dialog.resize(dialog.width(), dialog.height() + 200);
    // Of the 200 pixels added, at least 180 must reach the list, which leaves 20 for the rest of
    // the layout. The layout may follow the resize a little later, hence the polling.
    QTRY_VERIFY2(tree->height() >= listHeight + 180, qPrintable(QString::number(tree->height() - listHeight)));
}

// The title and the line below it wrap at spaces, never at a name's hyphen ("zz-" ending one
// line, "walk-app" on the next), at any width; a copy of the line gives the names as they are.
void TestVersionChoice::namesStayWhole()
{
    // One package asked for and three removed with it: the title names the first and the line
    // below names the others, so both texts hold hyphenated names.
    AptPlan plan;
    plan.installed.append({QStringLiteral("zz-walk-app"), QString(), QStringLiteral("2.0")});
    for (const char *name : {"zz-walk-broken", "zz-walk-extra", "zz-walk-file"})
        plan.removed.append({QLatin1String(name), QStringLiteral("1.0"), QString()});
    AptPlanDialog dialog(AptTask::changes({QStringLiteral("zz-walk-app=2.0")}), plan, nullptr);
    auto *line = dialog.findChild<QLabel *>(QStringLiteral("changeLabel"));
    QVERIFY(line);
    for (const QString &text : {dialog.title(), line->text()}) {
        // Widths from 60 to 600 pixels in steps of 3 are 181 layouts for each text, enough to put
        // the end of a row near every hyphen. A QTextLayout of its own does this without resizing
        // the dialog.
        for (int width = 60; width <= 600; width += 3) {
            QTextLayout layout(text, line->font());
            QTextOption wrap;
            wrap.setWrapMode(QTextOption::WordWrap);
            layout.setTextOption(wrap);
            layout.beginLayout();
            for (QTextLine row = layout.createLine(); row.isValid(); row = layout.createLine()) {
                row.setLineWidth(width);
                const int end = row.textStart() + row.textLength();
                // `end` is the index of the first character of the next row, so the last row,
                // where it equals the text's size, is left out before text.at(end) is read. A
                // break after a space passes, as the character before `end` is then the space.
                // U+2011, the non-breaking hyphen, counts like the plain one.
                const bool afterHyphen = end < text.size() && !text.at(end).isSpace()
                                         && (text.at(end - 1) == QLatin1Char('-') || text.at(end - 1) == QChar(0x2011));
                QVERIFY2(!afterHyphen, qPrintable(QStringLiteral("%1 px: %2|").arg(width).arg(text.left(end))));
            }
            layout.endLayout();
        }
    }
    line->setSelection(0, line->text().size());
    // The copy goes through the label's own key handling, so the clipboard shows what a user would
    // paste. The comparison expects plain hyphens, whatever characters the label uses to hold the
    // names together.
    QTest::keySequence(line, QKeySequence::Copy);
    QTRY_COMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("还会卸载 3 个软件包：zz-walk-broken, zz-walk-extra, zz-walk-file。"));
}

// Creates a QApplication, which the dialogs need as widgets.
QTEST_MAIN(TestVersionChoice)
#include "tst_versionchoice.moc"
