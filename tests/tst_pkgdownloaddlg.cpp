// SPDX-License-Identifier: GPL-3.0-or-later
// The package download dialog offscreen: its menu, its progress and its two states, and a
// real download through the model from nginx on 127.0.0.1.
#include "appmanagermodel.h"
#include "localnginx.h"
#include "pkgdownloaddlg.h"

#include <QCryptographicHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

namespace {

AM::PkgInfo version(const QString &version, const QString &arch, qint64 size, const QString &url)
{
    AM::PkgInfo pkg;
    pkg.pkgName = QStringLiteral("demo");
    pkg.version = version;
    pkg.arch = arch;
    pkg.pkgSize = size;
    pkg.downloadUrl = url;
    pkg.sha256 = QStringLiteral("ab%1").arg(size);
    return pkg;
}

// Installed 1.2-3 on amd64; the repositories offer it on two architectures and one newer
// version. Listed newest first, as the dialog shows them.
AM::AppInfo demoApp()
{
    AM::AppInfo app;
    app.pkgName = QStringLiteral("demo");
    app.pkgInfoList << version("1.3-1", "amd64", 1000, "http://127.0.0.1:9/pool/demo_1.3-1_amd64.deb")
                    << version("1.2-3", "amd64", 2000, "http://127.0.0.1:9/pool/demo_1.2-3_amd64.deb")
                    << version("1.2-3", "i386", 3000, "http://127.0.0.1:9/pool/demo_1.2-3_i386.deb");
    app.isInstalled = true;
    app.installedPkgInfo = version("1.2-3", "amd64", 1000, QString());
    return app;
}

} // namespace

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
    void closeDeletes();
    void realDownload_data();
    void realDownload();

private:
    // A dialog over a model that shows `app`; offline: the model's requests reach no worker.
    PkgDownloadDlg *openDialog(const AM::AppInfo &app, bool offline = true);
    template<typename T> T *child(const char *name) const
    {
        T *widget = m_dialog ? m_dialog->findChild<T *>(QLatin1String(name)) : nullptr;
        if (!widget)
            qWarning() << "no child" << name;
        return widget;
    }

    QTemporaryDir m_dir;
    SystemPaths m_paths;
    QScopedPointer<AppManagerModel> m_model;
    QPointer<PkgDownloadDlg> m_dialog;
};

void TestPkgDownloadDlg::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_paths = SystemPaths::underRoot(m_dir.path() + QStringLiteral("/root"));
}

void TestPkgDownloadDlg::cleanup()
{
    if (m_dialog)
        m_dialog->close();
    QTRY_VERIFY(m_dialog.isNull());
    m_model.reset();
}

PkgDownloadDlg *TestPkgDownloadDlg::openDialog(const AM::AppInfo &app, bool offline)
{
    m_model.reset(new AppManagerModel(m_paths));
    if (offline)
        QObject::disconnect(m_model.data(), &AppManagerModel::notifyThreadDownloadFile, nullptr, nullptr);
    m_model->setShowingAppInfo(app);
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
    QCOMPARE(child<QLabel>("progressLabel")->text(), QStringLiteral("0B/1000B"));
    QCOMPARE(child<QProgressBar>("progressBar")->value(), 0);
    QCOMPARE(child<QTextEdit>("infoEdit")->toPlainText(), m_model->formatPkgInfo(app.pkgInfoList.at(0)));
}

void TestPkgDownloadDlg::choiceResetsProgress()
{
    const AM::AppInfo app = demoApp();
    openDialog(app);
    Q_EMIT m_model->fileDownloadProgressChanged(app.pkgInfoList.at(0).downloadUrl, 500, 1000);
    QCOMPARE(child<QProgressBar>("progressBar")->value(), 50);

    const QList<QAction *> actions = child<QMenu>("versionMenu")->actions();
    actions.at(2)->trigger();
    QVERIFY(!actions.at(0)->isChecked());
    QVERIFY(actions.at(2)->isChecked());
    QCOMPARE(child<QPushButton>("versionButton")->text(), QStringLiteral("1.2-3（i386）"));
    QCOMPARE(child<QLabel>("progressLabel")->text(), QStringLiteral("0B/3000B"));
    QCOMPARE(child<QProgressBar>("progressBar")->value(), 0);
    QCOMPARE(child<QTextEdit>("infoEdit")->toPlainText(), m_model->formatPkgInfo(app.pkgInfoList.at(2)));

    // The request now carries the chosen version's address and digest.
    QSignalSpy requests(m_model.data(), &AppManagerModel::notifyThreadDownloadFile);
    child<QPushButton>("downloadButton")->click();
    QCOMPARE(requests.count(), 1);
    QCOMPARE(requests.first(), (QVariantList{app.pkgInfoList.at(2).downloadUrl, app.pkgInfoList.at(2).sha256,
                                             app.pkgInfoList.at(2).pkgSize}));
}

void TestPkgDownloadDlg::progress_data()
{
    QTest::addColumn<bool>("ownUrl");
    QTest::addColumn<qlonglong>("bytesRead");
    QTest::addColumn<qlonglong>("totalBytes");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("bar");
    QTest::newRow("250 of 1000") << true << 250LL << 1000LL << "250B/1000B" << 25;
    QTest::newRow("all of it") << true << 1000LL << 1000LL << "1000B/1000B" << 100;
    QTest::newRow("another URL changes nothing") << false << 250LL << 1000LL << "0B/1000B" << 0;
    QTest::newRow("unknown total leaves the bar") << true << 10LL << -1LL << "10B/-1B" << 0;
    QTest::newRow("zero total leaves the bar") << true << 0LL << 0LL << "0B/0B" << 0;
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

void TestPkgDownloadDlg::downloadStates_data()
{
    QTest::addColumn<bool>("ownUrl");
    QTest::addColumn<bool>("mismatch");
    QTest::addColumn<bool>("succeeded");
    QTest::addColumn<QString>("result");
    QTest::newRow("success") << true << false << true << "下载完成";
    QTest::newRow("failure") << true << false << false << "下载失败";
    QTest::newRow("digest mismatch") << true << true << false << "校验失败";
    QTest::newRow("another URL's completion re-enables, shows nothing") << false << false << true << "";
}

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
    auto *openDirButton = child<QPushButton>("openDirButton");
    QSignalSpy requests(m_model.data(), &AppManagerModel::notifyThreadDownloadFile);

    downloadButton->click();
    QCOMPARE(requests.count(), 1);
    QCOMPARE(requests.first(), (QVariantList{app.pkgInfoList.at(0).downloadUrl, app.pkgInfoList.at(0).sha256,
                                             app.pkgInfoList.at(0).pkgSize}));
    QVERIFY(!titlebar->isEnabled());
    QVERIFY(!versionButton->isEnabled());
    QVERIFY(!downloadButton->isEnabled());
    QVERIFY(openDirButton->isEnabled());
    QVERIFY(child<QLineEdit>("dirEdit")->isEnabled());

    const QString url = app.pkgInfoList.at(ownUrl ? 0 : 1).downloadUrl;
    if (mismatch)
        Q_EMIT m_model->fileDigestMismatched(url);
    Q_EMIT m_model->fileDownloadFinished(url, succeeded);
    QVERIFY(titlebar->isEnabled());
    QVERIFY(versionButton->isEnabled());
    QVERIFY(downloadButton->isEnabled());
    QCOMPARE(child<QLabel>("resultLabel")->text(), result);

    // A new download clears the old outcome.
    downloadButton->click();
    QCOMPARE(child<QLabel>("resultLabel")->text(), QString());
}

void TestPkgDownloadDlg::noVersions()
{
    AM::AppInfo app;
    app.pkgName = QStringLiteral("lonely");
    openDialog(app);
    QCOMPARE(child<QMenu>("versionMenu")->actions().size(), 0);
    QCOMPARE(child<QLabel>("progressLabel")->text(), QStringLiteral("500KB/900KB"));
    QCOMPARE(child<QProgressBar>("progressBar")->value(), 50);
    QCOMPARE(child<QTextEdit>("infoEdit")->toPlainText(), QStringLiteral("info info"));
    QSignalSpy requests(m_model.data(), &AppManagerModel::notifyThreadDownloadFile);
    child<QPushButton>("downloadButton")->click();
    QCOMPARE(requests.count(), 1);
    QCOMPARE(requests.first(), (QVariantList{QString(), QString(), qint64(0)}));
}

void TestPkgDownloadDlg::closeDeletes()
{
    openDialog(demoApp());
    QVERIFY(m_dialog->isVisible());
    m_dialog->close();
    QVERIFY(!m_dialog->isVisible());
    QTRY_VERIFY(m_dialog.isNull());
}

void TestPkgDownloadDlg::realDownload_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("rightDigest");
    QTest::addColumn<QString>("result");
    QTest::addColumn<bool>("fileLands");
    QTest::newRow("downloaded and verified") << "/pool/demo_1.0_amd64.deb" << true << "下载完成" << true;
    QTest::newRow("404") << "/pool/gone_1.0_amd64.deb" << true << "下载失败" << false;
    QTest::newRow("digest mismatch") << "/pool/demo_1.0_amd64.deb" << false << "校验失败" << false;
}

void TestPkgDownloadDlg::realDownload()
{
    QFETCH(QString, path);
    QFETCH(bool, rightDigest);
    QFETCH(QString, result);
    QFETCH(bool, fileLands);
    if (LocalNginx::program().isEmpty())
        QSKIP("nginx is not installed (scripts/setup.sh installs nginx-light)");
    QTemporaryDir serverDir;
    LocalNginx nginx(serverDir.path());
    const QByteArray body(64 * 1024, 'd');
    QDir().mkpath(nginx.rootPath() + "/pool");
    QFile file(nginx.rootPath() + "/pool/demo_1.0_amd64.deb");
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(body) == body.size());
    file.close();
    QVERIFY2(nginx.start(QString()), qPrintable(nginx.errorText()));

    AM::AppInfo app;
    app.pkgName = QStringLiteral("demo");
    app.pkgInfoList << version("1.0", "amd64", body.size(), nginx.url(path));
    app.pkgInfoList[0].sha256 = QString::fromLatin1(
        QCryptographicHash::hash(rightDigest ? body : QByteArray("x"), QCryptographicHash::Sha256).toHex());
    QDir(m_paths.downloadDir).removeRecursively();
    openDialog(app, false);

    child<QPushButton>("downloadButton")->click();
    QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>("resultLabel")->text(), result, 20000);
    QVERIFY(child<QPushButton>("downloadButton")->isEnabled());
    const QString saved = m_paths.downloadDir + "/" + QFileInfo(path).fileName();
    QCOMPARE(QFile::exists(saved), fileLands);
    if (fileLands) {
        QCOMPARE(child<QLabel>("progressLabel")->text(), QStringLiteral("%1B/%1B").arg(body.size()));
        QCOMPARE(child<QProgressBar>("progressBar")->value(), 100);
    }
}

QTEST_MAIN(TestPkgDownloadDlg)
#include "tst_pkgdownloaddlg.moc"
