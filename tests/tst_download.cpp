// SPDX-License-Identifier: GPL-3.0-or-later
// The job's HTTP download against real servers on 127.0.0.1: nginx for the normal paths,
// a scripted server for the faults, and TLS with a certificate nobody trusts.
#include "appmanagerjob.h"
#include "appmanagermodel.h"
#include "filedownload.h"
#include "localnginx.h"
#include "scriptedserver.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// What the fault server sends for every path.
QByteArray faultServerBody()
{
    QByteArray body;
    for (int i = 0; i < 1024; ++i)
        body.append(char(i % 256));
    return body;
}

QByteArray patternBytes(int size, quint32 seed)
{
    QByteArray data(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i) {
        seed = seed * 1664525u + 1013904223u;
        data[i] = char(seed >> 24);
    }
    return data;
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QString sha256Hex(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

// Everything one download reported.
struct Outcome
{
    bool finished = false;
    bool succeeded = false;
    bool digestMismatched = false;
    QStringList progressUrls;
    qlonglong lastBytesRead = -2;
};

} // namespace

class TestDownload : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void fileName_data();
    void fileName();

    void nginxPaths_data();
    void nginxPaths();
    void existingFile_data();
    void existingFile();
    void digest_data();
    void digest();
    void unopenableOutputSendsNothing();
    void twoTransfersKeepTheirOwnState();
    void requestDuringProbeThroughModel();

    void faults_data();
    void faults();
    void untrustedCertificateRefused();

private:
    Outcome download(const QString &url, const QString &sha256 = QString(), int waitStepMs = 5000);
    QStringList newRequests(int before, int expected) const;
    QStringList downloadDirEntries() const;

    QTemporaryDir m_dir;
    SystemPaths m_paths;
    QScopedPointer<LocalNginx> m_nginx;
    QScopedPointer<ScriptedServer> m_faults;
    QByteArray m_pkg;
    QByteArray m_slow;
    QByteArray m_index;
};

void TestDownload::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_paths = SystemPaths::underRoot(m_dir.path() + QStringLiteral("/root"));
    m_pkg = patternBytes(300 * 1024, 1);
    m_slow = patternBytes(512 * 1024, 2);
    m_index = QByteArrayLiteral("<html>index</html>\n");

    if (LocalNginx::program().isEmpty())
        QSKIP("nginx is not installed (scripts/setup.sh installs nginx-light)");
    m_nginx.reset(new LocalNginx(m_dir.path() + QStringLiteral("/nginx")));
    const QString www = m_nginx->rootPath();
    QVERIFY(writeFile(www + QStringLiteral("/pool/pkg.deb"), m_pkg));
    QVERIFY(writeFile(www + QStringLiteral("/blob/abc123"), m_pkg));
    QVERIFY(writeFile(www + QStringLiteral("/dir/index.html"), m_index));
    QVERIFY(writeFile(www + QStringLiteral("/slow/big.deb"), m_slow));
    const QString locations = QStringLiteral(R"(
        location = /moved/pkg.deb { return 301 /pool/pkg.deb; }
        location = /hop1 { return 301 /hop2; }
        location = /hop2 { return 301 /hop3; }
        location = /hop3 { return 301 /pool/pkg.deb; }
        location = /dl/tool.deb { return 302 /blob/abc123; }
        location = /get { rewrite ^ /pool/pkg.deb last; }
        location /slow/ { limit_rate 256k; }
)");
    QVERIFY2(m_nginx->start(locations), qPrintable(m_nginx->errorText()));

    if (ScriptedServer::program().isEmpty())
        QSKIP("python3 is not installed");
    m_faults.reset(new ScriptedServer(m_dir.path() + QStringLiteral("/faults.log")));
    QVERIFY2(m_faults->start(), qPrintable(m_faults->errorText()));
}

void TestDownload::init()
{
    QDir(m_paths.downloadDir).removeRecursively();
}

Outcome TestDownload::download(const QString &url, const QString &sha256, int waitStepMs)
{
    SystemPaths paths = m_paths;
    paths.waitStepMs = waitStepMs;
    AppManagerJob job(paths);
    Outcome outcome;
    connect(&job, &AppManagerJob::fileDownloadProgressChanged, this,
            [&outcome](const QString &u, qlonglong bytesRead, qlonglong) {
                outcome.progressUrls << u;
                outcome.lastBytesRead = bytesRead;
            });
    connect(&job, &AppManagerJob::fileDigestMismatched, this, [&outcome] { outcome.digestMismatched = true; });
    QSignalSpy finished(&job, &AppManagerJob::fileDownloadFinished);
    job.downloadFile(url, sha256);
    if (!QTest::qWaitFor([&finished] { return finished.count() > 0; }, 20000))
        return outcome;
    QTest::qWait(50); // a second completion would be a fault
    outcome.finished = finished.count() == 1 && finished.first().at(0).toString() == url;
    outcome.succeeded = finished.first().at(1).toBool();
    return outcome;
}

// The access-log lines written since `before`, once there are `expected` of them.
QStringList TestDownload::newRequests(int before, int expected) const
{
    (void)QTest::qWaitFor([&] { return m_nginx->accessLog().size() >= before + expected; }, 5000);
    return m_nginx->accessLog().mid(before);
}

QStringList TestDownload::downloadDirEntries() const
{
    return QDir(m_paths.downloadDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

void TestDownload::fileName_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("requested");
    QTest::addColumn<QString>("expected");
    QTest::newRow("last segment") << "http://h/pool/a_1.0_amd64.deb"
                                  << "http://h/pool/a_1.0_amd64.deb"
                                  << "a_1.0_amd64.deb";
    QTest::newRow("query kept") << "http://h/get?file=a.deb"
                                << "http://h/get?file=a.deb"
                                << "get?file=a.deb";
    QTest::newRow("trailing slash") << "http://h/dir/"
                                    << "http://h/dir/"
                                    << "index.html";
    QTest::newRow("target without dot") << "http://h/blob/abc"
                                        << "http://h/dl/a.deb"
                                        << "a.deb";
    QTest::newRow("neither has a dot") << "http://h/blob/abc"
                                       << "http://h/dl/tool"
                                       << "tool";
    QTest::newRow("dot-dot") << "http://h/a/.."
                             << "http://h/a/.."
                             << "index.html";
    QTest::newRow("empty URL") << ""
                               << ""
                               << "index.html";
}

void TestDownload::fileName()
{
    QFETCH(QString, target);
    QFETCH(QString, requested);
    QFETCH(QString, expected);
    QCOMPARE(FileDownload::fileNameFor(target, requested), expected);
}

void TestDownload::nginxPaths_data()
{
    const QString range = QStringLiteral("bytes=0-%1").arg(m_pkg.size());
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("fileName"); // empty: nothing is left in the folder
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("requests");
    QTest::newRow("HEAD gives the length, GET honours the range")
        << "/pool/pkg.deb"
        << "pkg.deb" << m_pkg << QStringList{"HEAD /pool/pkg.deb 200 -", "GET /pool/pkg.deb 206 " + range};
    QTest::newRow("301 redirect") << "/moved/pkg.deb"
                                  << "pkg.deb" << m_pkg
                                  << QStringList{"HEAD /moved/pkg.deb 301 -", "HEAD /pool/pkg.deb 200 -",
                                                 "GET /pool/pkg.deb 206 " + range};
    QTest::newRow("two redirects, then the file")
        << "/hop2"
        << "pkg.deb" << m_pkg
        << QStringList{"HEAD /hop2 301 -", "HEAD /hop3 301 -", "HEAD /pool/pkg.deb 200 -",
                       "GET /pool/pkg.deb 206 " + range};
    QTest::newRow("three redirects use up the tries: no length, no range")
        << "/hop1"
        << "pkg.deb" << m_pkg
        << QStringList{"HEAD /hop1 301 -", "HEAD /hop2 301 -", "HEAD /hop3 301 -", "GET /pool/pkg.deb 200 -"};
    QTest::newRow("target without dot keeps the requested name")
        << "/dl/tool.deb"
        << "tool.deb" << m_pkg
        << QStringList{"HEAD /dl/tool.deb 302 -", "HEAD /blob/abc123 200 -", "GET /blob/abc123 206 " + range};
    QTest::newRow("URL ending in slash") << "/dir/"
                                         << "index.html" << m_index
                                         << QStringList{"HEAD /dir/ 200 -",
                                                        QStringLiteral("GET /dir/ 206 bytes=0-%1").arg(m_index.size())};
    QTest::newRow("name from a query") << "/get?file=pkg.deb"
                                       << "get?file=pkg.deb" << m_pkg
                                       << QStringList{"HEAD /get?file=pkg.deb 200 -",
                                                      "GET /get?file=pkg.deb 206 " + range};
    QTest::newRow("404 is a failure and leaves no error page")
        << "/missing.deb" << QString() << QByteArray()
        << QStringList{"HEAD /missing.deb 404 -", "HEAD /missing.deb 404 -", "HEAD /missing.deb 404 -",
                       "GET /missing.deb 404 -"};
}

void TestDownload::nginxPaths()
{
    QFETCH(QString, path);
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(QStringList, requests);

    const int before = m_nginx->accessLog().size();
    const QString url = m_nginx->url(path);
    const Outcome outcome = download(url);
    QVERIFY(outcome.finished);
    QCOMPARE(outcome.succeeded, !fileName.isEmpty());
    QCOMPARE(newRequests(before, requests.size()), requests);
    // Progress always names the URL as requested, never a redirect target.
    for (const QString &progressUrl : outcome.progressUrls)
        QCOMPARE(progressUrl, url);
    if (fileName.isEmpty()) {
        QCOMPARE(downloadDirEntries(), QStringList());
    } else {
        QCOMPARE(downloadDirEntries(), QStringList{fileName});
        QCOMPARE(readFile(m_paths.downloadDir + "/" + fileName), content);
        QCOMPARE(outcome.lastBytesRead, qlonglong(content.size()));
    }
}

void TestDownload::existingFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("succeeded");
    QTest::addColumn<bool>("keepsOld");
    QTest::newRow("replaced from the first byte") << "/pool/pkg.deb"
                                                  << "pkg.deb" << true << false;
    QTest::newRow("kept when the download fails") << "/missing.deb"
                                                  << "missing.deb" << false << true;
}

void TestDownload::existingFile()
{
    QFETCH(QString, path);
    QFETCH(QString, fileName);
    QFETCH(bool, succeeded);
    QFETCH(bool, keepsOld);
    const QByteArray old(m_pkg.size() * 2, 'x'); // longer, so that a tail would show
    const QString filePath = m_paths.downloadDir + "/" + fileName;
    QVERIFY(writeFile(filePath, old));

    const Outcome outcome = download(m_nginx->url(path));
    QVERIFY(outcome.finished);
    QCOMPARE(outcome.succeeded, succeeded);
    QCOMPARE(readFile(filePath), keepsOld ? old : m_pkg);
    QCOMPARE(downloadDirEntries(), QStringList{fileName});
}

void TestDownload::digest_data()
{
    QTest::addColumn<QString>("sha256");
    QTest::addColumn<bool>("succeeded");
    QTest::newRow("matching digest") << sha256Hex(m_pkg) << true;
    QTest::newRow("matching digest in upper case") << sha256Hex(m_pkg).toUpper() << true;
    QTest::newRow("body does not match its digest") << sha256Hex("another body") << false;
}

void TestDownload::digest()
{
    QFETCH(QString, sha256);
    QFETCH(bool, succeeded);
    const Outcome outcome = download(m_nginx->url("/pool/pkg.deb"), sha256);
    QVERIFY(outcome.finished);
    QCOMPARE(outcome.succeeded, succeeded);
    QCOMPARE(outcome.digestMismatched, !succeeded);
    QCOMPARE(downloadDirEntries(), succeeded ? QStringList{"pkg.deb"} : QStringList());
}

void TestDownload::unopenableOutputSendsNothing()
{
    // A folder in the way of the file: cannot be opened even by root.
    QVERIFY(QDir().mkpath(m_paths.downloadDir + "/pkg.deb"));
    const int before = m_nginx->accessLog().size();
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("downloadFile.*pkg.deb.*open failed"));
    const Outcome outcome = download(m_nginx->url("/pool/pkg.deb"));
    QVERIFY(outcome.finished);
    QVERIFY(!outcome.succeeded);
    QCOMPARE(outcome.progressUrls, QStringList());
    QCOMPARE(newRequests(before, 1), QStringList{"HEAD /pool/pkg.deb 200 -"});
    QTest::qWait(100);
    QCOMPARE(m_nginx->accessLog().size(), before + 1); // no GET
}

void TestDownload::twoTransfersKeepTheirOwnState()
{
    AppManagerJob job(m_paths);
    QHash<QString, QList<qlonglong>> progress;
    connect(&job, &AppManagerJob::fileDownloadProgressChanged, this,
            [&progress](const QString &url, qlonglong bytesRead, qlonglong totalBytes) {
                progress[url] << bytesRead << totalBytes;
            });
    QSignalSpy finished(&job, &AppManagerJob::fileDownloadFinished);
    const QString slowUrl = m_nginx->url("/slow/big.deb");
    const QString fastUrl = m_nginx->url("/pool/pkg.deb");
    job.downloadFile(slowUrl);
    job.downloadFile(fastUrl);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 20000);
    QCOMPARE(finished.at(0), (QVariantList{fastUrl, true}));
    QCOMPARE(finished.at(1), (QVariantList{slowUrl, true}));
    QCOMPARE(readFile(m_paths.downloadDir + "/big.deb"), m_slow);
    QCOMPARE(readFile(m_paths.downloadDir + "/pkg.deb"), m_pkg);
    // Each URL's progress counts its own bytes up to its own total.
    for (const QString &url : {slowUrl, fastUrl}) {
        const QList<qlonglong> values = progress.value(url);
        const qlonglong size = url == slowUrl ? m_slow.size() : m_pkg.size();
        QVERIFY(!values.isEmpty());
        QCOMPARE(values.at(values.size() - 2), size);
        for (int i = 0; i + 1 < values.size(); i += 2) {
            QCOMPARE(values.at(i + 1), size);
            QVERIFY(i == 0 || values.at(i) >= values.at(i - 2));
        }
    }
}

void TestDownload::requestDuringProbeThroughModel()
{
    // The second request arrives while the worker waits for the first one's HEAD answer,
    // and runs inside that wait.
    AppManagerModel model(m_paths);
    QSignalSpy finished(&model, &AppManagerModel::fileDownloadFinished);
    const QString slowHeadUrl = m_faults->url("/slowhead/first.deb");
    const QString pkgUrl = m_nginx->url("/pool/pkg.deb");
    Q_EMIT model.notifyThreadDownloadFile(slowHeadUrl, sha256Hex(faultServerBody()));
    Q_EMIT model.notifyThreadDownloadFile(pkgUrl, sha256Hex(m_pkg));
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 20000);
    QMap<QString, bool> outcomes;
    for (const QVariantList &args : qAsConst(finished))
        outcomes.insert(args.at(0).toString(), args.at(1).toBool());
    QCOMPARE(outcomes, (QMap<QString, bool>{{slowHeadUrl, true}, {pkgUrl, true}}));
    QCOMPARE(readFile(m_paths.downloadDir + "/first.deb"), faultServerBody());
    QCOMPARE(readFile(m_paths.downloadDir + "/pkg.deb"), m_pkg);
}

void TestDownload::faults_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("succeeded");
    QTest::addColumn<QStringList>("requests");
    QTest::newRow("no Content-Length: the GET asks for everything")
        << "/nolength/tool.deb" << true << QStringList{"HEAD /nolength/tool.deb -", "GET /nolength/tool.deb -"};
    QTest::newRow("never answers: the time limit ends the probe and the transfer")
        << "/silent/tool.deb" << false << QStringList{"HEAD /silent/tool.deb -", "GET /silent/tool.deb -"};
    QTest::newRow("connection cut in the middle of the body")
        << "/cut/tool.deb" << false << QStringList{"HEAD /cut/tool.deb -", "GET /cut/tool.deb bytes=0-1000"};
}

void TestDownload::faults()
{
    QFETCH(QString, path);
    QFETCH(bool, succeeded);
    QFETCH(QStringList, requests);
    const int before = m_faults->requests().size();
    QElapsedTimer clock;
    clock.start();
    const Outcome outcome = download(m_faults->url(path), QString(), 400);
    QVERIFY(outcome.finished);
    QVERIFY2(clock.elapsed() < 10000, "the time limit did not end the waits");
    QCOMPARE(outcome.succeeded, succeeded);
    QCOMPARE(m_faults->requests().mid(before), requests);
    if (succeeded)
        QCOMPARE(readFile(m_paths.downloadDir + "/tool.deb"), faultServerBody());
    else
        QCOMPARE(downloadDirEntries(), QStringList());
}

void TestDownload::untrustedCertificateRefused()
{
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (openssl.isEmpty())
        QSKIP("openssl is not installed");
    if (!QSslSocket::supportsSsl())
        QSKIP("Qt's network stack has no TLS here");
    const QString cert = m_dir.path() + "/cert.pem";
    const QString key = m_dir.path() + "/key.pem";
    QProcess req;
    req.start(openssl, {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1",
                        "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", key, "-out", cert});
    QVERIFY(req.waitForFinished(60000));
    QCOMPARE(req.exitCode(), 0);

    ScriptedServer tls(m_dir.path() + "/tls.log");
    QVERIFY2(tls.start(cert, key), qPrintable(tls.errorText()));
    const Outcome outcome = download(tls.url("/pool/tool.deb"));
    QVERIFY(outcome.finished);
    QVERIFY(!outcome.succeeded);
    QCOMPARE(tls.requests(), QStringList()); // no request got past the handshake
    QCOMPARE(downloadDirEntries(), QStringList());

    // The same server once its certificate is trusted: the refusal above was about trust.
    const QSslConfiguration original = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = original;
    trusting.addCaCertificates(QSslCertificate::fromPath(cert));
    QSslConfiguration::setDefaultConfiguration(trusting);
    const Outcome trusted = download(tls.url("/pool/tool.deb"));
    QSslConfiguration::setDefaultConfiguration(original);
    QVERIFY(trusted.finished);
    QVERIFY(trusted.succeeded);
    QCOMPARE(readFile(m_paths.downloadDir + "/tool.deb"), faultServerBody());
}

QTEST_MAIN(TestDownload)
#include "tst_download.moc"
