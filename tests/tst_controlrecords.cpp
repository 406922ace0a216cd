// SPDX-License-Identifier: GPL-3.0-or-later
// Control records of dpkg's status file and APT's package lists, and the repository a
// package list belongs to.

#include "apt/aptlistname.h"
#include "apt/controlrecordparser.h"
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
    void fileNameForm_data();
    void fileNameForm();
    void sourceOfList_data();
    void sourceOfList();
    void listSelection_data();
    void listSelection();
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
    QTest::newRow("the strongest digest, in any order")
        << QByteArray("Package: a\nMD5sum: m5\nSHA256: s256\nSHA1: s1\n\n"
                      "Package: b\nSHA1: s1\nMD5sum: m5\n\n"
                      "Package: c\nmd5sum: m5\n\n"
                      "Package: d\nSHA256:\nMD5sum: m5\n\n")
        << ""
        << QStringList{"pkgName=a | sha256=s256", "pkgName=b | sha1=s1", "pkgName=c | md5sum=m5",
                       "pkgName=d | md5sum=m5"};
    QTest::newRow("value after the first colon and blank")
        << QByteArray("Package: a\nDepends: b: c, d\nHomepage: http://x: y\n\n") << ""
        << QStringList{"pkgName=a | homepage=http://x: y | depends=b: c, d"};
    QTest::newRow("names in any case, values without blanks around them")
        << QByteArray("package:a\nVersion:1 \nversion: \t2\nARCHITECTURE:  all\n\n") << ""
        << QStringList{"pkgName=a | arch=all | version=2"};
    QTest::newRow("continuation lines start with a blank or a tab")
        << QByteArray("Package: a\nDescription: short\n blank\n\ttab\n\n") << ""
        << QStringList{"pkgName=a | description=short\n blank\ttab"};
    QTest::newRow("a line of blanks ends the record")
        << QByteArray("Package: a\nDescription: one\n \t\nPackage: b\n\n") << ""
        << QStringList{"pkgName=a | description=one\n", "pkgName=b"};
    QTest::newRow("a line without a colon is passed over, and so are its continuations")
        << QByteArray("Package: a\nnonsense\n more\nVersion: 1\n\n") << "" << QStringList{"pkgName=a | version=1"};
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
    QTest::newRow("filename of a repository without download address")
        << QByteArray("Package: a\nFilename: pool/a.deb\n\n") << "" << QStringList{"pkgName=a"};
    QTest::newRow("status: not-installed and config-files left out, other states kept")
        << QByteArray("Package: inst\nStatus: install ok installed\n\n"
                      "Package: conf\nStatus: deinstall ok config-files\n\n"
                      "Package: gone\nStatus: purge ok not-installed\n\n"
                      "Package: unpacked\nStatus: install ok unpacked\n\n"
                      "Package: half\nStatus: install reinstreq half-installed\n\n"
                      "Package: pending\nStatus: hold ok triggers-pending\n\n")
        << "" << QStringList{"pkgName=inst", "pkgName=unpacked", "pkgName=half", "pkgName=pending"};
    QTest::newRow("state is the third word, not any word")
        << QByteArray("Package: a\nStatus: deinstall ok installed\n\n") << "" << QStringList{"pkgName=a"};
    QTest::newRow("a status that is not dpkg's three words: left out")
        << QByteArray("Package: one\nStatus: installed\n\nPackage: garbage\nStatus: garbage\n\n"
                      "Package: order\nStatus: installed ok install\n\nPackage: case\nStatus: Install ok installed\n\n"
                      "Package: four\nStatus: install ok installed now\n\nPackage: empty\nStatus:\n\n"
                      "Package: kept\nStatus: install  ok\tinstalled\n\n")
        << "" << QStringList{"pkgName=kept"};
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
            data += "Package: long\nDepends: " + QByteArray(900 << 10, 'x') + "\n\n";
    }
    QBuffer device(&data);
    QVERIFY(device.open(QIODevice::ReadOnly));
    QList<AM::PkgInfo> fromDevice;
    ControlRecordParser::parse(device, QStringLiteral("http://r"), ControlRecordParser::appendTo(fromDevice), nullptr,
                               64 << 10);
    const QList<AM::PkgInfo> fromBytes = ControlRecordParser::parse(data, QStringLiteral("http://r"));
    QCOMPARE(fromDevice.size(), 30001);
    QCOMPARE(fromBytes.size(), fromDevice.size());
    for (int i = 0; i < fromBytes.size(); ++i)
        QCOMPARE(describe(fromDevice.at(i)), describe(fromBytes.at(i)));
    QCOMPARE(fromDevice.at(20001).depends.size(), 900 << 10);

    QCOMPARE(fromDevice.at(29999).maintainer, QStringLiteral("Team 5999"));
}

void TestControlRecords::fileNameForm_data()
{
    QTest::addColumn<QString>("uri");
    QTest::addColumn<QString>("form");

    QTest::newRow("http") << "http://deb.debian.org/debian"
                          << "deb.debian.org_debian";
    QTest::newRow("https, trailing slash") << "https://deb.example/debian/"
                                           << "deb.example_debian";
    QTest::newRow("port") << "http://localhost:3142/debian"
                          << "localhost:3142_debian";
    QTest::newRow("user and password") << "https://user:secret@repo.example/apt"
                                       << "repo.example_apt";
    QTest::newRow("underscore quoted") << "http://repo.example/my_repo"
                                       << "repo.example_my%5frepo";
    QTest::newRow("other quoted characters") << "http://repo.example/a~b=c"
                                             << "repo.example_a%7eb%3dc";
    QTest::newRow("mirror list") << "mirror+https://mirrors.example/debian.list"
                                 << "mirrors.example_debian.list";
    QTest::newRow("local folder") << "file:/srv/repo"
                                  << "_srv_repo";
    QTest::newRow("local folder, three slashes") << "file:///srv/repo/"
                                                 << "_srv_repo";
    QTest::newRow("IPv6 address") << "http://[::1]:8080/debian"
                                  << "::1:8080_debian";
    QTest::newRow("host alone") << "http://repo.example"
                                << "repo.example";
}

void TestControlRecords::fileNameForm()
{
    QFETCH(QString, uri);
    QFETCH(QString, form);
    QCOMPARE(AptListName::fileNameForm(uri), form);
}

void TestControlRecords::sourceOfList_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("sources");
    QTest::addColumn<int>("source");

    const QString main =
        QStringLiteral("/var/lib/apt/lists/deb.debian.org_debian_dists_bookworm_main_binary-amd64_Packages");
    QTest::newRow("security listed first")
        << main << QStringList{"http://deb.debian.org/debian-security", "http://deb.debian.org/debian"} << 1;
    QTest::newRow("security's own list")
        << "/l/deb.debian.org_debian-security_dists_bookworm-security_main_binary-amd64_Packages.lz4"
        << QStringList{"http://deb.debian.org/debian", "http://deb.debian.org/debian-security"} << 1;
    QTest::newRow("mirror path that is a prefix of another")
        << "/l/mirror_debian_dists_sid_main_binary-amd64_Packages"
        << QStringList{"http://mirror/debian-ports", "http://mirror/debian/ports", "http://mirror/debian"} << 2;
    QTest::newRow("the longer path where both name it")
        << "/l/mirror_debian_ports_dists_sid_main_binary-amd64_Packages"
        << QStringList{"http://mirror/debian", "http://mirror/debian/ports"} << 1;
    QTest::newRow("https") << main << QStringList{"https://deb.debian.org/debian"} << 0;
    QTest::newRow("a port") << "/l/localhost:3142_debian_dists_bookworm_main_binary-amd64_Packages"
                            << QStringList{"http://localhost/debian", "http://localhost:3142/debian"} << 1;
    QTest::newRow("a user part") << main << QStringList{"http://me:pw@deb.debian.org/debian"} << 0;
    QTest::newRow("trailing slash") << main << QStringList{"http://deb.debian.org/debian/"} << 0;
    QTest::newRow("underscore written %5f")
        << "/l/repo.example_my%5frepo_dists_stable_main_binary-amd64_Packages"
        << QStringList{"http://repo.example/my/repo", "http://repo.example/my_repo"} << 1;
    QTest::newRow("flat repository") << "/l/repo.example_flat_._Packages" << QStringList{"http://repo.example/flat"}
                                     << 0;
    QTest::newRow("local repository") << "/l/_srv_repo_dists_stable_main_binary-amd64_Packages"
                                      << QStringList{"file:/srv/repo"} << 0;
    QTest::newRow("equal sources: the first")
        << main << QStringList{"http://deb.debian.org/debian", "https://deb.debian.org/debian/"} << 0;
    QTest::newRow("case-sensitive") << main << QStringList{"http://Deb.Debian.org/Debian"} << -1;
    QTest::newRow("no source names it") << main << QStringList{"http://elsewhere/debian"} << -1;
    QTest::newRow("no sources") << main << QStringList{} << -1;
}

void TestControlRecords::sourceOfList()
{
    QFETCH(QString, list);
    QFETCH(QStringList, sources);
    QFETCH(int, source);
    QCOMPARE(AptListName::sourceOf(list, sources), source);
}

void TestControlRecords::listSelection_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("packageLists");
    QTest::addColumn<QStringList>("translations");

    QTest::newRow("plain over compressed, each list once")
        << QStringList{"a_dists_s_main_binary-amd64_Packages",     "a_dists_s_main_binary-amd64_Packages.lz4",
                       "b_dists_s_main_binary-amd64_Packages.gz",  "b_dists_s_main_binary-amd64_Packages.xz",
                       "c_dists_s_main_binary-amd64_Packages.zst", "d_dists_s_main_binary-amd64_Packages.bz2"}
        << QStringList{"a_dists_s_main_binary-amd64_Packages", "b_dists_s_main_binary-amd64_Packages.gz",
                       "c_dists_s_main_binary-amd64_Packages.zst", "d_dists_s_main_binary-amd64_Packages.bz2"}
        << QStringList{};
    QTest::newRow("translations beside, other files left")
        << QStringList{"a_dists_s_InRelease",
                       "a_dists_s_main_i18n_Translation-en.lz4",
                       "a_dists_s_main_i18n_Translation-zh%5fCN",
                       "a_dists_s_main_binary-amd64_Packages.lz4",
                       "a_dists_s_main_binary-amd64_Packages.diff_Index",
                       "a_dists_s_contrib_binary-amd64_packages",
                       "a_dists_s_main_binary-amd64_Packages.lz4.part",
                       "lock"}
        << QStringList{"a_dists_s_main_binary-amd64_Packages.lz4"}
        << QStringList{"a_dists_s_main_i18n_Translation-en.lz4", "a_dists_s_main_i18n_Translation-zh%5fCN"};
}

void TestControlRecords::listSelection()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, packageLists);
    QFETCH(QStringList, translations);
    const AptListName::Selection selection = AptListName::select(names);
    QCOMPARE(selection.packageLists, packageLists);
    QCOMPARE(selection.translations, translations);
}

QTEST_GUILESS_MAIN(TestControlRecords)
#include "tst_controlrecords.moc"
