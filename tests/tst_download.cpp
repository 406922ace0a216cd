// SPDX-License-Identifier: GPL-3.0-or-later
// The job's HTTP download against real servers on 127.0.0.1: nginx for the normal paths,
// a scripted server for the faults and the hostile answers, and TLS with a certificate
// nobody trusts; the rules for addresses and lengths and the digest on their own.
#include "download/downloadrules.h"
#include "download/filedownload.h"
#include "io/sha256digest.h"
#include "localnginx.h"
#include "scriptedserver.h"
#include "testfiles.h"
#include "worker/appmanagerjob.h"
#include "worker/appmanagermodel.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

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

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QString sha256Hex(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

// Tells whether anything opened a file since the watch began (inotify sees every open).
class OpenWatch
{
public:
    explicit OpenWatch(const QString &path)
        : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0)
            inotify_add_watch(m_fd, QFile::encodeName(path).constData(), IN_OPEN | IN_ACCESS);
    }
    ~OpenWatch()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool isValid() const { return m_fd >= 0; }
    bool opened() const
    {
        char events[4096];
        return ::read(m_fd, events, sizeof events) > 0;
    }

private:
    int m_fd;
};

// Everything one download reported.
struct Outcome
{
    bool finished = false;
    bool succeeded = false;
    bool digestMismatched = false;
    QString reason;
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
    void digestVectors_data();
    void digestVectors();
    void fileMode_data();
    void fileMode();
    void unopenableOutputSendsNothing();
    void noDownloadFolderRefuses();
    void twoTransfersKeepTheirOwnState();
    void requestDuringProbeThroughModel();
    void otherRequestsRunWhileProbing();
    void cancelDuringTransfer();

    void faults_data();
    void faults();
    void hostileRedirects_data();
    void hostileRedirects();
    void httpsNeverToHttp();
    void untrustedCertificateRefused();

    void redirectRule_data();
    void redirectRule();
    void contentLength_data();
    void contentLength();

private:
    Outcome download(const QString &url, const QString &sha256 = QString(), int waitStepMs = 5000,
                     qint64 expectedSize = 0);
    Outcome download(const SystemPaths &paths, const QString &url, const QString &sha256, qint64 expectedSize);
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
    QVERIFY(TestFiles::write(www + QStringLiteral("/pool/pkg.deb"), m_pkg));
    QVERIFY(TestFiles::write(www + QStringLiteral("/blob/abc123"), m_pkg));
    QVERIFY(TestFiles::write(www + QStringLiteral("/dir/index.html"), m_index));
    QVERIFY(TestFiles::write(www + QStringLiteral("/slow/big.deb"), m_slow));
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

Outcome TestDownload::download(const QString &url, const QString &sha256, int waitStepMs, qint64 expectedSize)
{
    SystemPaths paths = m_paths;
    paths.waitStepMs = waitStepMs;
    return download(paths, url, sha256, expectedSize);
}

Outcome TestDownload::download(const SystemPaths &paths, const QString &url, const QString &sha256, qint64 expectedSize)
{
    AppManagerJob job(paths);
    Outcome outcome;
    connect(&job, &AppManagerJob::fileDownloadProgressChanged, this,
            [&outcome](const QString &u, qlonglong bytesRead, qlonglong) {
                outcome.progressUrls << u;
                outcome.lastBytesRead = bytesRead;
            });
    connect(&job, &AppManagerJob::fileDigestMismatched, this, [&outcome] { outcome.digestMismatched = true; });
    connect(&job, &AppManagerJob::fileDownloadFailed, this,
            [&outcome](const QString &, const QString &reason) { outcome.reason = reason; });
    QSignalSpy finished(&job, &AppManagerJob::fileDownloadFinished);
    job.downloadFile(url, sha256, expectedSize);
    if (!QTest::qWaitFor([&finished] { return finished.count() > 0; }, 20000))
        return outcome;
    // Once the transfer object is gone nothing is left that could report a second time.
    if (!QTest::qWaitFor([&job] { return job.findChildren<FileDownload *>().isEmpty(); }, 5000))
        return outcome;
    outcome.finished = finished.count() == 1 && finished.first().at(0).toString() == url;
    outcome.succeeded = finished.first().at(1).toBool();
    if (outcome.succeeded != outcome.reason.isEmpty())
        outcome.finished = false; // a failure always says why, a success never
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
    QTest::newRow("three redirects, then the file")
        << "/hop1"
        << "pkg.deb" << m_pkg
        << QStringList{"HEAD /hop1 301 -", "HEAD /hop2 301 -", "HEAD /hop3 301 -", "HEAD /pool/pkg.deb 200 -",
                       "GET /pool/pkg.deb 206 " + range};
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
    QVERIFY(TestFiles::write(filePath, old));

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

void TestDownload::digestVectors_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("known"); // empty: only sha256sum's answer
    QTest::newRow("empty") << QByteArray() << "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
    QTest::newRow("abc") << QByteArray("abc") << "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    QTest::newRow("several MB") << patternBytes(5 * 1024 * 1024 + 77, 9) << QString();
}

void TestDownload::digestVectors()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, known);
    const QString sha256sum = QStandardPaths::findExecutable(QStringLiteral("sha256sum"));
    if (sha256sum.isEmpty())
        QSKIP("sha256sum is not installed");
    const QString path = m_dir.path() + "/vector.bin";
    QVERIFY(TestFiles::write(path, data));
    QProcess process;
    process.start(sha256sum, {path});
    QVERIFY(process.waitForFinished(30000));
    const QByteArray reference = process.readAllStandardOutput().left(64);
    if (!known.isEmpty())
        QCOMPARE(QString::fromLatin1(reference), known);

    // Fed in uneven pieces as the network hands them over: 1, 2, 3... bytes and then larger ones.
    Sha256Digest digest;
    qint64 offset = 0;
    for (qint64 piece = 1; offset < data.size(); piece = piece < 64 ? piece + 1 : piece * 3 + 1) {
        const qint64 length = qMin(piece, data.size() - offset);
        digest.addData(data.constData() + offset, length);
        offset += length;
    }
    QCOMPARE(digest.hexResult(), reference);
    QCOMPARE(Sha256Digest::hexOf(data), reference);
}

void TestDownload::fileMode_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("mode");
    QTest::newRow("umask 022") << 022 << 0644;
    QTest::newRow("umask 027") << 027 << 0640;
    QTest::newRow("umask 002") << 002 << 0664;
}

void TestDownload::fileMode()
{
    QFETCH(int, mask);
    QFETCH(int, mode);
    const mode_t previous = ::umask(mode_t(mask));
    const Outcome outcome = download(m_nginx->url("/pool/pkg.deb"));
    ::umask(previous);
    QVERIFY(outcome.finished);
    QVERIFY(outcome.succeeded);
    struct stat info;
    QCOMPARE(::stat(QFile::encodeName(m_paths.downloadDir + "/pkg.deb").constData(), &info), 0);
    QCOMPARE(int(info.st_mode & 07777), mode);
}

void TestDownload::unopenableOutputSendsNothing()
{
    // A folder in the way of the file: cannot be opened even by root.
    QVERIFY(QDir().mkpath(m_paths.downloadDir + "/pkg.deb"));
    const int before = m_nginx->accessLog().size();
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("onFileDownloadFinished.*pkg.deb.*open failed"));
    const Outcome outcome = download(m_nginx->url("/pool/pkg.deb"));
    QVERIFY(outcome.finished);
    QVERIFY(!outcome.succeeded);
    QCOMPARE(outcome.progressUrls, QStringList());
    // The transfer is gone, so a GET could only have been sent before the marker request.
    QVERIFY(download(m_nginx->url("/dir/")).succeeded);
    QCOMPARE(newRequests(before, 3), (QStringList{"HEAD /pool/pkg.deb 200 -", "HEAD /dir/ 200 -",
                                                  QStringLiteral("GET /dir/ 206 bytes=0-%1").arg(m_index.size())}));
}

void TestDownload::noDownloadFolderRefuses()
{
    SystemPaths paths = m_paths;
    paths.downloadDir.clear(); // no usable home folder
    const int before = m_nginx->accessLog().size();
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("downloadFile.*no download folder"));
    const Outcome outcome = download(paths, m_nginx->url("/pool/pkg.deb"), QString(), 0);
    QVERIFY(outcome.finished);
    QVERIFY(!outcome.succeeded);
    QVERIFY(outcome.reason.contains("home folder"));
    QVERIFY(download(m_nginx->url("/dir/")).succeeded);
    QCOMPARE(newRequests(before, 2).first(), QStringLiteral("HEAD /dir/ 200 -")); // nothing asked before it
    QVERIFY(!QDir(QStringLiteral("/Desktop")).exists());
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
    // The second request arrives while the first one's HEAD answer is awaited.
    AppManagerModel model(m_paths);
    QSignalSpy finished(&model, &AppManagerModel::fileDownloadFinished);
    const QString slowHeadUrl = m_faults->url("/slowhead/first.deb");
    const QString pkgUrl = m_nginx->url("/pool/pkg.deb");
    Q_EMIT model.notifyThreadDownloadFile(slowHeadUrl, sha256Hex(faultServerBody()), faultServerBody().size());
    Q_EMIT model.notifyThreadDownloadFile(pkgUrl, sha256Hex(m_pkg), m_pkg.size());
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 20000);
    QMap<QString, bool> outcomes;
    for (const QVariantList &args : qAsConst(finished))
        outcomes.insert(args.at(0).toString(), args.at(1).toBool());
    QCOMPARE(outcomes, (QMap<QString, bool>{{slowHeadUrl, true}, {pkgUrl, true}}));
    QCOMPARE(readFile(m_paths.downloadDir + "/first.deb"), faultServerBody());
    QCOMPARE(readFile(m_paths.downloadDir + "/pkg.deb"), m_pkg);
}

void TestDownload::otherRequestsRunWhileProbing()
{
    // The probe waits for an answer that never comes; meanwhile the worker takes other
    // requests, which find the download object already there, waiting, not inside a call.
    SystemPaths paths = m_paths;
    paths.waitStepMs = 60000;
    AppManagerModel model(paths);
    QSignalSpy finished(&model, &AppManagerModel::fileDownloadFinished);
    QSignalSpy failed(&model, &AppManagerModel::fileDownloadFailed);
    QSignalSpy reloaded(&model, &AppManagerModel::loadAppInfosFinished);
    QTRY_COMPARE(reloaded.count(), 1); // the worker's own start-up reload
    const QString url = m_faults->url("/silent/probe.deb");
    const int before = m_faults->requests().size();
    Q_EMIT model.notifyThreadDownloadFile(url, QString(), 1024);
    QTRY_COMPARE(m_faults->requests().mid(before), QStringList{"HEAD /silent/probe.deb -"});

    auto waitingTransfers = [&model] {
        // Atomic: ThreadSanitizer cannot see the hand-over inside Qt's blocking call.
        std::atomic<int> waiting{-1};
        QMetaObject::invokeMethod(
            model.job(),
            [&] {
                const QList<FileDownload *> transfers = model.job()->findChildren<FileDownload *>();
                waiting = int(std::count_if(transfers.begin(), transfers.end(),
                                            [](const FileDownload *t) { return !t->isFinished(); }));
            },
            Qt::BlockingQueuedConnection);
        return waiting.load();
    };
    QCOMPARE(waitingTransfers(), 1);
    Q_EMIT model.notifyThreadreloadAppInfos();
    QTRY_COMPARE(reloaded.count(), 2);
    QCOMPARE(waitingTransfers(), 1);
    QCOMPARE(finished.count(), 0);

    // Cancelled while it probes: it ends at once, as a failure, and leaves nothing.
    Q_EMIT model.notifyThreadCancelDownload(url);
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(finished.first(), (QVariantList{url, false}));
    QCOMPARE(failed.count(), 1);
    QCOMPARE(waitingTransfers(), 0);
    QCOMPARE(downloadDirEntries(), QStringList());
    QCOMPARE(m_faults->requests().mid(before), QStringList{"HEAD /silent/probe.deb -"}); // no GET
}

void TestDownload::cancelDuringTransfer()
{
    AppManagerJob job(m_paths);
    const QString url = m_faults->url("/trickle/tool.deb"); // a byte every 0.1 s
    QSignalSpy finished(&job, &AppManagerJob::fileDownloadFinished);
    QSignalSpy failed(&job, &AppManagerJob::fileDownloadFailed);
    qlonglong bytesAtCancel = 0;
    connect(&job, &AppManagerJob::fileDownloadProgressChanged, this, [&](const QString &, qlonglong bytesRead) {
        if (bytesRead <= 0 || bytesAtCancel > 0)
            return;
        bytesAtCancel = bytesRead;
        job.cancelDownload(QStringLiteral("http://127.0.0.1:1/other.deb")); // another URL: no effect
        job.cancelDownload(url);
    });
    job.downloadFile(url, sha256Hex(faultServerBody()), faultServerBody().size());
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
    QCOMPARE(finished.first(), (QVariantList{url, false}));
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.first().at(1).toString(), QStringLiteral("Cancelled"));
    QVERIFY(bytesAtCancel > 0 && bytesAtCancel < faultServerBody().size()); // in the middle of the body
    QTRY_VERIFY(job.findChildren<FileDownload *>().isEmpty());
    QCOMPARE(downloadDirEntries(), QStringList()); // the temporary file went too
}

void TestDownload::faults_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<qint64>("size"); // the record's size, 0: unknown
    QTest::addColumn<bool>("succeeded");
    QTest::addColumn<QStringList>("requests");
    // The wait step: short where the row is about a server that stops or trickles, long
    // enough elsewhere that a slow moment of the machine does not make the probe try again.
    QTest::addColumn<int>("waitMs");
    QTest::newRow("no Content-Length: the GET asks for everything")
        << "/nolength/tool.deb" << qint64(0) << true
        << QStringList{"HEAD /nolength/tool.deb -", "GET /nolength/tool.deb -"} << 5000;
    QTest::newRow("the record's size exactly")
        << "/pool/tool.deb" << qint64(1024) << true
        << QStringList{"HEAD /pool/tool.deb -", "GET /pool/tool.deb bytes=0-1024"} << 5000;
    QTest::newRow("never answers: the time limit ends the probe and the transfer")
        << "/silent/tool.deb" << qint64(0) << false << QStringList{"HEAD /silent/tool.deb -", "GET /silent/tool.deb -"}
        << 400;
    QTest::newRow("connection cut in the middle of the body")
        << "/cut/tool.deb" << qint64(0) << false
        << QStringList{"HEAD /cut/tool.deb -", "GET /cut/tool.deb bytes=0-1000"} << 5000;
    QTest::newRow("endless body, bounded by the record's size")
        << "/endless/tool.deb" << qint64(4096) << false
        << QStringList{"HEAD /endless/tool.deb -", "GET /endless/tool.deb -"} << 5000;
    QTest::newRow("body longer than the record's size")
        << "/long/tool.deb" << qint64(1024) << false
        << QStringList{"HEAD /long/tool.deb -", "GET /long/tool.deb bytes=0-2048"} << 5000;
    QTest::newRow("body shorter than the record's size")
        << "/pool/tool.deb" << qint64(2048) << false
        << QStringList{"HEAD /pool/tool.deb -", "GET /pool/tool.deb bytes=0-1024"} << 5000;
    QTest::newRow("a byte now and then: slower than the floor")
        << "/trickle/tool.deb" << qint64(1024) << false
        << QStringList{"HEAD /trickle/tool.deb -", "GET /trickle/tool.deb bytes=0-1024"} << 400;
}

void TestDownload::faults()
{
    QFETCH(QString, path);
    QFETCH(qint64, size);
    QFETCH(bool, succeeded);
    QFETCH(QStringList, requests);
    QFETCH(int, waitMs);
    const int before = m_faults->requests().size();
    QElapsedTimer clock;
    clock.start();
    const Outcome outcome = download(m_faults->url(path), QString(), waitMs, size);
    QVERIFY(outcome.finished);
    QVERIFY2(clock.elapsed() < 3 * waitMs + 10000, "the time limit did not end the waits");
    QCOMPARE(outcome.succeeded, succeeded);
    // Which requests, not how often each went out: a request sent once more (Qt's resend on a
    // connection the server closed, the probe's next try on a slow machine) is no fault.
    QStringList read;
    for (const QString &request : m_faults->requests().mid(before)) {
        if (read.isEmpty() || read.last() != request)
            read << request;
    }
    QCOMPARE(read, requests);
    if (succeeded)
        QCOMPARE(readFile(m_paths.downloadDir + "/tool.deb"), faultServerBody());
    else
        QCOMPARE(downloadDirEntries(), QStringList());
}

void TestDownload::hostileRedirects_data()
{
    const QString secret = m_dir.path() + "/secret";
    const QString fifo = m_dir.path() + "/fifo";
    QTest::addColumn<QString>("path");    // on the fault server, or a whole URL
    QTest::addColumn<QString>("watched"); // a local file nothing may open, or empty
    QTest::addColumn<bool>("succeeded");
    QTest::addColumn<QStringList>("requests");
    QTest::newRow("redirect to file://") << "/redirect/a.deb?to=file://" + secret << secret << false
                                         << QStringList{"HEAD /redirect/a.deb?to=file://" + secret + " -"};
    QTest::newRow("redirect to a FIFO") << "/redirect/a.deb?to=file://" + fifo << fifo << false
                                        << QStringList{"HEAD /redirect/a.deb?to=file://" + fifo + " -"};
    QTest::newRow("redirect to ftp://") << "/redirect/a.deb?to=ftp://127.0.0.1/a.deb" << QString() << false
                                        << QStringList{"HEAD /redirect/a.deb?to=ftp://127.0.0.1/a.deb -"};
    QTest::newRow("redirect to data:") << "/redirect/a.deb?to=data:,secret" << QString() << false
                                       << QStringList{"HEAD /redirect/a.deb?to=data:,secret -"};
    QTest::newRow("only the GET redirected to file://")
        << "/getredirect/a.deb?to=file://" + secret << secret << false
        << QStringList{"HEAD /getredirect/a.deb?to=file://" + secret + " -",
                       "GET /getredirect/a.deb?to=file://" + secret + " bytes=0-1024"};
    QTest::newRow("a file:// address itself") << "file://" + secret << secret << false << QStringList();
    QStringList loop;
    for (int i = 0; i <= DownloadRules::maxRedirects; ++i)
        loop << "HEAD /loop/a.deb -";
    QTest::newRow("redirect loop") << "/loop/a.deb" << QString() << false << loop;
    QTest::newRow("five redirects are followed")
        << "/chain/5/a.deb" << QString() << true
        << QStringList{"HEAD /chain/5/a.deb -",          "HEAD /chain/4/a.deb -", "HEAD /chain/3/a.deb -",
                       "HEAD /chain/2/a.deb -",          "HEAD /chain/1/a.deb -", "HEAD /chain/0/a.deb -",
                       "GET /chain/0/a.deb bytes=0-1024"};
    QTest::newRow("a sixth is not") << "/chain/6/a.deb" << QString() << false
                                    << QStringList{"HEAD /chain/6/a.deb -", "HEAD /chain/5/a.deb -",
                                                   "HEAD /chain/4/a.deb -", "HEAD /chain/3/a.deb -",
                                                   "HEAD /chain/2/a.deb -", "HEAD /chain/1/a.deb -"};
}

void TestDownload::hostileRedirects()
{
    QFETCH(QString, path);
    QFETCH(QString, watched);
    QFETCH(bool, succeeded);
    QFETCH(QStringList, requests);
    const QString secret = m_dir.path() + "/secret";
    if (!QFile::exists(secret))
        QVERIFY(TestFiles::write(secret, "the user's private key"));
    const QString fifo = m_dir.path() + "/fifo";
    if (!QFile::exists(fifo))
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    const OpenWatch watch(watched.isEmpty() ? secret : watched);
    QVERIFY(watch.isValid());
    const int before = m_faults->requests().size();
    const QString url = path.startsWith('/') ? m_faults->url(path) : path;
    const Outcome outcome = download(url, QString(), 5000, 1024);
    QVERIFY(outcome.finished);
    QCOMPARE(outcome.succeeded, succeeded);
    // A list, so that a failure prints the requests the server read.
    QCOMPARE(QStringList(m_faults->requests().mid(before)), requests);
    QCOMPARE(downloadDirEntries(), succeeded ? QStringList{"a.deb"} : QStringList());
    QVERIFY2(!watch.opened(), "a local file was opened");
    if (watched == secret) {
        // The watch does see an open: the check above could have failed.
        QFile probe(secret);
        QVERIFY(probe.open(QIODevice::ReadOnly));
        QVERIFY(watch.opened());
    }
}

void TestDownload::httpsNeverToHttp()
{
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (openssl.isEmpty() || !QSslSocket::supportsSsl())
        QSKIP("no TLS here");
    const QString cert = m_dir.path() + "/redirect-cert.pem";
    const QString key = m_dir.path() + "/redirect-key.pem";
    QProcess req;
    req.start(openssl, {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1",
                        "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", key, "-out", cert});
    QVERIFY(req.waitForFinished(60000));
    QCOMPARE(req.exitCode(), 0);
    ScriptedServer tls(m_dir.path() + "/redirect-tls.log");
    QVERIFY2(tls.start(cert, key), qPrintable(tls.errorText()));
    const QSslConfiguration original = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = original;
    trusting.addCaCertificates(QSslCertificate::fromPath(cert));
    QSslConfiguration::setDefaultConfiguration(trusting);

    const QString plain = m_faults->url("/pool/a.deb");
    const QString secure = tls.url("/pool/a.deb");
    const int plainBefore = m_faults->requests().size();
    const Outcome down = download(tls.url("/redirect/a.deb?to=" + plain), QString(), 5000, 1024);
    const Outcome downInGet = download(tls.url("/getredirect/a.deb?to=" + plain), QString(), 5000, 1024);
    const Outcome secureHop = download(tls.url("/redirect/a.deb?to=" + secure), QString(), 5000, 1024);
    const Outcome up = download(m_faults->url("/redirect/b.deb?to=" + tls.url("/pool/b.deb")), QString(), 5000, 1024);
    QSslConfiguration::setDefaultConfiguration(original);

    QVERIFY(down.finished);
    QVERIFY(!down.succeeded);
    QVERIFY(downInGet.finished);
    QVERIFY(!downInGet.succeeded);
    QVERIFY(secureHop.succeeded); // https to https is followed
    QVERIFY(up.succeeded);        // and so is http to https
    // The plain server saw only the one request that starts the http-to-https case.
    QCOMPARE(m_faults->requests().mid(plainBefore),
             QStringList{"HEAD /redirect/b.deb?to=" + tls.url("/pool/b.deb") + " -"});
    QCOMPARE(downloadDirEntries(), (QStringList{"a.deb", "b.deb"}));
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

void TestDownload::redirectRule_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QByteArray>("location");
    QTest::addColumn<int>("hops");
    QTest::addColumn<QString>("target"); // empty: refused
    QTest::newRow("relative path") << "http://h/pool/a.deb" << QByteArray("../b/c.deb") << 0 << "http://h/b/c.deb";
    QTest::newRow("absolute path") << "http://h/a/b" << QByteArray("/x.deb") << 0 << "http://h/x.deb";
    QTest::newRow("other host") << "http://h/a" << QByteArray("http://mirror:8080/x.deb") << 4
                                << "http://mirror:8080/x.deb";
    QTest::newRow("scheme-relative keeps https") << "https://h/a" << QByteArray("//m/x.deb") << 0 << "https://m/x.deb";
    QTest::newRow("http to https") << "http://h/a" << QByteArray("https://h/a") << 0 << "https://h/a";
    QTest::newRow("https to http") << "https://h/a" << QByteArray("http://h/a") << 0 << "";
    QTest::newRow("HTTPS to Http, any case") << "HTTPS://h/a" << QByteArray("Http://h/a") << 0 << "";
    QTest::newRow("file") << "http://h/a" << QByteArray("file:///etc/shadow") << 0 << "";
    QTest::newRow("ftp") << "http://h/a" << QByteArray("ftp://h/a.deb") << 0 << "";
    QTest::newRow("data") << "http://h/a" << QByteArray("data:,x") << 0 << "";
    QTest::newRow("no host") << "http://h/a" << QByteArray("http:///a") << 0 << "";
    QTest::newRow("empty") << "http://h/a" << QByteArray("  ") << 0 << "";
    QTest::newRow("sixth redirect") << "http://h/a" << QByteArray("/b") << DownloadRules::maxRedirects << "";
}

void TestDownload::redirectRule()
{
    QFETCH(QString, from);
    QFETCH(QByteArray, location);
    QFETCH(int, hops);
    QFETCH(QString, target);
    const DownloadRules::Hop hop = DownloadRules::redirect(QUrl(from), location, hops);
    QCOMPARE(hop.target.toString(), target);
    QCOMPARE(hop.refusal.isEmpty(), !target.isEmpty());
}

void TestDownload::contentLength_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<qint64>("length");
    QTest::newRow("number") << QByteArray("1024") << qint64(1024);
    QTest::newRow("spaces") << QByteArray(" 7 ") << qint64(7);
    QTest::newRow("zero") << QByteArray("0") << qint64(0);
    QTest::newRow("missing") << QByteArray() << qint64(-1);
    QTest::newRow("negative") << QByteArray("-5") << qint64(-1);
    QTest::newRow("two values") << QByteArray("5, 5") << qint64(-1);
    QTest::newRow("exponent") << QByteArray("1e9") << qint64(-1);
    QTest::newRow("beyond 64 bits") << QByteArray("99999999999999999999999") << qint64(-1);
}

void TestDownload::contentLength()
{
    QFETCH(QByteArray, value);
    QFETCH(qint64, length);
    QCOMPARE(DownloadRules::contentLength(value), length);
    // The record's size bounds the body first; the announced length only without one.
    QCOMPARE(DownloadRules::bodyLimit(100, length), qint64(100));
    QCOMPARE(DownloadRules::bodyLimit(0, length), length);
}

QTEST_MAIN(TestDownload)
#include "tst_download.moc"
