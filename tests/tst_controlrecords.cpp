// SPDX-License-Identifier: GPL-3.0-or-later
// Control records of dpkg's status file and APT's package lists, and the repository a
// package list belongs to.

#include "controlrecordparser.h"
#include "readertestutil.h"

#include <QBuffer>
#include <QtTest>

class TestControlRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data();
    void parse();
    void numbers_data();
    void numbers();
    void deviceReadInBlocks();
    void repositoryKey_data();
    void repositoryKey();
    void repositoryUrl_data();
    void repositoryUrl();
};

void TestControlRecords::parse_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QStringList>("records");

    QTest::newRow("every key")
        << QByteArray("Package: pkg\nInstalled-Size: 42\nMaintainer: Dev <dev@example.org>\nArchitecture: amd64\n"
                      "Version: 1:2.0-1\nDepends: libc6 (>= 2.34), libfoo\nFilename: pool/main/p/pkg_2.0-1_amd64.deb\n"
                      "Size: 1234\nDescription: short text\nHomepage: https://example.org/pkg\nSHA256: abc123\n\n")
        << "http://deb.example/debian"
        << QStringList{
               "pkgName=pkg | installedSize=42 | maintainer=Dev <dev@example.org> | arch=amd64 | version=1:2.0-1"
               " | downloadUrl=http://deb.example/debian/pool/main/p/pkg_2.0-1_amd64.deb | pkgSize=1234"
               " | homepage=https://example.org/pkg | depends=libc6 (>= 2.34), libfoo | description=short text\n"
               " | sha256=abc123"};
    QTest::newRow("value after the first colon and blank")
        << QByteArray("Package: a\nDepends: b: c, d\nHomepage: http://x: y\n\n") << ""
        << QStringList{"pkgName=a | homepage=http://x: y | depends=b: c, d"};
    QTest::newRow("key without blank, or in other case: ignored")
        << QByteArray("Package: a\nVersion:1\nversion: 2\nARCHITECTURE: all\n\n") << "" << QStringList{"pkgName=a"};
    QTest::newRow("later line replaces") << QByteArray("Package: a\nVersion: 1\nVersion: 2\n\n") << ""
                                         << QStringList{"pkgName=a | version=2"};
    QTest::newRow("description continuation lines joined as they stand")
        << QByteArray("Package: a\nDescription: short\n first line\n .\n  indented\n\n") << ""
        << QStringList{"pkgName=a | description=short\n first line .  indented"};
    QTest::newRow("continuation before the description: ignored")
        << QByteArray("Package: a\nConffiles:\n /etc/a.conf 123\nDescription: short\n long\n\n") << ""
        << QStringList{"pkgName=a | description=short\n long"};
    QTest::newRow("a later multi-line field is not the description")
        << QByteArray("Package: a\nDescription: short\n long\nHomepage: h\nTag: role::program,\n uitoolkit::qt\n\n")
        << "" << QStringList{"pkgName=a | homepage=h | description=short\n long"};
    QTest::newRow("an unread field ends the description too")
        << QByteArray("Package: a\nDescription: short\nDescription-md5: 0123\nX-Extra: 1\n more\n\n") << ""
        << QStringList{"pkgName=a | description=short\n"};
    QTest::newRow("a blank line ends the description")
        << QByteArray("Package: a\nDescription: one\n\nPackage: b\n stray\nDescription: two\n\n") << ""
        << QStringList{"pkgName=a | description=one\n", "pkgName=b | description=two\n"};
    QTest::newRow("fields do not leak into the next record")
        << QByteArray("Package: a\nDepends: x\nHomepage: h\nSize: 5\n\nPackage: b\n\n") << ""
        << QStringList{"pkgName=a | pkgSize=5 | homepage=h | depends=x", "pkgName=b"};
    QTest::newRow("last record without a final blank line is kept")
        << QByteArray("Package: a\n\nPackage: b\nVersion: 2") << ""
        << QStringList{"pkgName=a", "pkgName=b | version=2"};
    QTest::newRow("blank lines alone give no records")
        << QByteArray("\n\nPackage: a\n\n\n\n") << "" << QStringList{"pkgName=a"};
    QTest::newRow("a paragraph without a name is no package")
        << QByteArray("Version: 1\nArchitecture: all\n\nPackage: a\n\n") << "" << QStringList{"pkgName=a"};
    QTest::newRow("empty input") << QByteArray() << "" << QStringList{};
    QTest::newRow("filename without repository") << QByteArray("Package: a\nFilename: pool/a.deb\n\n") << ""
                                                 << QStringList{"pkgName=a | downloadUrl=/pool/a.deb"};
    QTest::newRow("status: not-installed and config-files left out, other states kept")
        << QByteArray("Package: inst\nStatus: install ok installed\n\n"
                      "Package: conf\nStatus: deinstall ok config-files\n\n"
                      "Package: gone\nStatus: purge ok not-installed\n\n"
                      "Package: unpacked\nStatus: install ok unpacked\n\n"
                      "Package: half\nStatus: install reinstreq half-installed\n\n"
                      "Package: odd\nStatus: installed\n\n")
        << "" << QStringList{"pkgName=inst", "pkgName=unpacked", "pkgName=half", "pkgName=odd"};
    QTest::newRow("state is the third word, not any word")
        << QByteArray("Package: a\nStatus: hold config-files installed\n\n") << "" << QStringList{"pkgName=a"};
    QTest::newRow("carriage returns") << QByteArray("Package: a\r\nVersion: 1\r\n\r\nPackage: b\r\n") << ""
                                      << QStringList{"pkgName=a | version=1", "pkgName=b"};
    QTest::newRow("UTF-8 text, also with a repository prefix and after the description")
        << QByteArray("Package: a\nMaintainer: J\xc3\xb6rg <j@example.org>\nFilename: pool/\xc3\xa4.deb\n"
                      "Description: \xe4\xb8\xad\xe6\x96\x87\n \xc3\xa9t\xc3\xa9\n\n")
        << "http://r"
        << QStringList{QString::fromUtf8("pkgName=a | maintainer=Jörg <j@example.org> | downloadUrl=http://r/pool/ä.deb"
                                         " | description=中文\n été")};
}

void TestControlRecords::parse()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, url);
    QFETCH(QStringList, records);

    QStringList got;
    for (const AM::PkgInfo &info : ControlRecordParser::parse(data, url))
        got.append(describe(info));
    QCOMPARE(got, records);
}

void TestControlRecords::numbers_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qint64>("value");

    QTest::newRow("plain") << QByteArray("1234") << qint64(1234);
    QTest::newRow("beyond 2^31-1") << QByteArray("3000000000") << Q_INT64_C(3000000000);
    QTest::newRow("largest 64-bit") << QByteArray("9223372036854775807") << Q_INT64_C(9223372036854775807);
    QTest::newRow("beyond 64 bits") << QByteArray("9223372036854775808") << qint64(0);
    QTest::newRow("not a number") << QByteArray("12a") << qint64(0);
    QTest::newRow("empty") << QByteArray("") << qint64(0);
    QTest::newRow("blanks around") << QByteArray(" 12 ") << qint64(12);
    QTest::newRow("blank inside") << QByteArray("1 2") << qint64(0);
    QTest::newRow("signs") << QByteArray("+7") << qint64(7);
    QTest::newRow("sign alone") << QByteArray("-") << qint64(0);
    QTest::newRow("hexadecimal") << QByteArray("0x10") << qint64(0);
}

void TestControlRecords::numbers()
{
    QFETCH(QByteArray, text);
    QFETCH(qint64, value);

    // The same reading as QString::toLongLong in base 10.
    bool ok = false;
    const qint64 byQt = QString::fromLatin1(text).toLongLong(&ok, 10);
    QCOMPARE(ok ? byQt : 0, value);

    const QList<AM::PkgInfo> records =
        ControlRecordParser::parse("Package: a\nInstalled-Size: " + text + "\nSize: " + text + "\n", QString());
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.first().installedSize, value);
    QCOMPARE(records.first().pkgSize, value);
}

void TestControlRecords::deviceReadInBlocks()
{
    // Several blocks' worth of records, repeated values across block borders, and a line
    // longer than a block: the device gives what the bytes give.
    QByteArray data;
    for (int i = 0; i < 30000; ++i) {
        data += "Package: p" + QByteArray::number(i) + "\nMaintainer: Team " + QByteArray::number(i / 5)
                + "\nArchitecture: " + (i % 3 ? "all" : "amd64") + "\nVersion: " + QByteArray::number(i / 4)
                + "\nDescription: d\n more " + QByteArray::number(i) + "\n\n";
        if (i == 20000)
            data += "Package: long\nDepends: " + QByteArray(3 << 20, 'x') + "\n\n";
    }
    QBuffer device(&data);
    QVERIFY(device.open(QIODevice::ReadOnly));
    const QList<AM::PkgInfo> fromDevice = ControlRecordParser::parse(device, QStringLiteral("http://r"));
    const QList<AM::PkgInfo> fromBytes = ControlRecordParser::parse(data, QStringLiteral("http://r"));
    QCOMPARE(fromDevice.size(), 30001);
    QCOMPARE(fromBytes.size(), fromDevice.size());
    for (int i = 0; i < fromBytes.size(); ++i)
        QCOMPARE(describe(fromDevice.at(i)), describe(fromBytes.at(i)));
    QCOMPARE(fromDevice.at(20001).depends.size(), 3 << 20);
    QCOMPARE(fromDevice.at(29999).maintainer, QStringLiteral("Team 5999"));
}

void TestControlRecords::repositoryKey_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("key");

    QTest::newRow("host and path") << "/var/lib/apt/lists/mirror_debian_dists_stable_main_binary-amd64_Packages"
                                   << "mirror/debian";
    QTest::newRow("dashes stay")
        << "/x/deb.debian.org_debian-security_dists_bookworm-security_main_binary-amd64_Packages"
        << "deb.debian.org/debian-security";
    QTest::newRow("no dists part") << "host_path_Packages"
                                   << "host/path";
    QTest::newRow("compressed list") << "/l/mirror_debian_dists_stable_main_binary-amd64_Packages.lz4"
                                     << "";
    QTest::newRow("lower case") << "/l/mirror_debian_dists_stable_main_binary-amd64_packages"
                                << "";
    QTest::newRow("status file") << "/var/lib/dpkg/status"
                                 << "";
}

void TestControlRecords::repositoryKey()
{
    QFETCH(QString, path);
    QFETCH(QString, key);
    QCOMPARE(ControlRecordParser::repositoryKey(path), key);
}

void TestControlRecords::repositoryUrl_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("sources");
    QTest::addColumn<QString>("url");

    const QString list = QStringLiteral("/l/mirror_debian_dists_stable_main_binary-amd64_Packages");
    QTest::newRow("first source containing the key")
        << list << QStringList{"http://other/x", "http://mirror/debian/", "https://mirror/debian"}
        << "http://mirror/debian/";
    QTest::newRow("two keys in one source: both take it")
        << "/l/mirror_dists_stable_main_binary-amd64_Packages" << QStringList{"http://mirror/debian"}
        << "http://mirror/debian";
    QTest::newRow("no source contains it") << list << QStringList{"http://elsewhere/debian"} << "";
    QTest::newRow("case-sensitive") << list << QStringList{"http://Mirror/Debian"} << "";
    QTest::newRow("empty key: the first source")
        << "/var/lib/dpkg/status" << QStringList{"http://a", "http://b"} << "http://a";
    QTest::newRow("empty key, no sources") << "/var/lib/dpkg/status" << QStringList{} << "";
}

void TestControlRecords::repositoryUrl()
{
    QFETCH(QString, path);
    QFETCH(QStringList, sources);
    QFETCH(QString, url);
    QCOMPARE(ControlRecordParser::repositoryUrl(path, sources), url);
}

QTEST_GUILESS_MAIN(TestControlRecords)
#include "tst_controlrecords.moc"
