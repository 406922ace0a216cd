// SPDX-License-Identifier: GPL-3.0-or-later
// Repository URLs from APT's source lists.

#include "appmanagerjob.h"
#include "readertestutil.h"
#include "sourcelistreader.h"

#include <QTemporaryDir>
#include <QtTest>

class TestSourceLists : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data();
    void parse();
    void reloadOrder();
    void missingFiles();
};

void TestSourceLists::parse_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QStringList>("urls");

    QTest::newRow("deb and deb-src of one repository")
        << QByteArray("deb http://deb.example/debian stable main\ndeb-src http://deb.example/debian stable main\n")
        << QStringList{"http://deb.example/debian", "http://deb.example/debian"};
    QTest::newRow("comment in the first column only")
        << QByteArray("# deb http://a.example/x s m\n  # deb http://b.example/y s m\n#http://c.example\n")
        << QStringList{"http://b.example/y"};
    QTest::newRow("tabs do not separate words")
        << QByteArray("deb\thttp://a.example/x\ts m\nhttp://b.example/y\tstable\n")
        << QStringList{"http://b.example/y\tstable"};
    QTest::newRow("first http word of a line, https included, options passed over")
        << QByteArray("deb [arch=amd64 signed-by=/k.gpg] https://a.example/x http://b.example/y s m\n")
        << QStringList{"https://a.example/x"};
    QTest::newRow("runs of blanks, trailing slash kept")
        << QByteArray("deb   http://a.example/debian/   stable main\n") << QStringList{"http://a.example/debian/"};
    QTest::newRow("case-sensitive http") << QByteArray("deb HTTP://a.example/x s m\n") << QStringList{};
    QTest::newRow("local and optical sources name no URL")
        << QByteArray("deb file:/srv/repo ./\ndeb cdrom:[Debian 12]/ bookworm main\n") << QStringList{};
    QTest::newRow("deb822: the URIs line, first URI of it")
        << QByteArray("Types: deb deb-src\n# http://snapshot.example/archive\nURIs: http://deb.example/debian "
                      "http://mirror.example/debian\nSuites: bookworm\nComponents: main\n")
        << QStringList{"http://deb.example/debian"};
    QTest::newRow("carriage returns and no final line feed")
        << QByteArray("deb http://a.example/x s m\r\ndeb http://b.example/y s m")
        << QStringList{"http://a.example/x", "http://b.example/y"};
    QTest::newRow("empty") << QByteArray() << QStringList{};
}

void TestSourceLists::parse()
{
    QFETCH(QByteArray, data);
    QFETCH(QStringList, urls);
    QCOMPARE(SourceListReader::parse(data), urls);
}

void TestSourceLists::reloadOrder()
{
    // sources.list first, then sources.list.d file by file whatever the extension, names
    // compared without regard to case; no subfolders, no hidden files.
    QTemporaryDir root;
    const SystemPaths paths = SystemPaths::underRoot(root.path());
    writeFile(paths.aptSourcesList, "deb http://main.example/debian stable main\n");
    writeFile(paths.aptSourcesListDir + QStringLiteral("/b.list"), "deb http://b.example/x s m\n");
    writeFile(paths.aptSourcesListDir + QStringLiteral("/A.sources"), "Types: deb\nURIs: http://a.example/x\n");
    writeFile(paths.aptSourcesListDir + QStringLiteral("/c.list.disabled"), "deb http://c.example/x s m\n");
    writeFile(paths.aptSourcesListDir + QStringLiteral("/.hidden.list"), "deb http://hidden.example/x s m\n");
    writeFile(paths.aptSourcesListDir + QStringLiteral("/sub/d.list"), "deb http://sub.example/x s m\n");

    AppManagerJob job(paths);
    job.reloadSourceUrlList();
    QCOMPARE(job.sourceUrlList(), QStringList({"http://main.example/debian", "http://a.example/x", "http://b.example/x",
                                               "http://c.example/x"}));
    job.reloadSourceUrlList();
    QCOMPARE(job.sourceUrlList().size(), 4);
}

void TestSourceLists::missingFiles()
{
    QTemporaryDir root;
    const SystemPaths paths = SystemPaths::underRoot(root.path());
    writeFile(paths.aptSourcesListDir + QStringLiteral("/only.list"), "deb http://only.example/x s m\n");

    AppManagerJob job(paths);
    LogCapture log;
    job.reloadSourceUrlList();
    QCOMPARE(job.sourceUrlList(), QStringList{"http://only.example/x"});
    QCOMPARE(
        log.lines(),
        QStringList({
            QStringLiteral("QList<QString> AppManagerJob::readSourceUrlList(const QString&) \"%1\" open failed!")
                .arg(paths.aptSourcesList),
            QStringLiteral("void AppManagerJob::reloadSourceUrlList() \"%1/only.list\"").arg(paths.aptSourcesListDir),
        }));
    QVERIFY(job.readSourceUrlList(root.filePath(QStringLiteral("nothing"))).isEmpty());
}

QTEST_GUILESS_MAIN(TestSourceLists)
#include "tst_sourcelists.moc"
