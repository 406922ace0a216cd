// SPDX-License-Identifier: GPL-3.0-or-later
// Repository URLs from APT's source lists.

#include "apt/sourcelistreader.h"
#include "readertestutil.h"
#include "worker/appmanagerjob.h"

#include <QTemporaryDir>
#include <QtTest>

// Gives source list text to SourceListReader and AppManagerJob and compares the addresses that
// come back. The table tests take the steps one by one: the two file formats, the address packages
// can be downloaded from, and the file names that count. reloadOrder() and missingFiles() then run
// the whole reload, where these steps meet with the order of the files. Tests that need files
// write them under a temporary root of their own and pass its SystemPaths on, so the machine's own
// lists play no part.
class TestSourceLists : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data();
    void parse();
    void parseDeb822_data();
    void parseDeb822();
    void downloadBase_data();
    void downloadBase();
    void sourceFileNames_data();
    void sourceFileNames();
    void reloadOrder();
    void missingFiles();
};

void TestSourceLists::parse_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QStringList>("urls");

    // One address per line, repeats kept: two lines for one repository give it twice.
    QTest::newRow("deb and deb-src of one repository")
        << QByteArray("deb http://deb.example/debian stable main\ndeb-src http://deb.example/debian stable main\n")
        << QStringList{"http://deb.example/debian", "http://deb.example/debian"};
    // A # ends the line wherever it stands, so of five addresses just the one before the last # is
    // left.
    QTest::newRow("comments: in the first column, after blanks, at the line's end")
        << QByteArray("# deb http://a.example/x s m\n  # deb http://b.example/y s m\n#http://c.example\n"
                      "deb http://d.example/z s m # deb http://e.example/w s m\n")
        << QStringList{"http://d.example/z"};
    // The second line has an address but no type word, so it gives nothing.
    QTest::newRow("tabs separate words as blanks do")
        << QByteArray("deb\thttp://a.example/x\ts m\nhttp://b.example/y\tstable\n")
        << QStringList{"http://a.example/x"};
    // The options reach to the closing bracket. "[ arch=amd64 ]" is three words, so skipping a
    // single word would not find the address.
    QTest::newRow("options before the address, bracketed with or without blanks")
        << QByteArray("deb [arch=amd64 signed-by=/k.gpg] https://a.example/x s m\n"
                      "deb [ arch=amd64 ] http://b.example/y s m\ndeb [arch=i386]\thttp://c.example/z s\n")
        << QStringList{"https://a.example/x", "http://b.example/y", "http://c.example/z"};
    // The first word after the type and options is the address; what follows is not looked at as
    // one, even if it has the form.
    QTest::newRow("a further address on the line is a suite or component")
        << QByteArray("deb https://a.example/x http://b.example/y s m\n") << QStringList{"https://a.example/x"};
    QTest::newRow("runs of blanks, trailing slash kept")
        << QByteArray("deb   http://a.example/debian/   stable main\n") << QStringList{"http://a.example/debian/"};
    // Three lines fall out: the first for its type, the second for having none, the third for
    // lacking a suite. The last shows that a suite without components is enough.
    QTest::newRow("only deb and deb-src lines, with an address and a suite")
        << QByteArray("rpm http://a.example/x s m\nhttp://b.example/y s m\ndeb http://c.example/z\n"
                      "deb-src http://d.example/w s\n")
        << QStringList{"http://d.example/w"};
    // The optical disc's address has blanks inside its brackets and has to come back whole, so
    // blanks alone cannot divide the words.
    QTest::newRow("every kind of address: https, mirror lists, local and optical")
        << QByteArray("deb https://a.example/x s m\ndeb mirror+http://m.example/list.txt s m\n"
                      "deb mirror+file:/etc/apt/mirrors/debian.list s m\ndeb file:/srv/repo ./\n"
                      "deb cdrom:[Debian GNU/Linux 12 _Bookworm_]/ bookworm main\n")
        << QStringList{"https://a.example/x", "mirror+http://m.example/list.txt",
                       "mirror+file:/etc/apt/mirrors/debian.list", "file:/srv/repo",
                       "cdrom:[Debian GNU/Linux 12 _Bookworm_]/"};
    // The carriage return is no part of any word, and the last line counts though nothing ends it.
    QTest::newRow("carriage returns and no final line feed")
        << QByteArray("deb http://a.example/x s m\r\ndeb http://b.example/y s m")
        << QStringList{"http://a.example/x", "http://b.example/y"};
    // No text gives an empty list, not a list with one empty address.
    QTest::newRow("empty") << QByteArray() << QStringList{};
}

void TestSourceLists::parse()
{
    QFETCH(QByteArray, data);
    QFETCH(QStringList, urls);
    // Without a file name the text is read in the one-line format; the call below shows that a
    // name ending in .list chooses the same.
    QCOMPARE(SourceListReader::parse(data), urls);
    QCOMPARE(SourceListReader::parse(data, QStringLiteral("x.list")), urls);
}

void TestSourceLists::parseDeb822_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QStringList>("urls");

    // Each address comes once although Types names two kinds, unlike the one-line format, where
    // each line adds its own. A comment between fields does not end the stanza.
    QTest::newRow("every URI of a stanza, comments between its lines")
        << QByteArray("Types: deb deb-src\n# http://snapshot.example/archive\nURIs: http://deb.example/debian "
                      "http://mirror.example/debian\nSuites: bookworm\nComponents: main\n")
        << QStringList{"http://deb.example/debian", "http://mirror.example/debian"};
    // A line that starts with a blank or a tab continues the field above it, and the field's own
    // line may be empty.
    QTest::newRow("URIs over several lines, field names in any case")
        << QByteArray("types: deb\nuris:\n https://a.example/x\n\thttps://b.example/y\nsuites: s\n")
        << QStringList{"https://a.example/x", "https://b.example/y"};
    // Enabled may come before or after the addresses, so a stanza can be judged only when it has
    // been read to its end.
    QTest::newRow("stanzas in order, Enabled: no passed over")
        << QByteArray("Types: deb\nURIs: http://a.example/x\nSuites: s\n\n"
                      "Enabled: no\nTypes: deb\nURIs: http://off.example/x\nSuites: s\n\n"
                      "Types: deb\nURIs: http://b.example/y\nSuites: s\nEnabled: yes\n")
        << QStringList{"http://a.example/x", "http://b.example/y"};
    // A stanza without Types is dropped like one of a foreign type. The last one has no Suites and
    // still counts; the one-line format asks for a suite.
    QTest::newRow("stanzas of other types, and without Types")
        << QByteArray("Types: rpm\nURIs: http://a.example/x\n\nURIs: http://b.example/y\n\n"
                      "Types: deb-src\nURIs: http://c.example/z\n")
        << QStringList{"http://c.example/z"};
    // Commented lines leave the first stanza without fields, and it adds nothing.
    QTest::newRow("a commented-out stanza")
        << QByteArray("#Types: deb\n#URIs: http://a.example/x\n\nTypes: deb\nURIs: file:/srv/repo\n")
        << QStringList{"file:/srv/repo"};
}

void TestSourceLists::parseDeb822()
{
    QFETCH(QByteArray, data);
    QFETCH(QStringList, urls);
    QCOMPARE(SourceListReader::parseDeb822(data), urls);
    // The ending .sources chooses this format, so both calls have to agree.
    QCOMPARE(SourceListReader::parse(data, QStringLiteral("/etc/apt/sources.list.d/debian.sources")), urls);
}

void TestSourceLists::downloadBase_data()
{
    QTest::addColumn<QString>("uri");
    QTest::addColumn<QString>("base");

    // Without the slash at its end, a base can be joined to a path with exactly one.
    QTest::newRow("http, trailing slash dropped") << "http://deb.example/debian/"
                                                  << "http://deb.example/debian";
    QTest::newRow("https") << "https://deb.example/debian"
                           << "https://deb.example/debian";
    // The first address of the list written in downloadBase() is taken, without the priority after
    // the tab and without its last slash.
    QTest::newRow("mirror list in a local file") << "mirror+file:/etc/apt/mirrors/debian.list"
                                                 << "https://first.example/debian";
    QTest::newRow("mirror list APT fetched") << "mirror+http://mirrors.example/debian.txt"
                                             << "http://fetched.example/debian";
    // No file of that name is written, so there is no mirror to choose and the base is empty.
    QTest::newRow("mirror list APT has not fetched") << "mirror+https://mirrors.example/none.txt"
                                                     << "";
    // An empty base means that packages cannot be downloaded over http or https from there; the
    // next rows give the same.
    QTest::newRow("local repository") << "file:/srv/repo"
                                      << "";
    QTest::newRow("optical disc") << "cdrom:[Debian 12]/"
                                  << "";
    // The scheme is compared as a whole: http after the plus sign does not make it a download
    // address.
    QTest::newRow("other methods") << "tor+http://onion.example/debian"
                                   << "";
}

void TestSourceLists::downloadBase()
{
    QFETCH(QString, uri);
    QFETCH(QString, base);

    QTemporaryDir root;
    // Every path of the reader now lies below the temporary folder, also the absolute one inside a
    // mirror+file address.
    const SystemPaths paths = SystemPaths::underRoot(root.path());
    QVERIFY(TestFiles::write(
        root.filePath(QStringLiteral("etc/apt/mirrors/debian.list")),
        "# the mirrors, best first\nhttps://first.example/debian/\tpriority:1\nhttp://second.example/debian\n"));
    QVERIFY(TestFiles::write(paths.aptListsDir + QStringLiteral("/auxfiles/mirrors.example_debian.txt"),
                             "http://fetched.example/debian\n"));
    QCOMPARE(SourceListReader::downloadBase(uri, paths), base);
}

void TestSourceLists::sourceFileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("read");

    QTest::newRow("list") << "vendor.list" << true;
    QTest::newRow("sources") << "debian.sources" << true;
    // The ending has to be the last part of the name; .list in the middle is not enough, as the
    // next rows show too.
    QTest::newRow("saved copy") << "vendor.list.save" << false;
    QTest::newRow("switched off") << "vendor.list.disabled" << false;
    QTest::newRow("dpkg's old copy") << "debian.sources.dpkg-old" << false;
    QTest::newRow("editor's backup") << "vendor.list~" << false;
    // The ending is right; the blank in the name rules it out.
    QTest::newRow("characters APT refuses") << "my vendor.list" << false;
    QTest::newRow("no name before the suffix") << ".list" << false;
}

void TestSourceLists::sourceFileNames()
{
    QFETCH(QString, name);
    QFETCH(bool, read);
    QCOMPARE(SourceListReader::isSourceFileName(name), read);
}

void TestSourceLists::reloadOrder()
{
    // sources.list first, then the *.list and *.sources files of sources.list.d, names
    // compared without regard to case; no subfolders, no hidden files.
    QTemporaryDir root;
    const SystemPaths paths = SystemPaths::underRoot(root.path());
    QVERIFY(TestFiles::write(paths.aptSourcesList, "deb http://main.example/debian stable main\n"));
    // Written before A.sources but expected after it, so the result cannot follow the order of
    // writing.
    QVERIFY(TestFiles::write(paths.aptSourcesListDir + QStringLiteral("/b.list"), "deb http://b.example/x s m\n"));
    // Both formats share one order by name: this file comes before b.list although its ending
    // differs.
    QVERIFY(TestFiles::write(paths.aptSourcesListDir + QStringLiteral("/A.sources"),
                             "Types: deb\nURIs: http://a.example/x\nSuites: s\n"));
    // This file and the two after it each have an address of their own, so one that was read by
    // mistake would show in the result.
    QVERIFY(
        TestFiles::write(paths.aptSourcesListDir + QStringLiteral("/c.list.disabled"), "deb http://c.example/x s m\n"));
    QVERIFY(TestFiles::write(paths.aptSourcesListDir + QStringLiteral("/.hidden.list"),
                             "deb http://hidden.example/x s m\n"));
    QVERIFY(
        TestFiles::write(paths.aptSourcesListDir + QStringLiteral("/sub/d.list"), "deb http://sub.example/x s m\n"));

    AppManagerJob job(paths);
    job.reloadSourceUrlList();
    QCOMPARE(job.sourceUrlList(),
             QStringList({"http://main.example/debian", "http://a.example/x", "http://b.example/x"}));
    // A second reload replaces the list: three addresses again, not six.
    job.reloadSourceUrlList();
    QCOMPARE(job.sourceUrlList().size(), 3);
}

void TestSourceLists::missingFiles()
{
    QTemporaryDir root;
    const SystemPaths paths = SystemPaths::underRoot(root.path());
    QVERIFY(
        TestFiles::write(paths.aptSourcesListDir + QStringLiteral("/only.list"), "deb http://only.example/x s m\n"));

    AppManagerJob job(paths);
    // Made after the job, so it holds what the reload writes and nothing from setting up.
    LogCapture log;
    job.reloadSourceUrlList();
    // A missing sources.list does not stop the reload; the files of the folder are still read.
    QCOMPARE(job.sourceUrlList(), QStringList{"http://only.example/x"});
    // The whole lines are compared, with the functions' signatures and the quotes Qt puts around
    // text, so renaming a function or changing its parameters changes them. The failure comes
    // first because sources.list is read first.
    QCOMPARE(
        log.lines(),
        QStringList({
            QStringLiteral("QList<QString> AppManagerJob::readSourceUrlList(const QString&) \"%1\" open failed! "
                           "\"No such file or directory\"")
                .arg(paths.aptSourcesList),
            QStringLiteral("void AppManagerJob::reloadSourceUrlList() \"%1/only.list\"").arg(paths.aptSourcesListDir),
        }));
    // A missing file gives an empty list to a direct caller as well. The call comes after the log
    // has been compared, so what it writes is not counted.
    QVERIFY(job.readSourceUrlList(root.filePath(QStringLiteral("nothing"))).isEmpty());
}

// Runs on a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(TestSourceLists)
#include "tst_sourcelists.moc"
