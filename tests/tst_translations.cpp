// SPDX-License-Identifier: GPL-3.0-or-later
// Long and translated descriptions from APT's Translation files, and a reload on a tree
// whose files are pipes, endless devices, hostile names and overlong lines.

#include "apt/controlrecordparser.h"
#include "apt/descriptiontranslations.h"
#include "catalogue/installedpkgmerge.h"
#include "io/regularfile.h"
#include "readertestutil.h"
#include "worker/appmanagerjob.h"

#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The digest ties a record to its translation: aaaa has a text in en, zh_CN and zh, bbbb in en
// alone, dddd in zh alone. cccc occurs in no translation, and no-digest has nothing to look up, so
// both must keep the text written here.
const QByteArray list = "Package: both\nVersion: 1\nDescription: short both\nDescription-md5: aaaa\n\n"
                        "Package: only-en\nVersion: 1\nDescription: short en\nDescription-md5: bbbb\n\n"
                        "Package: other-digest\nVersion: 1\nDescription: own text\nDescription-md5: cccc\n\n"
                        "Package: no-digest\nVersion: 1\nDescription: kept\n more\n\n"
                        "Package: zh-only\nVersion: 1\nDescription: short zh\nDescription-md5: dddd\n\n";
// The entry for other-digest carries ffff where the list has cccc, so the package name matches but
// the digest does not.
const QByteArray english = "Package: both\nDescription-md5: aaaa\nDescription-en: both in English\n long line\n .\n\n"
                           "Package: only-en\nDescription-md5: bbbb\nDescription-en: only English\n text\n\n"
                           "Package: other-digest\nDescription-md5: ffff\nDescription-en: a newer text\n\n";
const QByteArray chinese = "Package: both\nDescription-md5: aaaa\nDescription-zh_CN: 两者\n 中文长描述\n\n";
// The text for both says "should not be chosen". That holds for zh_CN, which has its own entry;
// the zh_TW row does expect it, because zh ranks above en there and none of the files is zh_TW.
const QByteArray zh = "Package: zh-only\nDescription-md5: dddd\nDescription-zh: 中文\n 只有 zh\n\n"
                      "Package: both\nDescription-md5: aaaa\nDescription-zh: 不应选中\n\n";

// The files read in the order of their names, or the other way round: the choice is the same.
QMap<QString, QString> descriptions(const QString &locale, bool reversed = false)
{
    // The languages come in order of preference, and that order, not the order of the reads below,
    // decides which text wins.
    DescriptionTranslations translations(DescriptionTranslations::languagesFor(locale));
    QList<QPair<QByteArray, QString>> files = {
        {english, QStringLiteral("en")}, {chinese, QStringLiteral("zh_CN")}, {zh, QStringLiteral("zh")}};
    if (reversed)
        std::reverse(files.begin(), files.end());
    // All three files are read whatever the locale, so texts in a language the locale does not
    // list must be passed over. Under C, for instance, zh-only keeps its own short text.
    for (const auto &file : qAsConst(files))
        translations.read(file.first, file.second);
    QMap<QString, QString> result;
    QList<AM::PkgInfo> records;
    // The translations must be read before this call: the parser gets them as an argument, and the
    // records come out with their descriptions already chosen.
    ControlRecordParser::parse(list.constData(), list.size(), QStringLiteral("http://r"),
                               ControlRecordParser::appendTo(records), &translations);
    // The suffix puts the descriptionTranslated flag into the compared string, so one comparison
    // checks both the text and where it came from.
    for (const AM::PkgInfo &record : records)
        result.insert(record.pkgName, record.description + (record.descriptionTranslated ? "|translated" : ""));
    return result;
}

// Across several of the reader's 64 KiB blocks.
const qint64 kReadBound = 3 * 64 * 1024 + 5;

// A failed check in here returns from this helper only. The test that called it is marked as
// failed but carries on with its next line.
void makeFifo(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    // Mode 0600 leaves the pipe readable to the user running the test, so a refusal comes from the
    // kind of file and not from its permissions.
    QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
}

void makeLink(const QString &target, const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    // The first argument is what the link points to, the second the link itself.
    QVERIFY(QFile::link(target, path));
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot whose name ends in
// _data supplies the rows for the slot it is named after. The class has no fields: each test
// builds its own input, so none depends on an earlier one.
class TestTranslations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void languages_data();
    void languages();
    void matching_data();
    void matching();
    void manyEntries_data();
    void manyEntries();
    void installedTakesTheRepositoryText();
    void fileLanguage();
    void hostileTree();
    void regularFileBounds_data();
    void regularFileBounds();
};

void TestTranslations::languages_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("languages");
    QTest::newRow("zh_CN") << "zh_CN" << QStringList{"zh_CN", "zh", "en"};
    QTest::newRow("de_DE") << "de_DE" << QStringList{"de_DE", "de", "en"};
    // The base language and the closing en are the same here, so en must be listed once and not
    // twice.
    QTest::newRow("en_GB") << "en_GB" << QStringList{"en_GB", "en"};
    QTest::newRow("C") << "C" << QStringList{"en"};
}

void TestTranslations::languages()
{
    QFETCH(QString, locale);
    QFETCH(QStringList, languages);
    QCOMPARE(DescriptionTranslations::languagesFor(locale), languages);
}

void TestTranslations::matching_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("package");
    QTest::addColumn<QString>("description");

    QTest::newRow("zh_CN over en") << "zh_CN"
                                   << "both" << QString::fromUtf8("两者\n 中文长描述|translated");
    QTest::newRow("zh as the fallback of zh_CN") << "zh_CN"
                                                 << "zh-only" << QString::fromUtf8("中文\n 只有 zh|translated");
    QTest::newRow("only in en") << "zh_CN"
                                << "only-en"
                                << "only English\n text|translated";
    // A matching name is not enough without the digest. A description of a single line comes out
    // with a line break at its end, hence "own text\n".
    QTest::newRow("a digest that does not match: the list's own text") << "zh_CN"
                                                                       << "other-digest"
                                                                       << "own text\n";
    QTest::newRow("no digest: the list's own long text") << "zh_CN"
                                                         << "no-digest"
                                                         << "kept\n more";
    // The break after the first line is kept, while later lines are joined on with their leading
    // space: " long line" and " ." become " long line .".
    QTest::newRow("C locale takes en") << "C"
                                       << "both"
                                       << "both in English\n long line .|translated";
    // The digest dddd occurs only in the zh file, which C does not list, and en has no entry for
    // it, so the list's own text remains.
    QTest::newRow("C locale: no Chinese") << "C"
                                          << "zh-only"
                                          << "short zh\n";
    QTest::newRow("zh_TW: zh, then en") << "zh_TW"
                                        << "both" << QString::fromUtf8("不应选中\n|translated");
}

void TestTranslations::matching()
{
    QFETCH(QString, locale);
    QFETCH(QString, package);
    QFETCH(QString, description);
    QCOMPARE(descriptions(locale).value(package), description);
    // The same rows with the files read in reverse order, zh first and en last, must give the same
    // text.
    QCOMPARE(descriptions(locale, true).value(package), description);
}

void TestTranslations::manyEntries_data()
{
    QTest::addColumn<bool>("reversed");
    QTest::newRow("en read first") << false;
    QTest::newRow("zh_CN read first") << true;
}

// Large files: every description of Translation-en a second time, megabytes later, and a
// third of them in Translation-zh_CN. The first text stays, the Chinese one over both,
// whichever file is read first.
void TestTranslations::manyEntries()
{
    QFETCH(bool, reversed);
    const int count = 20000;
    // Entry 0 has a name outside ASCII: the file holds it as UTF-8 bytes while find() is given a
    // QString, so the lookup has to bring both to one form.
    auto nameOf = [](int i) { return i == 0 ? QString::fromUtf8("paquet-é") : QStringLiteral("pkg%1").arg(i); };
    // Hexadecimal padded with zeros to 32 characters, the length of an MD5 digest. Entry 255 gets
    // thirty zeros and "ff", so digests differ only in their last characters.
    auto digestOf = [](int i) { return QByteArray::number(i, 16).rightJustified(32, '0'); };
    QByteArray english;
    QByteArray chinese;
    // All entries of the first round are written before any of the second, which puts each
    // duplicate half the file away from its original.
    for (const char *round : {"first", "second"}) {
        for (int i = 0; i < count; ++i) {
            english += "Package: " + nameOf(i).toUtf8() + "\nDescription-md5: " + digestOf(i)
                       + "\nDescription-en: " + round + ' ' + QByteArray::number(i) + "\n line\n\n";
        }
    }
    for (int i = 0; i < count; i += 3) {
        chinese += "Package: " + nameOf(i).toUtf8() + "\nDescription-md5: " + digestOf(i)
                   + "\nDescription-zh_CN: " + QString::fromUtf8("中文 %1").arg(i).toUtf8() + "\n\n";
    }
    // Guards the test itself: should the entries get shorter, this fails before the input stops
    // being several megabytes long.
    QVERIFY(english.size() > 3 * (1 << 20));

    DescriptionTranslations translations(DescriptionTranslations::languagesFor(QStringLiteral("zh_CN")));
    // Every third entry from 0 to 19998 makes 6667, which is (20000 + 2) / 3 in whole numbers.
    if (reversed)
        QCOMPARE(translations.read(chinese, QStringLiteral("zh_CN")), (count + 2) / 3);
    // The result counts the entries found in the file, not the texts that win: it is 40000
    // although the second round changes nothing, and also when zh_CN texts are already in place.
    QCOMPARE(translations.read(english, QStringLiteral("en")), 2 * count);
    if (!reversed)
        QCOMPARE(translations.read(chinese, QStringLiteral("zh_CN")), (count + 2) / 3);
    // Entry 3 must give "中文 3" with a line break, entry 4 "first 4" with its second line. A
    // "second" anywhere would mean that a later duplicate had replaced the earlier text.
    for (int i = 0; i < count; ++i) {
        const QString expected =
            i % 3 == 0 ? QString::fromUtf8("中文 %1\n").arg(i) : QStringLiteral("first %1\n line").arg(i);
        QCOMPARE(translations.find(nameOf(i), digestOf(i)).toString(), expected);
    }
    // Both halves exist, but in different entries; only the pair counts.
    QVERIFY(translations.find(nameOf(1), digestOf(2)).isNull());
    // "pkg" is merely the beginning of stored names, and a beginning must not match.
    QVERIFY(translations.find(QStringLiteral("pkg"), digestOf(1)).isNull());
    // The name and the digest stay apart: "pkg" + "1…" is not "pkg1" + "…".
    QVERIFY(translations.find(QStringLiteral("pkg"), '1' + digestOf(1)).isNull());
}

void TestTranslations::installedTakesTheRepositoryText()
{
    AM::AppInfo app;
    AM::PkgInfo offered;
    offered.version = QStringLiteral("2");
    offered.description = QString::fromUtf8("中文\n 长");
    offered.descriptionTranslated = true;
    AM::PkgInfo plain;
    plain.version = QStringLiteral("1");
    plain.description = QStringLiteral("short\n");
    // The entry that matches version 2 comes second, so taking the first one of the list would
    // fail the check below.
    app.pkgInfoList = {plain, offered};

    AM::PkgInfo installed;
    installed.pkgName = QStringLiteral("a");
    installed.version = QStringLiteral("2");
    installed.description = QStringLiteral("English\n long");
    InstalledPkgMerge::merge(app, installed);
    QCOMPARE(app.installedPkgInfo.description, offered.description);

    // A repository text that is no translation leaves the status file's whole text.
    installed.version = QStringLiteral("1");
    // The installed version now matches plain, whose descriptionTranslated is false. The call
    // works on the same app, so it also has to replace the description the first merge left.
    InstalledPkgMerge::merge(app, installed);
    QCOMPARE(app.installedPkgInfo.description, QStringLiteral("English\n long"));
}

void TestTranslations::fileLanguage()
{
    // APT turns the slashes of an address into underscores in these file names, so the underscore
    // of the language itself is written as %5f and has to be decoded.
    QCOMPARE(DescriptionTranslations::languageOfFile(
                 QStringLiteral("deb.debian.org_debian_dists_bookworm_main_i18n_Translation-zh%5fCN")),
             QStringLiteral("zh_CN"));
    QCOMPARE(DescriptionTranslations::languageOfFile(QStringLiteral("x_dists_s_main_i18n_Translation-en")),
             QStringLiteral("en"));
    QCOMPARE(DescriptionTranslations::languageOfFile(QStringLiteral("x_dists_s_main_binary-amd64_Packages")),
             QString());
}

void TestTranslations::hostileTree()
{
    // A FIFO and a link to /dev/zero at every read path, a "../" package name, a Status that
    // is not dpkg's and a line beyond the bound: the reload ends and reads the rest.
    QTemporaryDir root;
    // Every path used below lies under the temporary directory, so the test does not touch the
    // machine's own APT and dpkg files.
    const SystemPaths paths = SystemPaths::underRoot(root.path());
    QVERIFY(TestFiles::write(paths.aptSourcesList,
                             "deb http://good.example/debian s main\ndeb http://fifo.example/debian s main\n"
                             "deb http://zero.example/debian s main\n"));
    makeFifo(paths.aptSourcesListDir + QStringLiteral("/pipe.list"));
    makeLink(QStringLiteral("/dev/zero"), paths.aptSourcesListDir + QStringLiteral("/zero.sources"));
    // A link to a FIFO passes a listing of files; it is refused once opened.
    makeLink(paths.aptSourcesListDir + QStringLiteral("/pipe.list"),
             paths.aptSourcesListDir + QStringLiteral("/piped.sources"));
    const QString suffix = QStringLiteral("_debian_dists_s_main_binary-amd64_Packages");
    // The 3 MiB line must cost only the record "long", while the 900 KiB line of "after" must
    // pass. The record after the overlong one also shows that parsing picks up again at the next
    // record.
    QVERIFY(TestFiles::write(paths.aptListsDir + QStringLiteral("/good.example") + suffix,
                             "Package: good\nVersion: 1\n\nPackage: long\nVersion: 1\nDescription: x\n "
                                 + QByteArray(3 << 20, 'x')
                                 + "\n\nPackage: after\nVersion: 2\nDescription: within the bound\n "
                                 + QByteArray(900 << 10, 'y') + "\n\n"));
    makeFifo(paths.aptListsDir + QStringLiteral("/fifo.example") + suffix);
    QVERIFY(TestFiles::write(paths.aptSourcesList,
                             TestFiles::read(paths.aptSourcesList) + "deb http://link.example/debian s main\n"));
    // The pipe is reached through a link here, so unlike fifo.example it is opened and has to
    // leave a log line.
    makeLink(paths.aptListsDir + QStringLiteral("/fifo.example") + suffix,
             paths.aptListsDir + QStringLiteral("/link.example") + suffix);
    makeLink(QStringLiteral("/dev/zero"), paths.aptListsDir + QStringLiteral("/zero.example") + suffix);
    // The last two records are well formed; what is wrong with them is their .list file, made
    // below. They must therefore stay installed packages, just without files.
    QVERIFY(TestFiles::write(paths.dpkgStatusFile,
                             "Package: good\nStatus: install ok installed\nVersion: 1\n\n"
                             "Package: ../../../../tmp/x\nStatus: install ok installed\nVersion: 1\n\n"
                             "Package: garbage\nStatus: garbage\nVersion: 1\n\n"
                             "Package: piped\nStatus: install ok installed\nVersion: 1\n\n"
                             "Package: zeroed\nStatus: install ok installed\nVersion: 1\n\n"));
    QVERIFY(
        TestFiles::write(paths.dpkgInfoDir + QStringLiteral("/good.list"), "/usr/share/applications/pipe.desktop\n"));
    // The path in good.list is absolute, but it is looked up under the root, where this pipe lies.
    makeFifo(root.filePath(QStringLiteral("usr/share/applications/pipe.desktop")));
    makeFifo(paths.dpkgInfoDir + QStringLiteral("/piped.list"));
    makeLink(QStringLiteral("/dev/zero"), paths.dpkgInfoDir + QStringLiteral("/zeroed.list"));

    AppManagerJob job(paths);
    // Has to exist before the reload, whose log lines are counted at the end.
    LogCapture log;
    // Opening a pipe without a writer normally blocks, and /dev/zero has no end, so a reader that
    // took either as a plain file would keep this call from returning.
    job.reloadAppInfos();
    const QMap<QString, AM::AppInfo> map = job.getAppInfosMap();
    // QMap sorts its keys. "after" and "good" come from the list, "piped" and "zeroed" from the
    // status file alone; "long", "garbage" and the "../" name must be missing.
    QCOMPARE(map.keys(), QStringList({"after", "good", "piped", "zeroed"}));
    QVERIFY(map.value(QStringLiteral("good")).isInstalled);
    // The package still counts as installed; only its desktop entry is lost with the unreadable
    // file.
    QVERIFY(map.value(QStringLiteral("good")).desktopInfo.desktopPath.isEmpty());
    // 18 characters up to and including the leading space, plus 921600: the long line arrives
    // uncut.
    QCOMPARE(map.value(QStringLiteral("after")).pkgInfoList.value(0).description.size(),
             int(qstrlen("within the bound\n ")) + (900 << 10));
    QVERIFY(map.value(QStringLiteral("piped")).installedPkgInfo.installedFileList.isEmpty());

    const QStringList lines = log.lines();
    auto count = [&lines](const QString &text) {
        return int(std::count_if(lines.cbegin(), lines.cend(), [&](const QString &l) { return l.contains(text); }));
    };
    // FIFOs in the folders are not even listed; what is opened is refused with a log line.
    for (const QString &refused :
         {QStringLiteral("zero.sources\" open failed! \"not a regular file"),
          QStringLiteral("piped.sources\" open failed! \"not a regular file"),
          QStringLiteral("link.example_debian_dists_s_main_binary-amd64_Packages\" failed! \"not a regular file"),
          QStringLiteral("zero.example_debian_dists_s_main_binary-amd64_Packages\" failed! \"not a regular file"),
          QStringLiteral("pipe.desktop\" failed! \"not a regular file"),
          QStringLiteral("piped.list\" failed! \"not a regular file"),
          QStringLiteral("zeroed.list\" failed! \"not a regular file")})
        QVERIFY2(count(refused) >= 1, qPrintable(refused));
    QCOMPARE(count(QStringLiteral("records left out, with a line longer than")), 1);
    QCOMPARE(count(QStringLiteral("whose name is no package name: \"../../../../tmp/x\"")), 1);
    QCOMPARE(count(QStringLiteral("\"garbage\" whose Status is not dpkg's")), 1);
}

void TestTranslations::regularFileBounds_data()
{
    QTest::addColumn<QString>("kind");  // what lies at the path
    QTest::addColumn<qint64>("size");   // of a regular file
    QTest::addColumn<QString>("error"); // empty: read whole
    const qint64 bound = kReadBound;
    QTest::newRow("empty") << "file" << qint64(0) << "";
    QTest::newRow("at the bound") << "file" << bound << "";
    // With the bound at 196613 bytes, a file of 196614 must be refused as a whole and not cut
    // short.
    QTest::newRow("one byte beyond") << "file" << bound + 1 << QStringLiteral("larger than %1 bytes").arg(bound);
    QTest::newRow("a FIFO") << "fifo" << qint64(0) << "not a regular file";
    QTest::newRow("a link to /dev/zero") << "zero" << qint64(0) << "not a regular file";
    // The system's own wording for a missing file, so this row relies on English messages.
    QTest::newRow("nothing") << "none" << qint64(0) << "No such file or directory";
}

// What every reader of the system's files opens through: a regular file up to its bound.
void TestTranslations::regularFileBounds()
{
    QFETCH(QString, kind);
    QFETCH(qint64, size);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("entry"));
    // For the other kinds size is 0 and content stays unused. "none" matches no branch below, so
    // nothing is created at the path.
    QByteArray content(int(size), 'x');
    if (kind == QLatin1String("file"))
        QVERIFY(TestFiles::write(path, content));
    else if (kind == QLatin1String("fifo"))
        makeFifo(path);
    else if (kind == QLatin1String("zero"))
        makeLink(QStringLiteral("/dev/zero"), path);
    // Filled beforehand to show both outcomes: a refused read must leave the buffer alone, and
    // reading an empty file must clear it.
    QByteArray data("left as it was");
    QString why;
    QCOMPARE(RegularFile::read(path, kReadBound, data, why), error.isEmpty());
    QCOMPARE(why, error);
    QCOMPARE(data, error.isEmpty() ? content : QByteArray("left as it was"));
}

// Runs with a QCoreApplication, so no display is needed. The .moc include after it is required
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestTranslations)
#include "tst_translations.moc"
