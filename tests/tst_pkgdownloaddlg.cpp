// SPDX-License-Identifier: GPL-3.0-or-later
// The package download dialog offscreen: its menu, its progress and its two states, cancel
// and close while downloading, what it shows without versions or without a home folder, and
// real downloads through the model from nginx on 127.0.0.1.
#include "catalogue.h"
#include "display/displaytext.h"
#include "gui/dialogs/pkgdownloaddlg.h"
#include "localnginx.h"
#include "tooltiptext.h"
#include "worker/appmanagermodel.h"

#include <QCryptographicHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTranslator>
#include <QtTest>

namespace {

// The progress line as the dialog writes it, in the language the test runs in.
QString progressLine(const QString &read, const QString &total)
{
    // Looks the text up in the dialog's own translation context, so the expected string comes from
    // the same catalogue entry as the shown one. The language is decided when this runs: a data
    // function that calls it gets the translator installed by then.
    return QCoreApplication::translate("PkgDownloadDlg", "%1 of %2").arg(read, total);
}

// Builds a record of the package demo that differs between calls in version, architecture, size
// and address, and in a digest derived from the size.
AM::PkgInfo version(const QString &version, const QString &arch, qint64 size, const QString &url)
{
    AM::PkgInfo pkg;
    pkg.pkgName = QStringLiteral("demo");
    pkg.version = version;
    pkg.arch = arch;
    pkg.pkgSize = size;
    pkg.downloadUrl = url;
    // The size is worked into the digest, so records of different sizes can be told apart in a
    // request: size 1000 gives "ab1000", size 3000 gives "ab3000". It is not the hash of a file,
    // so realDownload and realCancelAndClose put their own digest in its place.
    pkg.digest = PackageDigest(PackageDigest::Kind::Sha256, QStringLiteral("ab%1").arg(size));
    return pkg;
}

// What a download request carries: the address, the digest and the size.
QString requested(const AM::PkgInfo &record)
{
    // The three strings go in with one arg() call, so a % sequence inside the address is not taken
    // for a place marker of the next string.
    return QStringLiteral("%1 %2:%3 %4")
        .arg(record.downloadUrl.toString(), PackageDigest::fieldName(record.digest.kind()), record.digest.toString())
        .arg(record.pkgSize);
}

// Takes the argument list that QSignalSpy records for one emission. With an empty list, value(0)
// is an invalid QVariant and the record a default one, so a comparison fails instead of reading
// past the end.
QString requested(const QVariantList &signal)
{
    return requested(signal.value(0).value<AM::PkgInfo>());
}

// Installed 1.2-3 on amd64; the repositories offer it on two architectures and one newer
// version. Listed newest first, as the dialog shows them.
AM::AppInfo demoApp()
{
    AM::AppInfo app;
    app.pkgName = QStringLiteral("demo");
    // Sizes 1000, 2000 and 3000 differ on purpose of the checks: through version() each entry also
    // gets its own digest, so a request made for the wrong entry is noticed.
    app.pkgInfoList << version("1.3-1", "amd64", 1000, "http://127.0.0.1:9/pool/demo_1.3-1_amd64.deb")
                    << version("1.2-3", "amd64", 2000, "http://127.0.0.1:9/pool/demo_1.2-3_amd64.deb")
                    << version("1.2-3", "i386", 3000, "http://127.0.0.1:9/pool/demo_1.2-3_i386.deb");
    app.isInstalled = true;
    // Shares version and architecture with the second entry only. Its size is 1000 where that
    // entry has 2000, so the installed mark checked in versionMenu cannot depend on equal sizes.
    app.installedPkgInfo = version("1.2-3", "amd64", 1000, QString());
    return app;
}

} // namespace

// Each test opens a dialog over a fresh model with openDialog, finds its widgets by object name
// and plays the worker's part by emitting the model's signals itself; only the two real tests let
// requests through to the worker. QtTest calls initTestCase once before the tests and cleanup
// after each of them, also after one that failed, so a test may leave its dialog open or
// downloading.
class TestPkgDownloadDlg : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void versionMenu();
    void firstVersionChosenAtStart();
    void choiceResetsProgress();
    void progress_data();
    void progress();
    void downloadStates_data();
    void downloadStates();
    void noVersions();
    void noDownloadFolder();
    void titleNamesThePackage();
    void chineseTexts();
    void systemTextShownBoundedAsWritten();
    void cancel();
    void closeDeletes();
    void escape();
    void closeWhileDownloadingAsks();
    void realDownload_data();
    void realDownload();
    void realCancelAndClose();

private:
    // A dialog over a model that shows `app`; offline: the model's requests reach no worker.
    PkgDownloadDlg *openDialog(const AM::AppInfo &app, bool offline = true);
    // The question a close asks while downloading, or null.
    QMessageBox *stopQuestion() const
    {
        // The question is found only as a child of the dialog and is looked up afresh on each
        // call, so callers can poll for it to appear or to go away. Null also once the dialog
        // itself is deleted.
        return m_dialog ? m_dialog->findChild<QMessageBox *>(QStringLiteral("stopQuestion")) : nullptr;
    }
    // Finds a widget of the dialog by object name and type. The names are thus a contract with the
    // dialog: renaming a widget there, or changing its type to an unrelated one, makes this return
    // null, and the warning says which name was asked for.
    template<typename T> T *child(const char *name) const
    {
        T *widget = m_dialog ? m_dialog->findChild<T *>(QLatin1String(name)) : nullptr;
        if (!widget)
            qWarning() << "no child" << name;
        return widget;
    }

    QTemporaryDir m_dir;
    // Handed to each new model. Shared by all tests, so a test that changes it has to put it back.
    SystemPaths m_paths;
    QScopedPointer<AppManagerModel> m_model;
    // Does not own the dialog, which deletes itself after closing. QPointer turns null at that
    // moment, and the tests wait for that.
    QPointer<PkgDownloadDlg> m_dialog;
};

void TestPkgDownloadDlg::initTestCase()
{
    // The dialog's texts as the window shows them under zh_CN.
    Catalogue::installChinese();
    QVERIFY(m_dir.isValid());
    // realDownload and realCancelAndClose remove the download folder with everything in it, so the
    // paths have to lie under the temporary directory.
    m_paths = SystemPaths::underRoot(m_dir.path() + QStringLiteral("/root"));
}

// Brings the dialog down from whatever state the test left it in, idle or downloading, and only
// then drops the model.
void TestPkgDownloadDlg::cleanup()
{
    // An idle dialog closes here. One that is downloading stays open and asks first, as after
    // downloadStates, which ends with a second download running.
    if (m_dialog)
        m_dialog->close();
    // Answering with stop lets the close go through. Without it the wait below would run out.
    if (QMessageBox *box = stopQuestion())
        box->findChild<QPushButton *>(QStringLiteral("stopButton"))->click();
    // Deletion follows later from the event loop, which this macro keeps running. The model must
    // outlive the dialog, which was given a plain pointer to it, so the model goes last.
    QTRY_VERIFY(m_dialog.isNull());
    m_model.reset();
}

PkgDownloadDlg *TestPkgDownloadDlg::openDialog(const AM::AppInfo &app, bool offline)
{
    // This destroys the previous model, so no dialog may still be open on it. A test that opens a
    // second dialog calls cleanup() first.
    m_model.reset(new AppManagerModel(m_paths));
    // Null for receiver and slot cuts every connection of this signal, whoever made it. That
    // includes a QSignalSpy, so tests create their spy on it after openDialog. Other signals, such
    // as the cancel request, keep their receivers.
    if (offline)
        QObject::disconnect(m_model.data(), &AppManagerModel::notifyThreadDownloadFile, nullptr, nullptr);
    // The dialog gets nothing but the model, so the app has to be in the model before the dialog
    // is built.
    m_model->setShowingAppInfo(app);
    // Without a parent nothing else deletes the dialog: it has to be closed to go away.
    m_dialog = new PkgDownloadDlg(m_model.data(), nullptr);
    m_dialog->show();
    return m_dialog;
}

void TestPkgDownloadDlg::versionMenu()
{
    openDialog(demoApp());
    QStringList texts;
    for (QAction *action : child<QMenu>("versionMenu")->actions())
        texts << action->text();
    // Only the amd64 entry of 1.2-3 is marked as installed. The i386 one has the same version, so
    // the mark has to take the architecture into account as well.
    QCOMPARE(texts, (QStringList{"1.3-1（amd64）", "1.2-3（amd64）（已安装）", "1.2-3（i386）"}));
    QCOMPARE(m_dialog->minimumSize(), QSize(600, 400));
    QCOMPARE(child<QLineEdit>("dirEdit")->text(), m_paths.downloadDir);
}

void TestPkgDownloadDlg::firstVersionChosenAtStart()
{
    const AM::AppInfo app = demoApp();
    openDialog(app);
    const QList<QAction *> actions = child<QMenu>("versionMenu")->actions();
    QVERIFY(actions.at(0)->isChecked());
    QCOMPARE(child<QPushButton>("versionButton")->text(), actions.at(0)->text());
    // 1000 is below 1024, so the size is written in bytes with a group separator and not in KiB.
    QCOMPARE(child<QLabel>("progressLabel")->text(),
             progressLine(QStringLiteral("0 bytes"), QStringLiteral("1,000 bytes")));
    QCOMPARE(child<QProgressBar>("progressBar")->value(), 0);
    QCOMPARE(child<QTextEdit>("infoEdit")->toPlainText(), m_model->formatPkgInfo(app.pkgInfoList.at(0)));
}

void TestPkgDownloadDlg::choiceResetsProgress()
{
    const AM::AppInfo app = demoApp();
    openDialog(app);
    // Stands in for the worker's report. The check follows without running the event loop, so the
    // dialog has to update within the emit. 500 of 1000 gives 50, a value the choice below must
    // visibly take back to 0.
    Q_EMIT m_model->fileDownloadProgressChanged(app.pkgInfoList.at(0).downloadUrl, 500, 1000);
    QCOMPARE(child<QProgressBar>("progressBar")->value(), 50);

    const QList<QAction *> actions = child<QMenu>("versionMenu")->actions();
    // trigger() acts as a user's pick from the menu. The choice is exclusive, so the first entry
    // must lose its check mark.
    actions.at(2)->trigger();
    QVERIFY(!actions.at(0)->isChecked());
    QVERIFY(actions.at(2)->isChecked());
    QCOMPARE(child<QPushButton>("versionButton")->text(), QStringLiteral("1.2-3（i386）"));
    // The total follows the chosen version: 3000 / 1024 = 2.93 KiB.
    QCOMPARE(child<QLabel>("progressLabel")->text(),
             progressLine(QStringLiteral("0 bytes"), QStringLiteral("2.93 KiB")));
    QCOMPARE(child<QProgressBar>("progressBar")->value(), 0);
    QCOMPARE(child<QTextEdit>("infoEdit")->toPlainText(), m_model->formatPkgInfo(app.pkgInfoList.at(2)));

    // The request now carries the chosen version's address and digest.
    QSignalSpy requests(m_model.data(), &AppManagerModel::notifyThreadDownloadFile);
    child<QPushButton>("downloadButton")->click();
    QCOMPARE(requests.count(), 1);
    QCOMPARE(requested(requests.first()), requested(app.pkgInfoList.at(2)));
}

// Each row is one progress report against a dialog showing the first version, 1000 bytes. The
// labels are built here, after initTestCase has installed the translation, so they are in the same
// language as the dialog.
void TestPkgDownloadDlg::progress_data()
{
    QTest::addColumn<bool>("ownUrl");
    QTest::addColumn<qlonglong>("bytesRead");
    QTest::addColumn<qlonglong>("totalBytes");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("bar");
    // 250 * 100 / 1000 = 25.
    QTest::newRow("250 of 1000") << true << 250LL << 1000LL << progressLine("250 bytes", "1,000 bytes") << 25;
    QTest::newRow("all of it") << true << 1000LL << 1000LL << progressLine("1,000 bytes", "1,000 bytes") << 100;
    // The report carries the second version's address, so label and bar have to keep the values
    // they had at the start.
    QTest::newRow("another URL changes nothing")
        << false << 250LL << 1000LL << progressLine("0 bytes", "1,000 bytes") << 0;
    // A total of -1 is how Qt's network classes report a length the server did not give. No
    // percentage can be worked out, so the bar stays at 0 while the label still counts the bytes.
    QTest::newRow("unknown total leaves the bar")
        << true << 10LL << -1LL
        << progressLine("10 bytes", QCoreApplication::translate("PkgDownloadDlg", "unknown size")) << 0;
    // A percentage of a zero total would be a division by zero. The label is written all the same.
    QTest::newRow("zero total leaves the bar") << true << 0LL << 0LL << progressLine("0 bytes", "0 bytes") << 0;
}

void TestPkgDownloadDlg::progress()
{
    QFETCH(bool, ownUrl);
    QFETCH(qlonglong, bytesRead);
    QFETCH(qlonglong, totalBytes);
    QFETCH(QString, label);
    QFETCH(int, bar);
    const AM::AppInfo app = demoApp();
    openDialog(app);
    const QString url = app.pkgInfoList.at(ownUrl ? 0 : 1).downloadUrl;
    Q_EMIT m_model->fileDownloadProgressChanged(url, bytesRead, totalBytes);
    QCOMPARE(child<QLabel>("progressLabel")->text(), label);
    QCOMPARE(child<QProgressBar>("progressBar")->value(), bar);
}

// The rows differ in which signals the test emits after starting a download of the first version.
// The last one reports a success for another address, so the outcome stays empty.
void TestPkgDownloadDlg::downloadStates_data()
{
    QTest::addColumn<bool>("ownUrl");
    QTest::addColumn<bool>("mismatch");
    QTest::addColumn<bool>("succeeded");
    QTest::addColumn<QString>("result");
    QTest::newRow("success") << true << false << true << "下载完成";
    QTest::newRow("failure") << true << false << false << "下载失败";
    QTest::newRow("digest mismatch") << true << true << false << "校验失败";
    QTest::newRow("another URL's completion changes nothing") << false << false << true << "";
}

// Follows the dialog from idle to downloading and back: the buttons in each state, the outcome of
// each kind of ending, and a second download that must start with nothing left over from the
// first.
void TestPkgDownloadDlg::downloadStates()
{
    QFETCH(bool, ownUrl);
    QFETCH(bool, mismatch);
    QFETCH(bool, succeeded);
    QFETCH(QString, result);
    const AM::AppInfo app = demoApp();
    openDialog(app);
    auto *titlebar = child<QWidget>("titlebar");
    auto *versionButton = child<QPushButton>("versionButton");
    auto *downloadButton = child<QPushButton>("downloadButton");
    auto *cancelButton = child<QPushButton>("cancelButton");
    auto *openDirButton = child<QPushButton>("openDirButton");
    // Made after openDialog, whose disconnect would have cut it off.
    QSignalSpy requests(m_model.data(), &AppManagerModel::notifyThreadDownloadFile);
    QVERIFY(!cancelButton->isEnabled());

    downloadButton->click();
    QCOMPARE(requests.count(), 1);
    QCOMPARE(requested(requests.first()), requested(app.pkgInfoList.at(0)));
    // The title bar stays usable: its close button asks before the download stops.
    QVERIFY(titlebar->isEnabled());
    QVERIFY(!versionButton->isEnabled());
    QVERIFY(!downloadButton->isEnabled());
    QVERIFY(cancelButton->isEnabled());
    QVERIFY(openDirButton->isEnabled());
    QVERIFY(child<QLineEdit>("dirEdit")->isEnabled());

    const QString url = app.pkgInfoList.at(ownUrl ? 0 : 1).downloadUrl;
    const qlonglong size = app.pkgInfoList.at(0).pkgSize;
    // The outcome is pieced together from several signals: a mismatch and a failure reason come
    // first, the completion last. In the mismatch row both are sent, and the mismatch has to win
    // over the plain failure text.
    Q_EMIT m_model->fileDownloadProgressChanged(url, size, size);
    if (mismatch)
        Q_EMIT m_model->fileDigestMismatched(url);
    if (!succeeded)
        Q_EMIT m_model->fileDownloadFailed(url, QStringLiteral("The server answered with HTTP status 404"));
    Q_EMIT m_model->fileDownloadFinished(url, succeeded);
    // A completion for its own address returns the dialog to idle. One for another address must
    // leave it downloading, with cancel as the enabled button of the three.
    QCOMPARE(versionButton->isEnabled(), ownUrl);
    QCOMPARE(downloadButton->isEnabled(), ownUrl);
    QCOMPARE(cancelButton->isEnabled(), !ownUrl);
    QCOMPARE(child<QLabel>("resultLabel")->text(), result);
    QCOMPARE(child<QLabel>("reasonLabel")->text(),
             ownUrl && !succeeded ? QStringLiteral("The server answered with HTTP status 404") : QString());
    // In this row the first download still counts as running, so the download button is disabled
    // and cannot start a second one.
    if (!ownUrl)
        return;

    // A new download clears the old outcome, and its figures start from nothing.
    QCOMPARE(child<QProgressBar>("progressBar")->value(), 100);
    // This download is left running. cleanup() answers the question its close raises.
    downloadButton->click();
    QCOMPARE(child<QLabel>("resultLabel")->text(), QString());
    QCOMPARE(child<QLabel>("progressLabel")->text(),
             progressLine(QStringLiteral("0 bytes"), QLocale().formattedDataSize(size)));
    QCOMPARE(child<QProgressBar>("progressBar")->value(), 0);
}

// The package is installed but the list of repository versions is empty, so the installed record
// must not be offered for download.
void TestPkgDownloadDlg::noVersions()
{
    AM::AppInfo app;
    app.pkgName = QStringLiteral("lonely");
    app.isInstalled = true;
    app.installedPkgInfo = version("1.0", "amd64", 500, QString());
    openDialog(app);
    QCOMPARE(child<QMenu>("versionMenu")->actions().size(), 0);
    // No figures of a version that does not exist, and nothing to press.
    QCOMPARE(child<QLabel>("progressLabel")->text(), QString());
    QVERIFY(!child<QLabel>("progressCaption")->isVisible());
    QVERIFY(!child<QProgressBar>("progressBar")->isVisible());
    QVERIFY(!child<QPushButton>("downloadButton")->isVisible());
    QVERIFY(!child<QPushButton>("downloadButton")->isEnabled());
    QVERIFY(!child<QPushButton>("versionButton")->isEnabled());
    QCOMPARE(child<QPushButton>("versionButton")->text(), QStringLiteral("无"));
    const QString info = child<QTextEdit>("infoEdit")->toPlainText();
    QVERIFY2(info.contains(QStringLiteral("软件源中没有 lonely 的任何版本")), qPrintable(info));
    QSignalSpy requests(m_model.data(), &AppManagerModel::notifyThreadDownloadFile);
    // click() does nothing on a disabled button, so this confirms that no request can be made this
    // way.
    child<QPushButton>("downloadButton")->click();
    QCOMPARE(requests.count(), 0);
}

void TestPkgDownloadDlg::noDownloadFolder()
{
    const SystemPaths saved = m_paths;
    m_paths.downloadDir.clear(); // no usable home folder
    openDialog(demoApp());
    // Put back before the first check: a failed QCOMPARE returns from the function at once, and
    // later tests would then run without a download folder.
    m_paths = saved;
    QCOMPARE(child<QLineEdit>("dirEdit")->text(), QString());
    QVERIFY(!child<QPushButton>("downloadButton")->isEnabled());
    QCOMPARE(child<QLabel>("reasonLabel")->text(), QStringLiteral("没有可用的主目录，无法下载"));
    QSignalSpy requests(m_model.data(), &AppManagerModel::notifyThreadDownloadFile);
    child<QPushButton>("downloadButton")->click();
    QCOMPARE(requests.count(), 0);
}

void TestPkgDownloadDlg::titleNamesThePackage()
{
    AM::AppInfo app = demoApp();
    openDialog(app);
    // The window's title, which the title bar shows or hands to the window manager.
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("下载 demo"));
    // QtTest calls this only between test functions, so the first dialog has to be taken down by
    // hand before openDialog replaces its model.
    cleanup();
    app.pkgName = QString(5000, QLatin1Char('n'));
    openDialog(app);
    // The limit holds for the whole title, the translated word before the name included, and a
    // name of 5000 characters has to be cut to reach exactly that length.
    QCOMPARE(m_dialog->windowTitle().size(), DisplayText::lineLimit);
}

void TestPkgDownloadDlg::chineseTexts()
{
    QTranslator chinese;
    // Loads the catalogue file from the build directory, so it has to be built before this test
    // can pass.
    QVERIFY(chinese.load(QStringLiteral(AM_BINARY_DIR "/src/translations/zelk-app-manager_zh_CN.qm")));
    QCoreApplication::installTranslator(&chinese);
    AM::AppInfo lonely;
    lonely.pkgName = QStringLiteral("lonely");
    openDialog(lonely);
    const QString title = m_dialog->windowTitle();
    const QString cancel = child<QPushButton>("cancelButton")->text();
    const QString info = child<QTextEdit>("infoEdit")->toPlainText();
    // The texts were read while the translator was installed. It is taken out before the
    // comparisons because a failed one leaves the function at once.
    QCoreApplication::removeTranslator(&chinese);
    QCOMPARE(title, QStringLiteral("下载 lonely"));
    QCOMPARE(cancel, QStringLiteral("取消"));
    QCOMPARE(info, QStringLiteral("软件源中没有 lonely 的任何版本，没有可下载的安装包。"));
}

// Package data and server answers are text from outside: the dialog has to show tags as plain
// characters and cut oversized values, field by field and as a whole.
void TestPkgDownloadDlg::systemTextShownBoundedAsWritten()
{
    AM::AppInfo app = demoApp();
    const QString markup = QStringLiteral("<b>警告：系统已损坏</b><img src=\"/etc/passwd\">");
    // The markup stands at the front of two million characters, so it survives a cut at the end.
    // Had the field been read as rich text, toPlainText() would no longer contain the tags.
    app.pkgInfoList[0].description = markup + QString(2 * 1000 * 1000, QLatin1Char('w'));
    app.pkgInfoList[0].version = QStringLiteral("1:") + QString(100 * 1000, QLatin1Char('9'));
    openDialog(app);
    const QString info = child<QTextEdit>("infoEdit")->toPlainText();
    QVERIFY(info.contains(markup)); // as written, not as markup
    QVERIFY(info.size() <= DisplayText::textLimit);
    // Each field cut by itself: the huge version leaves room for the description after it.
    QVERIFY(info.contains(QStringLiteral("1:9999")));
    // At least 100 characters after the markup must remain, so the description gets real room
    // despite a version of 100,002 characters in the same record.
    QVERIFY(info.contains(markup + QString(100, QLatin1Char('w'))));
    QVERIFY(child<QPushButton>("versionButton")->text().size() <= DisplayText::lineLimit);
    QVERIFY(child<QMenu>("versionMenu")->actions().at(0)->text().size() <= DisplayText::lineLimit);

    // A failure's reason can hold what a server answered: its tool tip shows it as text too.
    child<QPushButton>("downloadButton")->click();
    const QString reason = QStringLiteral("Error transferring /pool/a.deb - server replied: ") + markup;
    Q_EMIT m_model->fileDownloadFailed(app.pkgInfoList.at(0).downloadUrl, reason);
    QCOMPARE(child<QLabel>("reasonLabel")->text(), reason);
    // Qt shows a tool tip that looks like markup as rich text, so the tool tip may hold the reason
    // in another form. What is compared is the text as displayed.
    QCOMPARE(ToolTipText::shown(child<QLabel>("reasonLabel")->toolTip()), reason);
}

void TestPkgDownloadDlg::cancel()
{
    const AM::AppInfo app = demoApp();
    openDialog(app);
    const QString url = app.pkgInfoList.at(0).downloadUrl;
    QSignalSpy cancels(m_model.data(), &AppManagerModel::notifyThreadCancelDownload);
    auto *cancelButton = child<QPushButton>("cancelButton");
    cancelButton->click(); // nothing runs: nothing to cancel
    QCOMPARE(cancels.count(), 0);

    child<QPushButton>("downloadButton")->click();
    cancelButton->click();
    // The request goes out once, within the click. From then until the completion arrives both
    // cancel and download are disabled, so neither a second cancel nor a new download can slip in
    // between.
    QCOMPARE(cancels.count(), 1);
    QCOMPARE(cancels.first(), QVariantList{url});
    QVERIFY(!cancelButton->isEnabled()); // asked once
    QVERIFY(!child<QPushButton>("downloadButton")->isEnabled());

    // The job's answer to a cancel is a failed completion.
    Q_EMIT m_model->fileDownloadFailed(url, QStringLiteral("Cancelled"));
    Q_EMIT m_model->fileDownloadFinished(url, false);
    // The same signals without a cancel would read as a failure with its reason. After a cancel
    // the outcome says cancelled, and the reason stays empty because the user caused it.
    QCOMPARE(child<QLabel>("resultLabel")->text(), QStringLiteral("已取消"));
    QCOMPARE(child<QLabel>("reasonLabel")->text(), QString());
    QVERIFY(child<QPushButton>("downloadButton")->isEnabled());
    QVERIFY(!cancelButton->isEnabled());
}

void TestPkgDownloadDlg::closeDeletes()
{
    openDialog(demoApp());
    QVERIFY(m_dialog->isVisible());
    m_dialog->close();
    // The window is hidden at once but the object still exists here. It is deleted later from the
    // event loop, hence the wait.
    QVERIFY(!m_dialog->isVisible());
    QTRY_VERIFY(m_dialog.isNull());
}

// With no download running, Escape closes and deletes the dialog without a question.
void TestPkgDownloadDlg::escape()
{
    openDialog(demoApp());
    QTest::keyClick(m_dialog.data(), Qt::Key_Escape);
    QTRY_VERIFY(m_dialog.isNull());
}

void TestPkgDownloadDlg::closeWhileDownloadingAsks()
{
    const AM::AppInfo app = demoApp();
    openDialog(app);
    QSignalSpy cancels(m_model.data(), &AppManagerModel::notifyThreadCancelDownload);
    child<QPushButton>("downloadButton")->click();

    // Escape and the window's close both ask; keeping the download leaves everything running.
    QTest::keyClick(m_dialog.data(), Qt::Key_Escape);
    // Both calls are repeated on each poll; the first guards the second while there is no question
    // yet.
    QTRY_VERIFY(stopQuestion() && stopQuestion()->isVisible());
    stopQuestion()->findChild<QPushButton *>(QStringLiteral("keepButton"))->click();
    // Waits until the first question is deleted. Otherwise the lookup below could find the old box
    // in place of the new one.
    QTRY_VERIFY(!stopQuestion());
    QVERIFY(m_dialog->isVisible());
    QCOMPARE(cancels.count(), 0);

    m_dialog->close();
    QTRY_VERIFY(stopQuestion() && stopQuestion()->isVisible());
    // close() alone must not take the window away: it stays until the question is answered.
    QVERIFY(m_dialog->isVisible());
    stopQuestion()->findChild<QPushButton *>(QStringLiteral("stopButton"))->click();
    // The cancel request is sent within the click, before the dialog is deleted, and carries the
    // address as its only argument.
    QCOMPARE(cancels.count(), 1);
    QCOMPARE(cancels.first(), QVariantList{app.pkgInfoList.at(0).downloadUrl.toString()});
    QTRY_VERIFY(m_dialog.isNull());
}

// Each row is a download from the local server. The pressed button is given by object name, and an
// empty answer means that no question is expected.
void TestPkgDownloadDlg::realDownload_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("digest"); // "right", "wrong", or "none" (the record has none)
    QTest::addColumn<QString>("answer"); // the button pressed when asked to keep an unverified file
    QTest::addColumn<QString>("result");
    QTest::addColumn<bool>("fileLands");
    const QString deb = QStringLiteral("/pool/demo_1.0_amd64.deb");
    QTest::newRow("downloaded and verified") << deb << "right"
                                             << ""
                                             << "下载完成" << true;
    // No file of this name is put on the server, so nginx answers 404.
    QTest::newRow("404") << "/pool/gone_1.0_amd64.deb"
                         << "right"
                         << ""
                         << "下载失败" << false;
    QTest::newRow("digest mismatch") << deb << "wrong"
                                     << ""
                                     << "校验失败" << false;
    QTest::newRow("no digest, kept") << deb << "none"
                                     << "keepUnverifiedButton"
                                     << "下载完成（未校验）" << true;
    QTest::newRow("no digest, removed") << deb << "none"
                                        << "removeUnverifiedButton"
                                        << "未校验，已删除" << false;
}

void TestPkgDownloadDlg::realDownload()
{
    QFETCH(QString, path);
    QFETCH(QString, digest);
    QFETCH(QString, answer);
    QFETCH(QString, result);
    QFETCH(bool, fileLands);
    if (LocalNginx::program().isEmpty())
        QSKIP("nginx is not installed (scripts/setup.sh installs nginx-light)");
    // Declared before the server, so it is destroyed after it: the directory outlives the process
    // that serves from it.
    QTemporaryDir serverDir;
    LocalNginx nginx(serverDir.path());
    const QByteArray body(64 * 1024, 'd');
    QDir().mkpath(nginx.rootPath() + "/pool");
    QFile file(nginx.rootPath() + "/pool/demo_1.0_amd64.deb");
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(body) == body.size());
    // Closing writes out what is still buffered, so the server cannot serve a shortened file.
    file.close();
    QVERIFY2(nginx.start(QString()), qPrintable(nginx.errorText()));

    AM::AppInfo app;
    app.pkgName = QStringLiteral("demo");
    app.pkgInfoList << version("1.0", "amd64", body.size(), nginx.url(path));
    // "right" is the hash of the served body, "wrong" that of the single letter x, which is well
    // formed but does not match. With "none" the record has an empty digest, and the dialog has to
    // ask what to do with the file.
    app.pkgInfoList[0].digest =
        digest == "none"
            ? PackageDigest()
            : PackageDigest(PackageDigest::Kind::Sha256,
                            QString::fromLatin1(QCryptographicHash::hash(digest == "right" ? body : QByteArray("x"),
                                                                         QCryptographicHash::Sha256)
                                                    .toHex()));
    // The rows save under the same file name, so a file from an earlier row would upset the
    // existence checks. The download also has to create the folder itself.
    QDir(m_paths.downloadDir).removeRecursively();
    openDialog(app, false);

    child<QPushButton>("downloadButton")->click();
    if (!answer.isEmpty()) {
        QMessageBox *question = nullptr;
        // The assignment is part of the polled condition: it is repeated for up to 20 seconds, and
        // question holds the box once it exists.
        QTRY_VERIFY_WITH_TIMEOUT(question = m_dialog->findChild<QMessageBox *>(QStringLiteral("unverifiedQuestion")),
                                 20000);
        QVERIFY2(question->text().contains(QStringLiteral("无法校验")), qPrintable(question->text()));
        QVERIFY(!QFile::exists(m_paths.downloadDir + "/" + QFileInfo(path).fileName())); // not before the answer
        question->findChild<QPushButton *>(answer)->click();
    }
    // The outcome label doubles as the sign that the worker is done. The checks on the saved file
    // only make sense after it.
    QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>("resultLabel")->text(), result, 20000);
    QVERIFY(child<QPushButton>("downloadButton")->isEnabled());
    const QString saved = m_paths.downloadDir + "/" + QFileInfo(path).fileName();
    QCOMPARE(QFile::exists(saved), fileLands);
    if (fileLands) {
        // Both figures are the full 64 KiB, so the last progress report must have reached the
        // label.
        QCOMPARE(child<QLabel>("progressLabel")->text(),
                 progressLine(QLocale().formattedDataSize(body.size()), QLocale().formattedDataSize(body.size())));
        QCOMPARE(child<QProgressBar>("progressBar")->value(), 100);
    }
}

void TestPkgDownloadDlg::realCancelAndClose()
{
    if (LocalNginx::program().isEmpty())
        QSKIP("nginx is not installed (scripts/setup.sh installs nginx-light)");
    QTemporaryDir serverDir;
    LocalNginx nginx(serverDir.path());
    // At the 256 KiB a second set below, 4 MiB take about 16 seconds. One percent is there in a
    // fraction of a second, which leaves ample time to cancel in the middle.
    const QByteArray body(4 * 1024 * 1024, 's');
    QDir().mkpath(nginx.rootPath() + "/slow");
    QFile file(nginx.rootPath() + "/slow/demo_1.0_amd64.deb");
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(body) == body.size());
    file.close();
    QVERIFY2(nginx.start(QStringLiteral("location /slow/ { limit_rate 256k; }")), qPrintable(nginx.errorText()));

    AM::AppInfo app;
    app.pkgName = QStringLiteral("demo");
    app.pkgInfoList << version("1.0", "amd64", body.size(), nginx.url("/slow/demo_1.0_amd64.deb"));
    app.pkgInfoList[0].digest =
        PackageDigest(PackageDigest::Kind::Sha256,
                      QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex()));
    QDir(m_paths.downloadDir).removeRecursively();
    openDialog(app, false);

    // Cancel in the middle of the body: the transfer stops and leaves no file.
    child<QPushButton>("downloadButton")->click();
    // Waits for the first percent, so the cancel hits a transfer that is already receiving the
    // body.
    QTRY_VERIFY_WITH_TIMEOUT(child<QProgressBar>("progressBar")->value() > 0, 20000);
    child<QPushButton>("cancelButton")->click();
    QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>("resultLabel")->text(), QStringLiteral("已取消"), 20000);
    QVERIFY(child<QProgressBar>("progressBar")->value() < 100);
    // Hidden entries are listed too, so a partly written file under a dot name would also be
    // noticed.
    QCOMPARE(QDir(m_paths.downloadDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());

    // Closed while downloading, once the user agrees: the transfer stops with the window.
    QSignalSpy finished(m_model.data(), &AppManagerModel::fileDownloadFinished);
    // Started from the same dialog, which shows that it can be used again after a cancel. The spy
    // was made after the first outcome was shown, so the completion counted below belongs to this
    // download.
    child<QPushButton>("downloadButton")->click();
    QTRY_VERIFY_WITH_TIMEOUT(child<QProgressBar>("progressBar")->value() > 0, 20000);
    m_dialog->close();
    QTRY_VERIFY(stopQuestion());
    stopQuestion()->findChild<QPushButton *>(QStringLiteral("stopButton"))->click();
    QTRY_VERIFY(m_dialog.isNull());
    // The dialog is gone by now, so the end of the transfer is observed on the model, which is
    // still alive. It has to report exactly one completion, and a failed one.
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
    QCOMPARE(finished.first(), (QVariantList{app.pkgInfoList.at(0).downloadUrl.toString(), false}));
    QCOMPARE(QDir(m_paths.downloadDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
}

// Creates the QApplication that the widgets need and runs the tests. The moc output is included
// below because the class with Q_OBJECT is defined in a source file, not in a header.
QTEST_MAIN(TestPkgDownloadDlg)
#include "tst_pkgdownloaddlg.moc"
