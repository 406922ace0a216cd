// SPDX-License-Identifier: GPL-3.0-or-later
// Package lists as APT keeps them: plain or compressed in any of its formats, whole,
// cut short or damaged.

#include "apt/controlrecordparser.h"
#include "io/decompressingdevice.h"
#include "readertestutil.h"
#include "worker/appmanagerjob.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString fixtureDir = QStringLiteral(AM_TEST_DATA_DIR "/readers/compressed");

// Ends the whole run if a file is missing, since an empty array could pass for a real, empty list.
QByteArray fixture(const QString &name)
{
    QFile file(fixtureDir + QLatin1Char('/') + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

// The defaults describe a read without trouble: no data yet, no damage, no message.
struct Decompressed
{
    QByteArray data;
    bool damaged = false;
    QString error;
};

// Reads compressed through the device, readSize bytes at a time.
Decompressed decompress(QByteArray compressed, const QString &name, qint64 readSize = 4096)
{
    // QBuffer reads the array in place, so the by-value parameter is what keeps the bytes alive
    // while the device uses them.
    QBuffer source(&compressed);
    source.open(QIODevice::ReadOnly);
    DecompressingDevice device(&source, DecompressingDevice::formatOf(name));
    Decompressed result;
    // A device that does not open gives no data and no damage, which fails the comparison in
    // readAsPlain() as well as the damage check in damaged().
    if (!device.open(QIODevice::ReadOnly))
        return result;
    QByteArray block(int(readSize), '\0');
    for (;;) {
        const qint64 got = device.read(block.data(), readSize);
        // Both the end (0) and an error (-1) stop the loop, and the bytes read before stay in the
        // result. Which of the two it was is asked of the device afterwards.
        if (got <= 0)
            break;
        result.data.append(block.constData(), int(got));
    }
    result.damaged = device.isDamaged();
    result.error = device.errorString();
    return result;
}

QStringList names(const QByteArray &list)
{
    QStringList result;
    for (const AM::PkgInfo &record : ControlRecordParser::parse(list, QStringLiteral("http://r")))
        result.append(record.pkgName);
    return result;
}

} // namespace

// Feeds the same package list, in each format, first through DecompressingDevice alone and then
// through a whole reload. The plain "Packages" fixture is the reference throughout: whole input
// must give exactly its text, cut input a beginning of it, and a reload the same records as from
// the plain file.
class TestCompressedLists : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readAsPlain_data();
    void readAsPlain();
    void streamsOneAfterAnother_data();
    void streamsOneAfterAnother();
    void damaged_data();
    void damaged();
    void reloadReadsEachFormat_data();
    void reloadReadsEachFormat();
};

void TestCompressedLists::readAsPlain_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("readSize");

    // The empty suffix is the plain file, which the device must hand through unchanged.
    for (const char *suffix : {"", ".lz4", ".gz", ".xz", ".bz2", ".zst"}) {
        const QString name = QStringLiteral("Packages") + QLatin1String(suffix);
        QTest::addRow("%s in large reads", qPrintable(name)) << name << qint64(1 << 20);
        // One byte per read makes the device keep unpacked text and its place in the stream from
        // one call to the next.
        QTest::addRow("%s a byte at a time", qPrintable(name)) << name << qint64(1);
    }
}

void TestCompressedLists::readAsPlain()
{
    QFETCH(QString, name);
    QFETCH(qint64, readSize);

    const Decompressed result = decompress(fixture(name), name, readSize);
    QVERIFY2(!result.damaged, qPrintable(result.error));
    QCOMPARE(result.data, fixture(QStringLiteral("Packages")));
}

void TestCompressedLists::streamsOneAfterAnother_data()
{
    QTest::addColumn<QString>("name");
    for (const char *suffix : {".lz4", ".gz", ".xz", ".bz2", ".zst"})
        QTest::newRow(suffix) << QStringLiteral("Packages") + QLatin1String(suffix);
}

void TestCompressedLists::streamsOneAfterAnother()
{
    // As "cat a.gz b.gz" gives: the tools of every format read both streams.
    QFETCH(QString, name);
    const Decompressed result = decompress(fixture(name) + fixture(name), name);
    QVERIFY2(!result.damaged, qPrintable(result.error));
    // A reader that stopped at the end of the first stream would give the text only once.
    QCOMPARE(result.data, fixture(QStringLiteral("Packages")).repeated(2));
}

void TestCompressedLists::damaged_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("compressed");
    // Cut short, a stream gives the start of its text; a damaged one may give a few wrong
    // bytes before a format's checksum or structure tells the damage.
    QTest::addColumn<bool>("givesStart");

    for (const char *suffix : {".lz4", ".gz", ".xz", ".bz2", ".zst"}) {
        const QString name = QStringLiteral("Packages") + QLatin1String(suffix);
        const QByteArray whole = fixture(name);
        QTest::addRow("%s cut in half", suffix) << name << whole.left(whole.size() / 2) << true;
        // The cut falls at the very end of the file, where the text may already be complete; the
        // damage must be told all the same.
        QTest::addRow("%s without its last byte", suffix) << name << whole.left(whole.size() - 1) << true;
        QByteArray corrupt = whole;
        // Puts 16 bytes of 0xff over the middle, in place of as many, so the file is changed
        // inside but not shortened.
        corrupt.replace(corrupt.size() / 2, 16, QByteArray(16, '\xff'));
        QTest::addRow("%s overwritten in the middle", suffix) << name << corrupt << false;
        // Plain text under a compressed name. No text is expected from it, and an empty result
        // counts as a start.
        QTest::addRow("%s that is no such file", suffix) << name << QByteArray("Package: a\n\n") << true;
    }
}

void TestCompressedLists::damaged()
{
    // The bytes before the damage, then the end, with the damage told; nothing more.
    QFETCH(QString, name);
    QFETCH(QByteArray, compressed);
    QFETCH(bool, givesStart);

    const Decompressed result = decompress(compressed, name);
    QVERIFY(result.damaged);
    QVERIFY(!result.error.isEmpty());
    // The overwritten files stop here: they must report damage, but their bytes may differ from
    // the plain text.
    if (!givesStart)
        return;
    const QByteArray plain = fixture(QStringLiteral("Packages"));
    QVERIFY(plain.startsWith(result.data));
    const QStringList read = names(result.data);
    // If two names were read, they must be the first two of the whole list, in the same order; a
    // cut may lose records but not bring in others.
    QCOMPARE(read, names(plain).mid(0, read.size()));
}

void TestCompressedLists::reloadReadsEachFormat_data()
{
    QTest::addColumn<QString>("suffix");
    for (const char *suffix : {".lz4", ".gz", ".xz", ".bz2", ".zst"})
        QTest::newRow(suffix) << QString::fromLatin1(suffix);
}

void TestCompressedLists::reloadReadsEachFormat()
{
    // Only the compressed copy lies in the lists folder; it reads as the plain list would.
    QFETCH(QString, suffix);
    QTemporaryDir root;
    const SystemPaths paths = SystemPaths::underRoot(root.path());
    QVERIFY(TestFiles::write(paths.aptSourcesList, "deb http://deb.example/debian stable main\n"));
    // The name follows from the sources entry: its host and path with underscores for slashes,
    // then "dists", the suite stable, the component main and the architecture. The reload finds
    // the list by this name, so the entry and the name must change together.
    const QString list = QStringLiteral("deb.example_debian_dists_stable_main_binary-amd64_Packages");
    QVERIFY(TestFiles::write(paths.aptListsDir + QLatin1Char('/') + list + suffix,
                             fixture(QStringLiteral("Packages") + suffix)));

    // A second root with the same entry and the uncompressed list gives the records to compare
    // with.
    QTemporaryDir plainRoot;
    const SystemPaths plainPaths = SystemPaths::underRoot(plainRoot.path());
    QVERIFY(TestFiles::write(plainPaths.aptSourcesList, "deb http://deb.example/debian stable main\n"));
    QVERIFY(TestFiles::write(plainPaths.aptListsDir + QLatin1Char('/') + list, fixture(QStringLiteral("Packages"))));

    AppManagerJob job(paths);
    // Called directly, without a model or its worker thread, so the map is complete when the call
    // returns.
    job.reloadAppInfos();
    AppManagerJob plainJob(plainPaths);
    plainJob.reloadAppInfos();
    const QMap<QString, AM::AppInfo> map = job.getAppInfosMap();
    const QMap<QString, AM::AppInfo> plainMap = plainJob.getAppInfosMap();
    // The map sorts its keys, so this order does not depend on the order in the list.
    QCOMPARE(map.keys(), QStringList({"alpha", "beta", "gamma"}));
    for (const QString &name : map.keys())
        QCOMPARE(describe(map.value(name)), describe(plainMap.value(name)));
    // Both jobs could agree on a wrong address, so one is checked against a fixed value, which
    // joins the address in the sources entry with the package's path in the pool.
    QCOMPARE(map.value(QStringLiteral("beta")).pkgInfoList.value(0).downloadUrl,
             QStringLiteral("http://deb.example/debian/pool/main/b/beta/beta_3.4_all.deb"));
}

QTEST_GUILESS_MAIN(TestCompressedLists)
#include "tst_compressedlists.moc"
