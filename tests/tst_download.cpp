// SPDX-License-Identifier: GPL-3.0-or-later
// The job's HTTP download against real servers on 127.0.0.1: nginx for the normal paths,
// a scripted server for the faults and the hostile answers, and TLS with a certificate
// nobody trusts; the rules for addresses and lengths and the digest on their own.
#include "download/aptproxyfactory.h"
#include "download/downloadrules.h"
#include "download/filedownload.h"
#include "download/streamdigest.h"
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
    // The byte values 0 to 255, four times over. The tables below count on these 1024 bytes:
    // record sizes of 1024 and ranges such as bytes=0-1024 come from them, so the size can't
    // change here alone.
    QByteArray body;
    for (int i = 0; i < 1024; ++i)
        body.append(char(i % 256));
    return body;
}

// The same size and seed give the same bytes on each run. The files served by nginx use different
// seeds, so a transfer that wrote into the wrong file shows up in the comparison of contents.
QByteArray patternBytes(int size, quint32 seed)
{
    QByteArray data(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i) {
        // The unsigned product wraps at 32 bits by definition, so there is no overflow to guard
        // against. The byte is taken from the top because the low bits of such a generator repeat
        // after short periods. Seed 1 becomes 1015568748, and its first byte is 60.
        seed = seed * 1664525u + 1013904223u;
        data[i] = char(seed >> 24);
    }
    return data;
}

// A file that can't be opened gives the text <missing> instead of an empty array, so a comparison
// tells an absent file from an empty one and prints which it was.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QString sha256Hex(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

// A repository record of the file at url.
AM::PkgInfo recordOf(const QString &url, const QString &sha256 = QString(), qint64 size = 0,
                     PackageDigest::Kind kind = PackageDigest::Kind::Sha256)
{
    // The defaults make a record that knows neither digest nor size. The job then asks whether to
    // keep the file, and the body is bounded by something other than the record.
    AM::PkgInfo record;
    record.downloadUrl = url;
    record.pkgSize = size;
    record.digest = PackageDigest(kind, sha256);
    return record;
}

// Tells whether anything opened a file since the watch began (inotify sees every open).
class OpenWatch
{
public:
    // Non-blocking, so that opened() returns at once when nothing has happened instead of waiting
    // for an event.
    explicit OpenWatch(const QString &path)
        : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        // Adding a watch looks the path up without opening the file. It therefore causes no event
        // of its own and does not hang on a FIFO that has no writer.
        if (m_fd >= 0)
            inotify_add_watch(m_fd, QFile::encodeName(path).constData(), IN_OPEN | IN_ACCESS);
    }
    ~OpenWatch()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool isValid() const { return m_fd >= 0; }
    // Reading takes the events out of the queue, so a second call reports what happened since the
    // first. With an empty queue read() returns -1, which counts as not opened.
    bool opened() const
    {
        // Must hold at least one whole event, or read() fails and an open would look like none. A
        // watch on a single file yields events without a name, 16 bytes each, so many fit.
        char events[4096];
        return ::read(m_fd, events, sizeof events) > 0;
    }

private:
    // Owned by this object. Closing it also drops the watch.
    int m_fd;
};

// Everything one download reported.
struct Outcome
{
    // Stricter than its name: download() sets it when there was exactly one finish signal, for the
    // requested URL, and the reason agrees with the result. A timeout leaves it false, so tests
    // check it before anything else.
    bool finished = false;
    bool succeeded = false;
    bool digestMismatched = false;
    bool unverified = false; // asked whether to keep a file without a digest
    // The download folder as it was inside the signal that asks the question, before the answer
    // was given.
    QStringList entriesWhileAsked;
    QString reason;
    QStringList progressUrls;
    // Starts at a value that is no byte count, so a run without progress can't be taken for one
    // that reported 0 bytes.
    qlonglong lastBytesRead = -2;
};

} // namespace

// QtTest runs the private slots in the order declared. A slot ending in _data fills the table for
// the slot of the same name, which then runs once per row, with init() before each row. The
// servers start once and are shared, so tests compare the log entries added since a count they
// took themselves.
class TestDownload : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void savedName_data();
    void savedName();

    void nginxPaths_data();
    void nginxPaths();
    void existingFile_data();
    void existingFile();
    void digest_data();
    void digest();
    void unverified_data();
    void unverified();
    void digestVectors_data();
    void digestVectors();
    void fileMode_data();
    void fileMode();
    void unopenableOutputSendsNothing();
    void fullDisk();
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
    void aptProxy_data();
    void aptProxy();
    void aptProxySetting_data();
    void aptProxySetting();

    void redirectRule_data();
    void redirectRule();
    void contentLength_data();
    void contentLength();

private:
    // Short form for tests that use the common paths. waitStepMs is the job's wait step, long by
    // default so that a slow machine does not cause extra probes, and an expectedSize of 0 means
    // that the record names no size.
    Outcome download(const QString &url, const QString &sha256 = QString(), int waitStepMs = 5000,
                     qint64 expectedSize = 0);
    // A file without a digest is kept when keepUnverified says so.
    Outcome download(const SystemPaths &paths, const AM::PkgInfo &record, bool keepUnverified = true);
    QStringList newRequests(int before, int expected) const;
    QStringList downloadDirEntries() const;

    // Declared first so that it is destroyed last: the server objects, whose files and logs lie in
    // this folder, go before the folder is removed.
    QTemporaryDir m_dir;
    SystemPaths m_paths;
    QScopedPointer<LocalNginx> m_nginx;
    QScopedPointer<ScriptedServer> m_faults;
    // The expected contents of what nginx serves: m_pkg under two paths, m_slow behind a rate
    // limit, and m_index as the small marker file.
    QByteArray m_pkg;
    QByteArray m_slow;
    QByteArray m_index;
};

void TestDownload::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // init() deletes downloadDir with everything in it, so these paths must stay under the
    // temporary folder and not reach a real home.
    m_paths = SystemPaths::underRoot(m_dir.path() + QStringLiteral("/root"));
    // 307200 bytes, which is well above the 64 KiB disk of fullDisk(). The sizes differ between
    // the two files so that mixed-up progress totals would show as well.
    m_pkg = patternBytes(300 * 1024, 1);
    m_slow = patternBytes(512 * 1024, 2);
    m_index = QByteArrayLiteral("<html>index</html>\n");

    // A skip in initTestCase() skips the whole test program, so the slots below can use m_nginx
    // without checking it. The same goes for m_faults further down.
    if (LocalNginx::program().isEmpty())
        QSKIP("nginx is not installed (scripts/setup.sh installs nginx-light)");
    m_nginx.reset(new LocalNginx(m_dir.path() + QStringLiteral("/nginx")));
    const QString www = m_nginx->rootPath();
    QVERIFY(TestFiles::write(www + QStringLiteral("/pool/pkg.deb"), m_pkg));
    // The same content under a path with another last part: the target of the redirect that must
    // not rename the file.
    QVERIFY(TestFiles::write(www + QStringLiteral("/blob/abc123"), m_pkg));
    QVERIFY(TestFiles::write(www + QStringLiteral("/dir/index.html"), m_index));
    QVERIFY(TestFiles::write(www + QStringLiteral("/slow/big.deb"), m_slow));
    // The "=" locations match one exact path each. From /hop1 three redirects lead to the package,
    // from /hop2 two. /get is rewritten inside nginx, so the client sees a plain 200 and no
    // redirect. At 256 KiB a second the 512 KiB file under /slow/ takes about two seconds.
    const QString locations = QStringLiteral(R"(
        location = /moved/pkg.deb { return 301 /pool/pkg.deb; }
        location = /hop1 { return 301 /hop2; }
        location = /hop2 { return 301 /hop3; }
        location = /hop3 { return 301 /pool/pkg.deb; }
        location = /dl/tool.deb { return 302 /blob/abc123; }
        location = /pool/other_1.0.deb { return 302 /pool/pkg.deb; }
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
    // Each row starts without a download folder, so a row that succeeds also shows that the folder
    // gets created. Nothing a former row saved can satisfy a later check.
    QDir(m_paths.downloadDir).removeRecursively();
}

// Works on a copy of the paths, so a changed wait step does not leak into later tests. A record
// without a digest is kept here, through the default of the other overload.
Outcome TestDownload::download(const QString &url, const QString &sha256, int waitStepMs, qint64 expectedSize)
{
    SystemPaths paths = m_paths;
    paths.waitStepMs = waitStepMs;
    return download(paths, recordOf(url, sha256, expectedSize));
}

// Runs one download to its end in this thread and gathers what the job reported. It checks nothing
// with QVERIFY, since that would return from here and not from the test; problems are passed on
// through Outcome::finished.
Outcome TestDownload::download(const SystemPaths &paths, const AM::PkgInfo &record, bool keepUnverified)
{
    AppManagerJob job(paths);
    const QString url = record.downloadUrl;
    Outcome outcome;
    // The answer is given inside the signal, so the listing has to be taken first: deciding lets
    // the file take its name or be removed. A question about some other URL leaves unverified
    // false.
    connect(&job, &AppManagerJob::fileDownloadUnverified, this, [&](const QString &u) {
        outcome.unverified = u == url;
        outcome.entriesWhileAsked = downloadDirEntries();
        job.decideUnverifiedDownload(u, keepUnverified);
    });
    connect(&job, &AppManagerJob::fileDownloadProgressChanged, this,
            [&outcome](const QString &u, qlonglong bytesRead, qlonglong) {
                outcome.progressUrls << u;
                outcome.lastBytesRead = bytesRead;
            });
    connect(&job, &AppManagerJob::fileDigestMismatched, this, [&outcome] { outcome.digestMismatched = true; });
    connect(&job, &AppManagerJob::fileDownloadFailed, this,
            [&outcome](const QString &, const QString &reason) { outcome.reason = reason; });
    // Set up before the download is asked for, because a refused record may be reported while
    // downloadFile() is still running.
    QSignalSpy finished(&job, &AppManagerJob::fileDownloadFinished);
    job.downloadFile(record);
    // qWaitFor runs the event loop, which the transfer needs to get on. After 20 seconds the
    // outcome goes back with finished still false, and the caller's first check fails.
    if (!QTest::qWaitFor([&finished] { return finished.count() > 0; }, 20000))
        return outcome;
    // Once the transfer object is gone nothing is left that could report a second time.
    if (!QTest::qWaitFor([&job] { return job.findChildren<FileDownload *>().isEmpty(); }, 5000))
        return outcome;
    // Two finish signals, or one that names a redirect target instead of the requested URL, count
    // as not finished.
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
    // The result of the wait is ignored on purpose: on a timeout the lines so far are returned,
    // and the caller's comparison prints them. Lines beyond the expected number are returned too,
    // so a test can notice a request too many.
    return m_nginx->accessLog().mid(before);
}

QStringList TestDownload::downloadDirEntries() const
{
    // Hidden entries are listed as well, so a temporary file left behind under a dotted name is
    // found. The list comes sorted by name, and a missing folder gives an empty one.
    return QDir(m_paths.downloadDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// The name is taken from the address as written, query included. Rows with an empty expectation
// are names that could hide a file, leave the folder or not exist as a file at all.
void TestDownload::savedName_data()
{
    QTest::addColumn<QString>("recordUrl");
    QTest::addColumn<QString>("expected"); // empty: refused
    QTest::newRow("the Filename's last part") << "http://h/debian/pool/main/a/a_1.0_amd64.deb"
                                              << "a_1.0_amd64.deb";
    QTest::newRow("a query is part of the name") << "http://h/get?file=a.deb"
                                                 << "get?file=a.deb";
    // The last slash is the one in the query, so the last part is .bashrc, a hidden name, and not
    // a.deb.
    QTest::newRow("a query with a path in it") << "http://h/a.deb?x=/.bashrc"
                                               << "";
    QTest::newRow("hidden") << "http://h/pool/.profile"
                            << "";
    QTest::newRow("dot-dot") << "http://h/a/.."
                             << "";
    QTest::newRow("dot") << "http://h/a/."
                         << "";
    QTest::newRow("trailing slash") << "http://h/dir/"
                                    << "";
    QTest::newRow("a control character") << "http://h/a\n.deb"
                                         << "";
    // One more than the 255 bytes that common Linux file systems allow for a name.
    QTest::newRow("longer than a file name may be") << "http://h/" + QString(256, 'a') << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestDownload::savedName()
{
    QFETCH(QString, recordUrl);
    QFETCH(QString, expected);
    // The two rules work together: savedName() cuts the name out, nameRefusal() says why it can't
    // be used, and an empty refusal means that it can. Refused names are compared as empty,
    // whatever the reason text.
    const QString name = DownloadRules::savedName(recordUrl);
    const QString refusal = DownloadRules::nameRefusal(name);
    QCOMPARE(refusal.isEmpty() ? name : QString(), expected);
}

// A request is written as method, path, status and Range header, with "-" where no range was sent.
// The order of the list is the order in nginx's log.
void TestDownload::nginxPaths_data()
{
    // The end of the range is the length itself, one past the last byte: bytes=0-307200 for a file
    // whose last byte is number 307199. A server cuts such an end down to the file, and the answer
    // is still a 206.
    const QString range = QStringLiteral("bytes=0-%1").arg(m_pkg.size());
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("fileName"); // empty: nothing is left in the folder
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("requests");
    QTest::newRow("HEAD gives the length, GET honours the range")
        << "/pool/pkg.deb"
        << "pkg.deb" << m_pkg << QStringList{"HEAD /pool/pkg.deb 200 -", "GET /pool/pkg.deb 206 " + range};
    // The redirects are followed by the HEAD requests, one by one. The GET then goes straight to
    // the address where they ended.
    QTest::newRow("301 redirect") << "/moved/pkg.deb"
                                  << "pkg.deb" << m_pkg
                                  << QStringList{"HEAD /moved/pkg.deb 301 -", "HEAD /pool/pkg.deb 200 -",
                                                 "GET /pool/pkg.deb 206 " + range};
    QTest::newRow("two redirects, then the file")
        << "/hop2"
        << "hop2" << m_pkg
        << QStringList{"HEAD /hop2 301 -", "HEAD /hop3 301 -", "HEAD /pool/pkg.deb 200 -",
                       "GET /pool/pkg.deb 206 " + range};
    QTest::newRow("three redirects, then the file")
        << "/hop1"
        << "hop1" << m_pkg
        << QStringList{"HEAD /hop1 301 -", "HEAD /hop2 301 -", "HEAD /hop3 301 -", "HEAD /pool/pkg.deb 200 -",
                       "GET /pool/pkg.deb 206 " + range};
    QTest::newRow("a redirect does not rename the file")
        << "/dl/tool.deb"
        << "tool.deb" << m_pkg
        << QStringList{"HEAD /dl/tool.deb 302 -", "HEAD /blob/abc123 200 -", "GET /blob/abc123 206 " + range};
    QTest::newRow("URL ending in slash: no name, nothing asked")
        << "/dir/" << QString() << QByteArray() << QStringList();
    QTest::newRow("a query naming a hidden file: nothing asked")
        << "/pool/pkg.deb?x=/.bashrc" << QString() << QByteArray() << QStringList();
    // nginx logs the address as requested and not the rewritten one, so both lines keep the query,
    // which is also part of the saved name.
    QTest::newRow("name from a query") << "/get?file=pkg.deb"
                                       << "get?file=pkg.deb" << m_pkg
                                       << QStringList{"HEAD /get?file=pkg.deb 200 -",
                                                      "GET /get?file=pkg.deb 206 " + range};
    // The probe asks three times before it gives up, and its failure does not end the download:
    // the GET still goes out, without a range because no length is known, and its 404 decides.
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

    // Taken before the download, because the log holds the requests of all earlier tests too.
    const int before = m_nginx->accessLog().size();
    const QString url = m_nginx->url(path);
    const Outcome outcome = download(url);
    QVERIFY(outcome.finished);
    // An empty fileName stands for two expectations at once: the download fails, and the folder
    // holds nothing of it.
    QCOMPARE(outcome.succeeded, !fileName.isEmpty());
    if (requests.isEmpty())
        QVERIFY(download(m_nginx->url("/dir/index.html")).succeeded); // a marker: nothing came before it
    QCOMPARE(newRequests(before, requests.size()).mid(0, requests.size()), requests);
    // Progress always names the URL as requested, never a redirect target.
    for (const QString &progressUrl : outcome.progressUrls)
        QCOMPARE(progressUrl, url);
    if (fileName.isEmpty()) {
        // The marker download saves index.html, so that name is in the folder for the rows that
        // expect no request. For the other failing rows the folder must be empty.
        QCOMPARE(downloadDirEntries(), requests.isEmpty() ? QStringList{"index.html"} : QStringList());
    } else {
        QCOMPARE(downloadDirEntries(), QStringList{fileName});
        QCOMPARE(readFile(m_paths.downloadDir + "/" + fileName), content);
        // The last report must cover the whole file, so that a progress bar ends full.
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
    // Saved under the record's name: another package's file of the same name stays.
    QTest::newRow("a redirect to another package's file") << "/pool/other_1.0.deb"
                                                          << "pkg.deb" << true << true;
}

void TestDownload::existingFile()
{
    QFETCH(QString, path);
    QFETCH(QString, fileName);
    QFETCH(bool, succeeded);
    QFETCH(bool, keepsOld);
    // 614400 bytes. If the new 307200 bytes were written over the old ones without replacing the
    // file, the second half would still be x.
    const QByteArray old(m_pkg.size() * 2, 'x'); // longer, so that a tail would show
    const QString filePath = m_paths.downloadDir + "/" + fileName;
    QVERIFY(TestFiles::write(filePath, old));

    const Outcome outcome = download(m_nginx->url(path));
    QVERIFY(outcome.finished);
    QCOMPARE(outcome.succeeded, succeeded);
    QCOMPARE(readFile(filePath), keepsOld ? old : m_pkg);
    QStringList entries{fileName};
    // The last part of the path is the same as that of the full URL. In the redirect row it is
    // other_1.0.deb while fileName is pkg.deb, so both must exist: the download under its own
    // name, and the old file untouched.
    const QString saved = DownloadRules::savedName(path);
    if (succeeded && saved != fileName) {
        entries << saved;
        QCOMPARE(readFile(m_paths.downloadDir + "/" + saved), m_pkg);
    }
    // The folder listing comes sorted, so the expectation has to be as well: other_1.0.deb before
    // pkg.deb, although it was added second.
    entries.sort();
    QCOMPARE(downloadDirEntries(), entries);
}

// The kind passes through the table as an int and is cast back in digest(). In the failing rows
// the file itself arrives in full and only the digest is at odds with it.
void TestDownload::digest_data()
{
    using Kind = PackageDigest::Kind;
    const auto hex = [this](QCryptographicHash::Algorithm algorithm) {
        return QString::fromLatin1(QCryptographicHash::hash(m_pkg, algorithm).toHex());
    };
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("succeeded");
    QTest::newRow("SHA256 matches") << int(Kind::Sha256) << sha256Hex(m_pkg) << true;
    QTest::newRow("SHA256 in upper case") << int(Kind::Sha256) << sha256Hex(m_pkg).toUpper() << true;
    QTest::newRow("SHA256 of another body") << int(Kind::Sha256) << sha256Hex("another body") << false;
    QTest::newRow("no SHA256, SHA1 matches") << int(Kind::Sha1) << hex(QCryptographicHash::Sha1) << true;
    // An MD5 value has 32 hex digits, and the eight zeros bring it to the 40 of a SHA1. The row
    // thus fails on the value and not already on its length.
    QTest::newRow("SHA1 of another body") << int(Kind::Sha1) << hex(QCryptographicHash::Md5) + "00000000" << false;
    QTest::newRow("only MD5sum, which matches") << int(Kind::Md5) << hex(QCryptographicHash::Md5) << true;
    // The right digest given as another kind: the check is the kind the record names.
    QTest::newRow("an MD5 value named SHA1") << int(Kind::Sha1) << hex(QCryptographicHash::Md5) << false;
}

void TestDownload::digest()
{
    QFETCH(int, kind);
    QFETCH(QString, value);
    QFETCH(bool, succeeded);
    // The record's size is the right one, so the digest alone decides between success and failure.
    const Outcome outcome =
        download(m_paths, recordOf(m_nginx->url("/pool/pkg.deb"), value, m_pkg.size(), PackageDigest::Kind(kind)));
    QVERIFY(outcome.finished);
    // With a digest in the record there is nothing to ask: the file is kept or refused by the
    // comparison alone.
    QVERIFY(!outcome.unverified);
    QCOMPARE(outcome.succeeded, succeeded);
    // A mismatch has a signal of its own besides the failure, so that it can be told from a
    // network error. The wrong file must not stay in the folder either.
    QCOMPARE(outcome.digestMismatched, !succeeded);
    if (!succeeded)
        QCOMPARE(outcome.reason,
                 "The file does not match its " + PackageDigest::fieldName(PackageDigest::Kind(kind)) + " digest");
    QCOMPARE(downloadDirEntries(), succeeded ? QStringList{"pkg.deb"} : QStringList());
}

void TestDownload::unverified_data()
{
    QTest::addColumn<bool>("keep");
    QTest::addColumn<bool>("existing"); // an older file of that name is there
    QTest::newRow("kept") << true << false;
    QTest::newRow("kept, replacing an older file") << true << true;
    QTest::newRow("removed") << false << false;
    QTest::newRow("removed, the older file stays") << false << true;
}

// Goes through the four combinations of the user's answer and an older file of the same name. The
// older file may give way only to a file that was kept.
void TestDownload::unverified()
{
    QFETCH(bool, keep);
    QFETCH(bool, existing);
    const QByteArray old("an older file");
    const QString filePath = m_paths.downloadDir + "/pkg.deb";
    if (existing)
        QVERIFY(TestFiles::write(filePath, old));
    const Outcome outcome = download(m_paths, recordOf(m_nginx->url("/pool/pkg.deb"), QString(), m_pkg.size()), keep);
    QVERIFY(outcome.finished);
    QVERIFY(outcome.unverified);
    // While the question is open the file has not taken its name.
    QCOMPARE(outcome.entriesWhileAsked.contains("pkg.deb"), existing);
    QCOMPARE(outcome.succeeded, keep);
    // A missing digest is not reported as a wrong one, whatever the answer was.
    QCOMPARE(outcome.digestMismatched, false);
    if (!keep)
        QCOMPARE(outcome.reason, QStringLiteral("Removed: the file could not be verified"));
    if (keep)
        QCOMPARE(readFile(filePath), m_pkg);
    else if (existing)
        QCOMPARE(readFile(filePath), old);
    // Reads as (keep || existing) ? pkg.deb : nothing. In each row this also rules out a leftover
    // temporary file beside the expected one.
    QCOMPARE(downloadDirEntries(), keep || existing ? QStringList{"pkg.deb"} : QStringList());
}

void TestDownload::digestVectors_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("known"); // empty: only sha256sum's answer
    QTest::newRow("empty") << QByteArray() << "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
    QTest::newRow("abc") << QByteArray("abc") << "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    // 5242957 bytes: 77 past a multiple of SHA-256's 64-byte block, so the last block is a partial
    // one of 13 bytes. The empty row covers the case where no data is ever added.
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
    // sha256sum prints 64 hex digits followed by the file's name, which is cut off here.
    const QByteArray reference = process.readAllStandardOutput().left(64);
    // Checks the reference against the published value first, so that a broken tool is not taken
    // for a broken StreamDigest.
    if (!known.isEmpty())
        QCOMPARE(QString::fromLatin1(reference), known);

    // Fed in uneven pieces as the network hands them over: 1, 2, 3... bytes and then larger ones.
    StreamDigest digest;
    qint64 offset = 0;
    // The piece sizes run from 1 to 64 and go on with 193, 580, 1741 and so on. They hit block
    // borders at many offsets, which is where a digest that buffers its input wrongly would go
    // astray. Empty data skips the loop.
    for (qint64 piece = 1; offset < data.size(); piece = piece < 64 ? piece + 1 : piece * 3 + 1) {
        // Cuts the last piece to what is left. For "abc" the pieces are 1 and 2 bytes.
        const qint64 length = qMin(piece, data.size() - offset);
        digest.addData(data.constData() + offset, length);
        offset += length;
    }
    QCOMPARE(digest.hexResult(), reference);
    QCOMPARE(StreamDigest::hexOf(data), reference);
}

// The expected mode is 0666 without the bits of the mask, as for a file that any program creates:
// 0666 without 027 is 0640. A private mode left over from a temporary file would fail these rows.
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
    // The mask belongs to the whole process. It is put back right after the download and before
    // the checks, since a failing QVERIFY returns at once and would leave it changed for later
    // tests.
    const mode_t previous = ::umask(mode_t(mask));
    const Outcome outcome = download(m_nginx->url("/pool/pkg.deb"));
    ::umask(previous);
    QVERIFY(outcome.finished);
    QVERIFY(outcome.succeeded);
    struct stat info;
    QCOMPARE(::stat(QFile::encodeName(m_paths.downloadDir + "/pkg.deb").constData(), &info), 0);
    // 07777 takes in the set-id and sticky bits too, so a stray one would be noticed.
    QCOMPARE(int(info.st_mode & 07777), mode);
}

void TestDownload::unopenableOutputSendsNothing()
{
    // A folder in the way of the file: cannot be opened even by root.
    QVERIFY(QDir().mkpath(m_paths.downloadDir + "/pkg.deb"));
    const int before = m_nginx->accessLog().size();
    // The pattern is also a demand: QtTest fails the test if no such message arrives. It pins the
    // failure to the opening of the file and not to the network.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("onFinished.*pkg.deb.*open failed"));
    const Outcome outcome = download(m_nginx->url("/pool/pkg.deb"));
    QVERIFY(outcome.finished);
    QVERIFY(!outcome.succeeded);
    QCOMPARE(outcome.progressUrls, QStringList());
    // The transfer is gone, so a GET could only have been sent before the marker request.
    QVERIFY(download(m_nginx->url("/dir/index.html")).succeeded);
    // The HEAD still goes out, because the output is opened after the probe. The list is compared
    // whole, so a GET for pkg.deb would make it longer and fail. The marker file has 19 bytes,
    // hence bytes=0-19.
    QCOMPARE(newRequests(before, 3),
             (QStringList{"HEAD /pool/pkg.deb 200 -", "HEAD /dir/index.html 200 -",
                          QStringLiteral("GET /dir/index.html 206 bytes=0-%1").arg(m_index.size())}));
}

void TestDownload::fullDisk()
{
    // Run again in a mount namespace of its own, the download folder a 64 KiB tmpfs there.
    const QString folder = QString::fromLocal8Bit(qgetenv("AM_FULL_DISK_FOLDER"));
    // Without the variable this is the outer run, which starts the program again and judges it by
    // its exit code. With it, this is the inner run, and the folder is the small disk.
    if (folder.isEmpty()) {
        const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
        if (unshare.isEmpty())
            QSKIP("unshare (util-linux) is not installed");
        const QString small = m_dir.path() + "/small";
        QVERIFY(QDir().mkpath(small));
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("AM_FULL_DISK_FOLDER", small);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        // The user namespace gives the right to mount without being root, and the mount is seen by
        // the child alone and vanishes with it. After the script text sh takes its arguments from
        // $0 on, so $0 is this program and $1 the folder. The argument fullDisk makes the child
        // run just this slot, with servers of its own.
        child.start(unshare, {"--user", "--map-root-user", "--mount", "sh", "-c",
                              "mount -t tmpfs -o size=64k none \"$1\" && exec \"$0\" fullDisk",
                              QCoreApplication::applicationFilePath(), small});
        QVERIFY(child.waitForFinished(60000));
        // A QtTest program exits with the number of failed tests, so 0 means that the inner checks
        // held. The child's output is forwarded, which is how its failures can be read.
        QCOMPARE(child.exitCode(), 0);
        return;
    }
    SystemPaths paths = m_paths;
    paths.downloadDir = folder;
    // 307200 bytes can't fit on a disk of 65536. The digest is right, so a wrong reason could not
    // come from there.
    const Outcome outcome = download(paths, recordOf(m_nginx->url("/pool/pkg.deb"), sha256Hex(m_pkg), m_pkg.size()));
    QVERIFY(outcome.finished);
    QVERIFY(!outcome.succeeded);
    QCOMPARE(outcome.reason, "The disk holding " + folder + " is full");
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    // A size known ahead is weighed before a byte is written: these 1024 bytes would fit,
    // and without that the reason would be their count.
    const Outcome ahead = download(paths, recordOf(m_faults->url("/nolength/tool.deb"), QString(), 1 << 20));
    QVERIFY(ahead.finished);
    QCOMPARE(ahead.reason, "The disk holding " + folder + " is full");
    // Without any size, the fixed bound far above the disk: the free space ends it.
    const Outcome unsized = download(paths, recordOf(m_faults->url("/endless/tool.deb")));
    QVERIFY(unsized.finished);
    QCOMPARE(unsized.reason, "The disk holding " + folder + " is full");
    // Checked after all three attempts: a part of a file left behind would keep the disk full.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

void TestDownload::noDownloadFolderRefuses()
{
    SystemPaths paths = m_paths;
    paths.downloadDir.clear(); // no usable home folder
    const int before = m_nginx->accessLog().size();
    // The refusal comes from the queue before any request is made, and this message has to appear.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("DownloadQueue::download.*no download folder"));
    const Outcome outcome = download(paths, recordOf(m_nginx->url("/pool/pkg.deb")));
    QVERIFY(outcome.finished);
    QVERIFY(!outcome.succeeded);
    QVERIFY(outcome.reason.contains("home folder"));
    QVERIFY(download(m_nginx->url("/dir/index.html")).succeeded);
    // The marker is the first request since the count, so nothing was asked for the refused
    // record. A request for it would have come first in the log.
    QCOMPARE(newRequests(before, 2).first(), QStringLiteral("HEAD /dir/index.html 200 -")); // nothing asked before it
    QVERIFY(!QDir(QStringLiteral("/Desktop")).exists());
}

void TestDownload::twoTransfersKeepTheirOwnState()
{
    AppManagerJob job(m_paths);
    // A flat list for each URL, with bytes read and total by turns: even positions hold the count,
    // odd ones the total.
    QHash<QString, QList<qlonglong>> progress;
    connect(&job, &AppManagerJob::fileDownloadProgressChanged, this,
            [&progress](const QString &url, qlonglong bytesRead, qlonglong totalBytes) {
                progress[url] << bytesRead << totalBytes;
            });
    QSignalSpy finished(&job, &AppManagerJob::fileDownloadFinished);
    const QString slowUrl = m_nginx->url("/slow/big.deb");
    const QString fastUrl = m_nginx->url("/pool/pkg.deb");
    // The slow file is asked for first, so the order in which they finish tells whether the two
    // run side by side.
    job.downloadFile(recordOf(slowUrl, sha256Hex(m_slow)));
    job.downloadFile(recordOf(fastUrl, sha256Hex(m_pkg)));
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 20000);
    // The later request finishes first. Were the transfers run one after the other, the slow file
    // would be at the front.
    QCOMPARE(finished.at(0), (QVariantList{fastUrl, true}));
    QCOMPARE(finished.at(1), (QVariantList{slowUrl, true}));
    QCOMPARE(readFile(m_paths.downloadDir + "/big.deb"), m_slow);
    QCOMPARE(readFile(m_paths.downloadDir + "/pkg.deb"), m_pkg);
    // Each URL's progress counts its own bytes up to its own total.
    for (const QString &url : {slowUrl, fastUrl}) {
        const QList<qlonglong> values = progress.value(url);
        const qlonglong size = url == slowUrl ? m_slow.size() : m_pkg.size();
        QVERIFY(!values.isEmpty());
        // The last entry is a total and the one before it the last count. For the values 100,
        // 307200, 307200, 307200 it is position 2, and the file is complete.
        QCOMPARE(values.at(values.size() - 2), size);
        // Steps over the pairs. The total must be right from the first report on, and the count
        // may stay the same but not fall; the first pair has none before it to compare with.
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
    // The model hands both requests to the job in its worker thread, so nothing here waits for the
    // first before sending the second.
    Q_EMIT model.notifyThreadDownloadFile(
        recordOf(slowHeadUrl, sha256Hex(faultServerBody()), faultServerBody().size()));
    Q_EMIT model.notifyThreadDownloadFile(recordOf(pkgUrl, sha256Hex(m_pkg), m_pkg.size()));
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 20000);
    // Which of the two ends first is not fixed, so the results are compared by URL and not by
    // order. The count of two above already rules out a missing or doubled signal.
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
    // Long enough that the probe can't time out while the test runs, so whatever ends it here is
    // the cancellation.
    paths.waitStepMs = 60000;
    AppManagerModel model(paths);
    QSignalSpy finished(&model, &AppManagerModel::fileDownloadFinished);
    QSignalSpy failed(&model, &AppManagerModel::fileDownloadFailed);
    QSignalSpy reloaded(&model, &AppManagerModel::loadAppInfosFinished);
    // Has to be over before the test goes on. Otherwise the start-up reload could be counted as
    // the one that the test asks for during the probe.
    QTRY_COMPARE(reloaded.count(), 1); // the worker's own start-up reload
    const QString url = m_faults->url("/silent/probe.deb");
    const int before = m_faults->requests().size();
    Q_EMIT model.notifyThreadDownloadFile(recordOf(url, QString(), 1024));
    // Waits until the server has read the HEAD. From here on the probe is out and waiting for its
    // answer.
    QTRY_COMPARE(m_faults->requests().mid(before), QStringList{"HEAD /silent/probe.deb -"});

    // Counts the transfers that are not finished yet, and does so inside the worker's thread,
    // since the job's children may be created and deleted there at any time.
    auto waitingTransfers = [&model] {
        // Atomic: ThreadSanitizer cannot see the hand-over inside Qt's blocking call.
        std::atomic<int> waiting{-1};
        // Blocks until the worker has run the lambda, which is why it may use local variables by
        // reference. The job must live in another thread, or the call would wait for itself. That
        // it returns at all shows that the worker's event loop is running.
        QMetaObject::invokeMethod(
            model.job(),
            [&] {
                const QList<FileDownload *> transfers = model.job()->findChildren<FileDownload *>();
                // A finished transfer may still exist for a moment until it is deleted, so it is
                // told apart by isFinished() and not by its mere presence.
                waiting = int(std::count_if(transfers.begin(), transfers.end(),
                                            [](const FileDownload *t) { return !t->isFinished(); }));
            },
            Qt::BlockingQueuedConnection);
        return waiting.load();
    };
    QCOMPARE(waitingTransfers(), 1);
    Q_EMIT model.notifyThreadreloadAppInfos();
    // The reload gets done while the HEAD is unanswered. A probe that blocked the worker would
    // hold it up, and the wait here would run out.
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
    // The cancelled probe must not be taken for a failed one, after which the GET would go out.
    QCOMPARE(m_faults->requests().mid(before), QStringList{"HEAD /silent/probe.deb -"}); // no GET
}

void TestDownload::cancelDuringTransfer()
{
    AppManagerJob job(m_paths);
    // At that pace the 1024 bytes would take over a minute and a half, far longer than the wait
    // below, so an end in time can only come from the cancellation.
    const QString url = m_faults->url("/trickle/tool.deb"); // a byte every 0.1 s
    QSignalSpy finished(&job, &AppManagerJob::fileDownloadFinished);
    QSignalSpy failed(&job, &AppManagerJob::fileDownloadFailed);
    qlonglong bytesAtCancel = 0;
    // Cancels from inside the job's own progress signal, the hardest moment for it, as the
    // transfer is still at work. Reports of 0 bytes are passed over because the body has not begun
    // yet.
    connect(&job, &AppManagerJob::fileDownloadProgressChanged, this, [&](const QString &, qlonglong bytesRead) {
        if (bytesRead <= 0 || bytesAtCancel > 0)
            return;
        // Set before the calls, so that a report arriving during the cancellation does not cancel
        // again.
        bytesAtCancel = bytesRead;
        job.cancelDownload(QStringLiteral("http://127.0.0.1:1/other.deb")); // another URL: no effect
        job.cancelDownload(url);
    });
    job.downloadFile(recordOf(url, sha256Hex(faultServerBody()), faultServerBody().size()));
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
    QCOMPARE(finished.first(), (QVariantList{url, false}));
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.first().at(1).toString(), QStringLiteral("Cancelled"));
    QVERIFY(bytesAtCancel > 0 && bytesAtCancel < faultServerBody().size()); // in the middle of the body
    // The transfer object is deleted a little after the finish signal, so this waits instead of
    // checking once. The folder is looked at when the object is gone.
    QTRY_VERIFY(job.findChildren<FileDownload *>().isEmpty());
    QCOMPARE(downloadDirEntries(), QStringList()); // the temporary file went too
}

// The requests name the Range header or "-" and no status. The end of the range is the length that
// the HEAD announced, while the record's size is what the body is held against, so the two can
// differ within a row.
void TestDownload::faults_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<qint64>("size"); // the record's size, 0: unknown
    QTest::addColumn<bool>("succeeded");
    QTest::addColumn<QStringList>("requests");
    // The wait step: short where the row is about a server that stops or trickles, long
    // enough elsewhere that a slow moment of the machine does not make the probe try again.
    QTest::addColumn<int>("waitMs");
    QTest::addColumn<QString>("reason"); // why it failed, when that is the row's point
    QTest::newRow("no Content-Length: the GET asks for everything")
        << "/nolength/tool.deb" << qint64(0) << true
        << QStringList{"HEAD /nolength/tool.deb -", "GET /nolength/tool.deb -"} << 5000 << QString();
    QTest::newRow("the record's size exactly")
        << "/pool/tool.deb" << qint64(1024) << true
        << QStringList{"HEAD /pool/tool.deb -", "GET /pool/tool.deb bytes=0-1024"} << 5000 << QString();
    // Without an answer to the HEAD the GET goes out with no range. The server is silent there
    // too, and the same short wait step ends it.
    QTest::newRow("never answers: the time limit ends the probe and the transfer")
        << "/silent/tool.deb" << qint64(0) << false << QStringList{"HEAD /silent/tool.deb -", "GET /silent/tool.deb -"}
        << 400 << QString();
    // The HEAD announces 1000 bytes, so a connection that closes earlier has left the file
    // incomplete, though the record has no size to tell by.
    QTest::newRow("connection cut in the middle of the body")
        << "/cut/tool.deb" << qint64(0) << false
        << QStringList{"HEAD /cut/tool.deb -", "GET /cut/tool.deb bytes=0-1000"} << 5000 << QString();
    QTest::newRow("endless body, bounded by the record's size")
        << "/endless/tool.deb" << qint64(4096) << false
        << QStringList{"HEAD /endless/tool.deb -", "GET /endless/tool.deb -"} << 5000 << QString();
    // The server announces 2048 bytes where the record says 1024, and the range follows the
    // server. The record's size has the last word, so the download fails.
    QTest::newRow("body longer than the record's size")
        << "/long/tool.deb" << qint64(1024) << false
        << QStringList{"HEAD /long/tool.deb -", "GET /long/tool.deb bytes=0-2048"} << 5000 << QString();
    // The other way round: the body arrives whole as announced, 1024 bytes, but the record says
    // 2048. A complete answer from the server is not enough.
    QTest::newRow("body shorter than the record's size")
        << "/pool/tool.deb" << qint64(2048) << false
        << QStringList{"HEAD /pool/tool.deb -", "GET /pool/tool.deb bytes=0-1024"} << 5000 << QString();
    // Neither side names a size, so the fixed bound ends it. The 65536 in the text is the value
    // that faults() sets for unsizedDownloadBytes and must change with it.
    QTest::newRow("chunked, no length, no record size: bounded all the same")
        << "/chunked/tool.deb" << qint64(0) << false
        << QStringList{"HEAD /chunked/tool.deb -", "GET /chunked/tool.deb -"} << 5000
        << "The server sent more than 65536 bytes without saying the file's size";
    QTest::newRow("a compressed body is refused before it is unpacked")
        << "/gzip/tool.deb" << qint64(0) << false << QStringList{"HEAD /gzip/tool.deb -", "GET /gzip/tool.deb -"}
        << 5000 << QString();
    QTest::newRow("the request asks for no encoding")
        << "/identity/tool.deb" << qint64(1024) << true
        << QStringList{"HEAD /identity/tool.deb -", "GET /identity/tool.deb bytes=0-1024"} << 5000 << QString();
    // Bytes do keep coming, so a limit on silence alone would not end this. Over a minute and a
    // half would pass before the body was complete.
    QTest::newRow("a byte now and then: slower than the floor")
        << "/trickle/tool.deb" << qint64(1024) << false
        << QStringList{"HEAD /trickle/tool.deb -", "GET /trickle/tool.deb bytes=0-1024"} << 400 << QString();
}

void TestDownload::faults()
{
    QFETCH(QString, path);
    QFETCH(qint64, size);
    QFETCH(bool, succeeded);
    QFETCH(QStringList, requests);
    QFETCH(int, waitMs);
    QFETCH(QString, reason);
    SystemPaths paths = m_paths;
    paths.waitStepMs = waitMs;
    paths.unsizedDownloadBytes = 64 * 1024; // far above the bodies that end
    const int before = m_faults->requests().size();
    QElapsedTimer clock;
    clock.start();
    const Outcome outcome = download(paths, recordOf(m_faults->url(path), QString(), size));
    QVERIFY(outcome.finished);
    if (!reason.isEmpty())
        QCOMPARE(outcome.reason, reason);
    // For a wait step of 400 ms the limit is 11.2 seconds, enough for several tries and a slow
    // machine, yet far below what a trickling body would take.
    QVERIFY2(clock.elapsed() < 3 * waitMs + 10000, "the time limit did not end the waits");
    QCOMPARE(outcome.succeeded, succeeded);
    // Which requests, not how often each went out: a request sent once more (Qt's resend on a
    // connection the server closed, the probe's next try on a slow machine) is no fault.
    QStringList read;
    for (const QString &request : m_faults->requests().mid(before)) {
        // Drops a request equal to the one before it: HEAD, HEAD, GET is read as HEAD, GET. The
        // order is still compared, so a HEAD after the GET would fail.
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
    // These rows hold names only. The two files are made in hostileRedirects(), which has to use
    // the same paths.
    const QString secret = m_dir.path() + "/secret";
    const QString fifo = m_dir.path() + "/fifo";
    QTest::addColumn<QString>("path");    // on the fault server, or a whole URL
    QTest::addColumn<QString>("watched"); // a local file nothing may open, or empty
    QTest::addColumn<bool>("succeeded");
    QTest::addColumn<QStringList>("requests");
    QTest::newRow("redirect to file://") << "/redirect/a.deb?to=file://" + secret << secret << false
                                         << QStringList{"HEAD /redirect/a.deb?to=file://" + secret + " -"};
    // Opening a FIFO that nobody writes to blocks, so following this redirect could hang the
    // program as well as read a local file.
    QTest::newRow("redirect to a FIFO") << "/redirect/a.deb?to=file://" + fifo << fifo << false
                                        << QStringList{"HEAD /redirect/a.deb?to=file://" + fifo + " -"};
    QTest::newRow("redirect to ftp://") << "/redirect/a.deb?to=ftp://127.0.0.1/a.deb" << QString() << false
                                        << QStringList{"HEAD /redirect/a.deb?to=ftp://127.0.0.1/a.deb -"};
    QTest::newRow("redirect to data:") << "/redirect/a.deb?to=data:,secret" << QString() << false
                                       << QStringList{"HEAD /redirect/a.deb?to=data:,secret -"};
    // The HEAD is answered normally and announces 1024 bytes. The rule for redirects must
    // therefore hold for the GET as well and not just during the probe.
    QTest::newRow("only the GET redirected to file://")
        << "/getredirect/a.deb?to=file://" + secret << secret << false
        << QStringList{"HEAD /getredirect/a.deb?to=file://" + secret + " -",
                       "GET /getredirect/a.deb?to=file://" + secret + " bytes=0-1024"};
    QTest::newRow("a file:// address itself") << "file://" + secret << secret << false << QStringList();
    QStringList loop;
    // One more than the number of redirects allowed: the first request and one for each redirect
    // followed. The answer to the last is a redirect again, is refused, and no GET follows.
    for (int i = 0; i <= DownloadRules::maxRedirects; ++i)
        loop << "HEAD /loop/a.deb -";
    QTest::newRow("redirect loop") << "/loop/a.deb" << QString() << false << loop;
    QTest::newRow("five redirects are followed")
        << "/chain/5/a.deb" << QString() << true
        << QStringList{"HEAD /chain/5/a.deb -",          "HEAD /chain/4/a.deb -", "HEAD /chain/3/a.deb -",
                       "HEAD /chain/2/a.deb -",          "HEAD /chain/1/a.deb -", "HEAD /chain/0/a.deb -",
                       "GET /chain/0/a.deb bytes=0-1024"};
    // Six HEADs go out and the sixth answer points to /chain/0, which is not asked for. The row
    // above with one redirect less reaches it.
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
    // The secret and the FIFO are made once and stay for the later rows. This happens before the
    // watch is set, so that writing the secret does not count as an open.
    if (!QFile::exists(secret))
        QVERIFY(TestFiles::write(secret, "the user's private key"));
    const QString fifo = m_dir.path() + "/fifo";
    if (!QFile::exists(fifo))
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    // Rows without a local target watch the secret all the same, so an unexpected open is noticed
    // there too.
    const OpenWatch watch(watched.isEmpty() ? secret : watched);
    QVERIFY(watch.isValid());
    const int before = m_faults->requests().size();
    const QString url = path.startsWith('/') ? m_faults->url(path) : path;
    // 1024 is the size of the fault server's body, so the rows that should succeed do not fail on
    // the length.
    const Outcome outcome = download(url, QString(), 5000, 1024);
    QVERIFY(outcome.finished);
    QCOMPARE(outcome.succeeded, succeeded);
    // A list, so that a failure prints the requests the server read.
    QCOMPARE(QStringList(m_faults->requests().mid(before)), requests);
    QCOMPARE(downloadDirEntries(), succeeded ? QStringList{"a.deb"} : QStringList());
    QVERIFY2(!watch.opened(), "a local file was opened");
    // Tried with the secret alone, since opening the FIFO for reading would block. The check
    // before has emptied the queue, so what opened() sees next is this probe.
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
    // A self-signed certificate for the server's address. The address stands in subjectAltName as
    // an IP, since a client checks it there and would otherwise refuse the name even with the
    // certificate trusted.
    req.start(openssl, {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1",
                        "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", key, "-out", cert});
    QVERIFY(req.waitForFinished(60000));
    QCOMPARE(req.exitCode(), 0);
    ScriptedServer tls(m_dir.path() + "/redirect-tls.log");
    QVERIFY2(tls.start(cert, key), qPrintable(tls.errorText()));
    const QSslConfiguration original = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = original;
    // The certificate signed itself, so adding it as an authority is enough to make it trusted.
    // Without that the downloads would fail on trust, and the redirects would never be tried.
    trusting.addCaCertificates(QSslCertificate::fromPath(cert));
    QSslConfiguration::setDefaultConfiguration(trusting);

    const QString plain = m_faults->url("/pool/a.deb");
    const QString secure = tls.url("/pool/a.deb");
    const int plainBefore = m_faults->requests().size();
    // The four downloads run before the first check because the changed TLS configuration holds
    // for the whole process. A check that failed in between would return and leave it in place.
    const Outcome down = download(tls.url("/redirect/a.deb?to=" + plain), QString(), 5000, 1024);
    // Here the HEAD is answered normally and the GET is sent to plain http, so the refusal has to
    // work at that point too.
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
    // a.deb comes from the hop between two https addresses and b.deb from the step up to https.
    // The two refused downloads add nothing.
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
    // The certificate was just made and is known to no authority, so the handshake has to fail on
    // the client's side.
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
    // As nothing but the trust has changed, success here shows that the server, the key and the
    // address in the certificate were in order all along.
    const Outcome trusted = download(tls.url("/pool/tool.deb"));
    QSslConfiguration::setDefaultConfiguration(original);
    QVERIFY(trusted.finished);
    QVERIFY(trusted.succeeded);
    QCOMPARE(readFile(m_paths.downloadDir + "/tool.deb"), faultServerBody());
}

void TestDownload::aptProxy_data()
{
    // %1: the fault server's port, which answers as a proxy too and logs the address asked for.
    QTest::addColumn<QString>("aptConf");
    QTest::addColumn<QString>("environment"); // http_proxy, or empty
    QTest::addColumn<bool>("proxied");
    QTest::addColumn<QString>("reason");                        // empty: the download succeeds
    // Stands for the setting that must lose. If it were used, the download would fail, so a
    // success shows that the other one was chosen.
    const QString away = QStringLiteral("http://127.0.0.1:1/"); // nothing listens there
    QTest::newRow("Acquire::http::Proxy only in apt.conf")
        << "Acquire::http::Proxy \"http://127.0.0.1:%1/\";" << QString() << true << QString();
    QTest::newRow("the host's own entry before the general one")
        << "Acquire::http::Proxy \"" + away + "\";\nAcquire::http::Proxy::zz-apt-proxy.invalid \"http://127.0.0.1:%1\";"
        << QString() << true << QString();
    QTest::newRow("apt.conf before the environment")
        << "Acquire { http { Proxy \"http://127.0.0.1:%1\"; }; };" << away << true << QString();
    QTest::newRow("nothing in apt.conf: the environment's") << QString() << "http://127.0.0.1:%1" << true << QString();
    // The general entry leads nowhere, so the file can only arrive if DIRECT for this host
    // overrides it.
    QTest::newRow("DIRECT for the host") << "Acquire::http::Proxy \"" + away
                                                + "\";\nAcquire::http::Proxy::127.0.0.1 \"DIRECT\";"
                                         << QString() << false << QString();
    // The colon after http is missing. Going direct instead would get round a proxy that the
    // administrator has asked for, so the download fails with a reason that quotes the setting.
    QTest::newRow("an address that is none fails, naming the setting, and does not go direct")
        << "Acquire::http::Proxy \"http//127.0.0.1:3128\";" << QString() << false
        << "APT's proxy setting Acquire::http::Proxy is not a proxy address: http//127.0.0.1:3128";
    QTest::newRow("so does a host's own entry")
        << "Acquire::http::Proxy \"DIRECT\";\nAcquire::http::Proxy::127.0.0.1 \"127.0.0.1 3128\";" << QString() << false
        << "APT's proxy setting Acquire::http::Proxy::127.0.0.1 is not a proxy address: 127.0.0.1 3128";
}

void TestDownload::aptProxy()
{
    QFETCH(QString, aptConf);
    QFETCH(QString, environment);
    QFETCH(bool, proxied);
    QFETCH(QString, reason);
    // The port is chosen when the server starts, so the rows carry %1 and it is filled in here.
    const QString port = QString::number(QUrl(m_faults->url("/")).port());
    QVERIFY(TestFiles::write(m_paths.aptConfigFile, QString(aptConf).replace("%1", port).toUtf8()));
    // Kept so that the variable can be put back. A null value means that it was not set, which is
    // different from being set to nothing.
    const QByteArray previous = qgetenv("http_proxy");
    // An exception list from the caller's environment could take the proxy out of play for the
    // hosts used here.
    qunsetenv("no_proxy");
    if (environment.isEmpty())
        qunsetenv("http_proxy");
    else
        qputenv("http_proxy", QString(environment).replace("%1", port).toUtf8());
    // Through a proxy the address need not resolve; direct, it is the local nginx.
    const QString url =
        proxied ? QStringLiteral("http://zz-apt-proxy.invalid/pool/tool.deb") : m_nginx->url("/pool/pkg.deb");
    // The two ways end at different servers with different content, so the digest in the record
    // also tells which one delivered the file.
    const QByteArray body = proxied ? faultServerBody() : m_pkg;
    const int before = m_faults->requests().size();
    const int nginxBefore = m_nginx->accessLog().size();
    const Outcome outcome = download(m_paths, recordOf(url, sha256Hex(body), body.size()));
    // The environment and the APT file are restored before the checks, since a failing one returns
    // at once and later tests use the same process and the same paths.
    if (previous.isNull())
        qunsetenv("http_proxy");
    else
        qputenv("http_proxy", previous);
    QFile::remove(m_paths.aptConfigFile);
    QVERIFY(outcome.finished);
    QCOMPARE(outcome.reason, reason);
    if (!reason.isEmpty()) {
        // Neither server may be asked when the setting is no address: nginx is checked here, and
        // the fault server by the empty list below.
        QCOMPARE(m_nginx->accessLog().mid(nginxBefore), QStringList()); // not direct either
        QCOMPARE(downloadDirEntries(), QStringList());
    }
    // A request to a proxy carries the full address instead of a bare path, so the log shows that
    // the server was used as a proxy. Where no proxy is expected it must have seen nothing.
    const QStringList expected =
        proxied ? QStringList{"HEAD " + url + " -", "GET " + url + " bytes=0-1024"} : QStringList();
    QCOMPARE(m_faults->requests().mid(before), expected);
}

void TestDownload::aptProxySetting_data()
{
    QTest::addColumn<QString>("aptConf");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("setting");
    // A general entry for each scheme and one for a single host, written in mixed case. The rows
    // pick out which of the three applies.
    const QString both = QStringLiteral("Acquire::http::Proxy \"http://p:3128\";\n"
                                        "Acquire::https::Proxy \"http://s:3129\";\n"
                                        "Acquire::http::Proxy::Mirror.Example \"DIRECT\";\n");
    QTest::newRow("http") << both << "http://deb.example/a.deb"
                          << "http://p:3128";
    QTest::newRow("https has its own") << both << "https://deb.example/a.deb"
                                       << "http://s:3129";
    QTest::newRow("a host's entry, any case") << both << "http://mirror.example/a.deb"
                                              << "DIRECT";
    // An https address without entries of its own uses those for http, and there too the host's
    // entry goes before the general one.
    QTest::newRow("https falls back to the http entries, the host's first")
        << "Acquire::http::Proxy \"http://p:3128\";\nAcquire::http::Proxy::m.example \"DIRECT\";\n"
        << "https://m.example/a.deb"
        << "DIRECT";
    // An empty setting means that APT says nothing, which is not the same as DIRECT: the
    // environment's proxy may still be used.
    QTest::newRow("nothing set") << "APT::Get::Assume-Yes \"true\";"
                                 << "http://deb.example/a.deb"
                                 << "";
}

void TestDownload::aptProxySetting()
{
    QFETCH(QString, aptConf);
    QFETCH(QString, address);
    QFETCH(QString, setting);
    const QString file = m_dir.path() + "/apt-setting.conf";
    QVERIFY(TestFiles::write(file, aptConf.toUtf8()));
    const AptProxyFactory factory(file);
    const QUrl url(address);
    // The setting comes back as it is written in the file. No proxy is contacted, so made-up hosts
    // will do.
    QCOMPARE(factory.settingFor(url.scheme(), url.host()), setting);
}

void TestDownload::redirectRule_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QByteArray>("location");
    QTest::addColumn<int>("hops");
    QTest::addColumn<QString>("target"); // empty: refused
    // Resolved against the folder of the address: from /pool/ one step up is /, which gives
    // /b/c.deb.
    QTest::newRow("relative path") << "http://h/pool/a.deb" << QByteArray("../b/c.deb") << 0 << "http://h/b/c.deb";
    QTest::newRow("absolute path") << "http://h/a/b" << QByteArray("/x.deb") << 0 << "http://h/x.deb";
    // Four redirects have been followed before, so this is the fifth and the last that is allowed.
    // A change of host and port is no reason to refuse.
    QTest::newRow("other host") << "http://h/a" << QByteArray("http://mirror:8080/x.deb") << 4
                                << "http://mirror:8080/x.deb";
    // With no scheme of its own the target takes over that of the page it came from, so this does
    // not count as a step down to http.
    QTest::newRow("scheme-relative keeps https") << "https://h/a" << QByteArray("//m/x.deb") << 0 << "https://m/x.deb";
    QTest::newRow("http to https") << "http://h/a" << QByteArray("https://h/a") << 0 << "https://h/a";
    QTest::newRow("https to http") << "https://h/a" << QByteArray("http://h/a") << 0 << "";
    // Schemes are compared without regard to case, or a change of spelling would get round the
    // rule in the row above.
    QTest::newRow("HTTPS to Http, any case") << "HTTPS://h/a" << QByteArray("Http://h/a") << 0 << "";
    QTest::newRow("file") << "http://h/a" << QByteArray("file:///etc/shadow") << 0 << "";
    QTest::newRow("ftp") << "http://h/a" << QByteArray("ftp://h/a.deb") << 0 << "";
    QTest::newRow("data") << "http://h/a" << QByteArray("data:,x") << 0 << "";
    QTest::newRow("no host") << "http://h/a" << QByteArray("http:///a") << 0 << "";
    QTest::newRow("empty") << "http://h/a" << QByteArray("  ") << 0 << "";
    // hops counts the redirects already followed. With the limit reached, even a harmless target
    // is refused.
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
    // A hop has either a target or a refusal, not both and not neither, so callers can go by one
    // of them.
    QCOMPARE(hop.refusal.isEmpty(), !target.isEmpty());
}

// -1 means that the header gives no usable length, which is treated like a missing header. The
// strict rows keep a half-read number, such as the 1 of 1e9, from being taken for a length.
void TestDownload::contentLength_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<qint64>("length");
    QTest::newRow("number") << QByteArray("1024") << qint64(1024);
    QTest::newRow("spaces") << QByteArray(" 7 ") << qint64(7);
    // Zero is a real length and differs from -1: it announces an empty body.
    QTest::newRow("zero") << QByteArray("0") << qint64(0);
    QTest::newRow("missing") << QByteArray() << qint64(-1);
    QTest::newRow("negative") << QByteArray("-5") << qint64(-1);
    // The form that a header sent twice takes when its values are joined. Even equal values are
    // not accepted.
    QTest::newRow("two values") << QByteArray("5, 5") << qint64(-1);
    QTest::newRow("exponent") << QByteArray("1e9") << qint64(-1);
    // Larger than 9223372036854775807, the highest value of a qint64. It must be refused and not
    // wrap round to some other number.
    QTest::newRow("beyond 64 bits") << QByteArray("99999999999999999999999") << qint64(-1);
}

void TestDownload::contentLength()
{
    QFETCH(QByteArray, value);
    QFETCH(qint64, length);
    QCOMPARE(DownloadRules::contentLength(value), length);
    // The record's size bounds the body first; the announced length only without one; the
    // fixed bound only without either.
    QCOMPARE(DownloadRules::bodyLimit(100, length, 4096), qint64(100));
    // With 1024 announced the limit is 1024, and with -1 it is the fixed 4096. An announced 0
    // gives a limit of 0 and does not fall back to 4096.
    QCOMPARE(DownloadRules::bodyLimit(0, length, 4096), length >= 0 ? length : qint64(4096));
}

// Makes the main function that reads slot names from the command line, which fullDisk() relies on
// when it starts this program again. The moc file is included because the class with Q_OBJECT is
// defined in this source file and not in a header.
QTEST_MAIN(TestDownload)
#include "tst_download.moc"
