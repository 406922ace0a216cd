// SPDX-License-Identifier: GPL-3.0-or-later
// Installed-file lists, the desktop entry among them, and what the entry says.

#include "desktop/desktopentryreader.h"
#include "dpkg/installedfilelist.h"
#include "readertestutil.h"
#include "worker/appmanagerjob.h"

#include <QtTest>

namespace {

// read() gives this to the reader as its root, so its rows name files from "/"; searchWords() puts
// it before the file name instead.
const QString desktopDir = QStringLiteral(AM_TEST_DATA_DIR "/readers/desktop");
const QString fixtureRoot = QStringLiteral(AM_TEST_DATA_DIR "/readers/root");

} // namespace

// Qt Test calls a slot ending in _data before the slot it is named after, then runs that slot once
// per row, so column names and types must match between the two. Tests that need a job or a reader
// build a new one for the row.
class TestDesktopEntries : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fileList_data();
    void fileList();
    void desktopEntryPath_data();
    void desktopEntryPath();
    void everyShownEntry_data();
    void everyShownEntry();
    void read_data();
    void read();
    void searchWords_data();
    void searchWords();
    void installedFileListOfTheJob_data();
    void installedFileListOfTheJob();
};

void TestDesktopEntries::fileList_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QStringList>("files");

    // A newline ends a line rather than separating two, so the last one here adds no fourth, empty
    // name.
    QTest::newRow("lines in file order") << QByteArray("/.\n/usr\n/usr/bin/a\n")
                                         << QStringList{"/.", "/usr", "/usr/bin/a"};
    // The blanks around "/a b" belong to the name, and the empty line stays as an entry. The last
    // line counts although no newline ends it.
    QTest::newRow("nothing trimmed or dropped") << QByteArray(" /a b \n\n/c") << QStringList{" /a b ", "", "/c"};
    // One newline gives a list of one empty string, whereas no data at all gives an empty list.
    QTest::newRow("one empty line") << QByteArray("\n") << QStringList{""};
    QTest::newRow("empty file") << QByteArray() << QStringList{};
    QTest::newRow("UTF-8 names") << QByteArray("/usr/share/doc/caf\xc3\xa9\n")
                                 << QStringList{QString::fromUtf8("/usr/share/doc/café")};
}

void TestDesktopEntries::fileList()
{
    QFETCH(QByteArray, data);
    QFETCH(QStringList, files);
    QCOMPARE(InstalledFileList::parse(data), files);
}

// The package is "app" in every row, as desktopEntryPath() passes it. An empty expected path means
// that no listed file counts as a desktop entry of that package.
void TestDesktopEntries::desktopEntryPath_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("path");

    QTest::newRow("under /usr/share/applications, subfolders included")
        << QStringList{"/usr/share/applications", "/usr/share/applications/kde/app.desktop",
                       "/usr/share/applications/b.desktop"}
        << "/usr/share/applications/kde/app.desktop";
    // Both files are called app.desktop, so the preference for an entry named after the package
    // cannot separate them and the earlier one wins. The next row swaps them to show that neither
    // folder has precedence.
    QTest::newRow("file order decides: /opt/apps first")
        << QStringList{"/opt/apps/app/entries/applications/app.desktop", "/usr/share/applications/app.desktop"}
        << "/opt/apps/app/entries/applications/app.desktop";
    QTest::newRow("file order decides: /usr/share first")
        << QStringList{"/usr/share/applications/app.desktop", "/opt/apps/app/entries/applications/app.desktop"}
        << "/usr/share/applications/app.desktop";
    QTest::newRow("another package's folder under /opt/apps")
        << QStringList{"/opt/apps/other/entries/applications/other.desktop"} << "";
    QTest::newRow("other letter case") << QStringList{"/usr/share/applications/app.DESKTOP",
                                                      "/usr/share/Applications/a.desktop"}
                                       << "";
    QTest::newRow("elsewhere") << QStringList{"/etc/xdg/autostart/app.desktop", "/usr/share/applications/app.png"}
                               << "";
    QTest::newRow("no files") << QStringList{} << "";

    const QString dir = QStringLiteral("/usr/share/applications/");
    // The last dotted part of "org.zelk.app" is "app", so this entry beats the earlier one, whose
    // last part is "app-settings".
    QTest::newRow("a settings entry first: the one named after the package")
        << QStringList{dir + "org.zelk.app-settings.desktop", dir + "org.zelk.app.desktop"}
        << dir + "org.zelk.app.desktop";
    // The match with the package name ignores letter case, unlike the match of folder and suffix
    // in the "other letter case" row.
    QTest::newRow("named after the package, in other letter case")
        << QStringList{dir + "app-viewer.desktop", dir + "org.zelk.App.desktop"} << dir + "org.zelk.App.desktop";
    // The package name must begin at a separator: "debian-uapp" has a "u" before "app", so the
    // first shown entry is taken. In the next row "debian-app" does count as named.
    QTest::newRow("a longer name ending in the package's is not named after it")
        << QStringList{dir + "app-viewer.desktop", dir + "debian-uapp.desktop"} << dir + "app-viewer.desktop";
    // The lists say nothing of what is hidden; the job learns that from the entry files under the
    // fixture root. debian-app is named after the package but hidden, app-helper is hidden too, so
    // app-viewer is left.
    QTest::newRow("named entry hidden by NoDisplay, OnlyShowIn elsewhere: the first shown")
        << QStringList{dir + "debian-app.desktop", dir + "app-helper.desktop", dir + "app-viewer.desktop",
                       dir + "org.zelk.app-settings.desktop"}
        << dir + "app-viewer.desktop";
    // Hidden entries are a last resort rather than a reason for an empty path. The first is
    // returned even though debian-app, after it, carries the package's name.
    QTest::newRow("all hidden: the first, which reads as hidden")
        << QStringList{dir + "app-helper.desktop", dir + "debian-app.desktop"} << dir + "app-helper.desktop";
}

void TestDesktopEntries::desktopEntryPath()
{
    QFETCH(QStringList, files);
    QFETCH(QString, path);
    AppManagerJob job(SystemPaths::underRoot(fixtureRoot));
    QCOMPARE(job.getAppDesktopPath(files, QStringLiteral("app")), path);
}

// The hidden column replaces the reading of entry files: paths in it are reported as not shown, so
// the rows depend on paths and their order alone.
void TestDesktopEntries::everyShownEntry_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("hidden");
    QTest::addColumn<QStringList>("entries");

    const QString dir = QStringLiteral("/usr/share/applications/");
    const QString named = dir + "app.desktop";
    const QString viewer = dir + "app-viewer.desktop";
    const QString mail = dir + "app-mail.desktop";
    const QString settings = dir + "app-settings.desktop";
    // settings is dropped as hidden and /usr/bin/app is no entry. Of the remaining three, named
    // moves to the front while viewer and mail keep their order, which is not alphabetical.
    QTest::newRow("the one named after the package first, the others in list order, hidden ones left out")
        << QStringList{settings, viewer, "/usr/bin/app", named, mail} << QStringList{settings}
        << QStringList{named, viewer, mail};
    QTest::newRow("none named after the package: list order")
        << QStringList{mail, viewer} << QStringList{} << QStringList{mail, viewer};
    QTest::newRow("the named one hidden")
        << QStringList{named, viewer, mail} << QStringList{named} << QStringList{viewer, mail};
    // The result is a single path, the first in the list and not the named one, in line with what
    // getAppDesktopPath() returns when all are hidden.
    QTest::newRow("all hidden: the first alone")
        << QStringList{settings, named} << QStringList{settings, named} << QStringList{settings};
    QTest::newRow("none") << QStringList{"/usr/bin/app"} << QStringList{} << QStringList{};
}

// The folder prefix and the pattern come from SystemPaths, without a job. The predicate must
// answer whether a path is shown, hence the negation of the lookup in hidden.
void TestDesktopEntries::everyShownEntry()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, hidden);
    QFETCH(QStringList, entries);
    const SystemPaths paths = SystemPaths::underRoot(fixtureRoot);
    QCOMPARE(InstalledFileList::desktopEntries(files, QStringLiteral("app"), paths.desktopEntryPrefix,
                                               paths.appsEntryPattern,
                                               [&hidden](const QString &path) { return !hidden.contains(path); }),
             entries);
}

// The info column is the record as describe() writes it: parts joined by " | " in a fixed order,
// with unset fields left out. An empty string stands for a record without even a path.
void TestDesktopEntries::read_data()
{
    QTest::addColumn<QString>("file"); // below the desktop fixture folder
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("info");

    // Common to the rows on names.desktop, where the locale changes the name alone. execPath is
    // the first word of Exec, while exec keeps the whole value with its %U.
    const QString names =
        QStringLiteral(" | desktopPath=/names.desktop | execPath=names | exec=names %U | iconName=names");
    QTest::newRow("Name for zh_CN") << "/names.desktop"
                                    << "zh_CN"
                                    << "name=简体名" + names;
    QTest::newRow("Name for the language of zh_TW") << "/names.desktop"
                                                    << "zh_TW"
                                                    << "name=中文名" + names;
    QTest::newRow("locale zh") << "/names.desktop"
                               << "zh"
                               << "name=中文名" + names;
    QTest::newRow("locale C: Name[C]") << "/names.desktop"
                                       << "C"
                                       << "name=C Name" + names;
    QTest::newRow("no localised name: Name") << "/names.desktop"
                                             << "de_DE"
                                             << "name=Plain Name" + names;
    QTest::newRow("language part when the full name is missing") << "/language-only.desktop"
                                                                 << "zh_CN"
                                                                 << "name=中文名 | desktopPath=/language-only.desktop";

    const QString vendor =
        QStringLiteral(" | desktopPath=/vendor-deepin.desktop | execPath=names | exec=names %U | iconName=names");
    // For this vendor the GenericName becomes the shown name and the Name moves to otherName, both
    // picked for the locale.
    QTest::newRow("deepin vendor: GenericName for zh_CN") << "/vendor-deepin.desktop"
                                                          << "zh_CN"
                                                          << "name=通用简体 | otherName=简体名" + vendor;
    QTest::newRow("deepin vendor: GenericName for zh") << "/vendor-deepin.desktop"
                                                       << "zh_TW"
                                                       << "name=通用中文 | otherName=中文名" + vendor;
    // The GenericName is not used for locale C: the shown name is the plain Name, while otherName
    // holds Name[C].
    QTest::newRow("deepin vendor, C: no Name[C], Name") << "/vendor-deepin.desktop"
                                                        << "C"
                                                        << "name=Plain Name | otherName=C Name" + vendor;
    // Shown by its GenericName, found by its Name too.
    QTest::newRow("deepin vendor without GenericName: Name shown, the localised Name searched")
        << "/vendor-deepin-no-generic.desktop"
        << "zh_CN"
        << "name=Plain Name | otherName=简体名 | desktopPath=/vendor-deepin-no-generic.desktop";
    // The vendor value is compared with its letter case, so this entry gets the usual name order
    // and no otherName.
    QTest::newRow("vendor in other case: Name order, no GenericName")
        << "/vendor-other-case.desktop"
        << "zh_CN"
        << "name=简体名 | desktopPath=/vendor-other-case.desktop";

    QTest::newRow("commas and quotes read as written") << "/commas-quotes.desktop"
                                                       << "C"
                                                       << "name=Foo, Bar | desktopPath=/commas-quotes.desktop | "
                                                          "execPath=sh | exec=sh -c \"echo a b\" %U | iconName=foo-bar";
    // desktopPath names the file the link leads to, given from the root, and not the link that was
    // asked for.
    QTest::newRow("a link: the target's path, values through the link")
        << "/link.desktop"
        << "C"
        << "name=Foo, Bar | desktopPath=/commas-quotes.desktop | execPath=sh | exec=sh -c \"echo a b\" %U | "
           "iconName=foo-bar";
    // exec keeps the leading blank, yet execPath is "prog": taking the text up to the first blank
    // would give an empty program.
    QTest::newRow("Exec starting with a blank: the program after it")
        << "/exec-leading-blank.desktop"
        << "C"
        << "name=Blank | desktopPath=/exec-leading-blank.desktop | execPath=prog | exec= prog --x";
    QTest::newRow("a terminal program") << "/terminal-program.desktop"
                                        << "C"
                                        << "name=Vi IMproved | desktopPath=/terminal-program.desktop | execPath=vim | "
                                           "exec=vim %F | iconName=gvim | terminal";
    QTest::newRow("Terminal=false") << "/terminal-false.desktop"
                                    << "C"
                                    << "name=Viewer | desktopPath=/terminal-false.desktop | execPath=viewer | "
                                       "exec=viewer";
    QTest::newRow("only the Desktop Entry group") << "/other-groups.desktop"
                                                  << "C"
                                                  << "name=Main | desktopPath=/other-groups.desktop";

    // Even desktopPath is empty for a hidden entry, which tells it apart from a missing file,
    // where the path is kept.
    QTest::newRow("NoDisplay=true: empty record") << "/hidden-nodisplay.desktop"
                                                  << "C"
                                                  << "";
    QTest::newRow("NoDisplay=false: shown") << "/shown-nodisplay-false.desktop"
                                            << "C"
                                            << "name=Shown | desktopPath=/shown-nodisplay-false.desktop";
    QTest::newRow("OnlyShowIn another desktop: empty record") << "/hidden-onlyshowin-gnome.desktop"
                                                              << "C"
                                                              << "";
    QTest::newRow("OnlyShowIn this desktop") << "/shown-onlyshowin-deepin.desktop"
                                             << "C"
                                             << "name=Deepin only | desktopPath=/shown-onlyshowin-deepin.desktop";
    QTest::newRow("OnlyShowIn several, this one among them")
        << "/shown-onlyshowin-several.desktop"
        << "C"
        << "name=Several | desktopPath=/shown-onlyshowin-several.desktop";
    QTest::newRow("a path that names nothing: shown, only the path") << "/missing.desktop"
                                                                     << "C"
                                                                     << "desktopPath=/missing.desktop";
    QTest::newRow("empty path: empty record") << ""
                                              << "C"
                                              << "";
}

// Comparing the whole record as one string also catches a field that is set when it should not be.
// The expected desktopPath is given without the reader's root.
void TestDesktopEntries::read()
{
    QFETCH(QString, file);
    QFETCH(QString, locale);
    QFETCH(QString, info);
    QCOMPARE(describe(DesktopEntryReader(locale, desktopDir).read(file)), info);
}

// These two fields do not appear in the text that read() compares, so they have rows of their own.
void TestDesktopEntries::searchWords_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("names");
    QTest::addColumn<QString>("keywords");

    // Keywords for the locale come first, then those without one, so an English word still finds
    // the entry under zh_CN.
    QTest::newRow("zh_CN: the English names and both keyword lists") << "/search-names.desktop"
                                                                     << "zh_CN"
                                                                     << "Walk Notes\n笔记工具\nNote Taker"
                                                                     << "日记\ndiary\njournal";
    QTest::newRow("C: the shown name not repeated") << "/search-names.desktop"
                                                    << "C"
                                                    << "Note Taker"
                                                    << "diary\njournal";
    // For the same file and locale read() expects 通用简体 as name and 简体名 as otherName. Neither is
    // repeated here; the search names add what those two leave out.
    QTest::newRow("deepin vendor: the Name beside the shown and other names") << "/vendor-deepin.desktop"
                                                                              << "zh_CN"
                                                                              << "Plain Name\n通用中文"
                                                                              << "";
    QTest::newRow("hidden entry: none") << "/hidden-nodisplay.desktop"
                                        << "zh_CN"
                                        << ""
                                        << "";
}

// This reader gets no root, so read() is given the full path of the fixture. QTEST fetches the
// expected column by its name, so names and keywords need no QFETCH.
void TestDesktopEntries::searchWords()
{
    QFETCH(QString, file);
    QFETCH(QString, locale);
    const AM::DesktopInfo info = DesktopEntryReader(locale).read(desktopDir + file);
    QTEST(info.searchNames.toString(), "names");
    QTEST(info.keywords.toString(), "keywords");
}

void TestDesktopEntries::installedFileListOfTheJob_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("arch");
    QTest::addColumn<QStringList>("files");

    QTest::newRow("plain name") << "both"
                                << "amd64" << QStringList{"/.", "/usr", "/usr/bin", "/usr/bin/both"};
    // dpkg keeps the list of such a package under name and architecture together, as
    // libmulti:i386, so the name alone does not lead to it. The next row leaves the architecture
    // out and gets nothing.
    QTest::newRow("Multi-Arch name with the status record's architecture")
        << "libmulti"
        << "i386" << QStringList{"/usr/lib/i386-linux-gnu/libmulti.so.1", "/usr/share/doc/libmulti"};
    QTest::newRow("Multi-Arch name, no architecture given") << "libmulti"
                                                            << "" << QStringList{};
    QTest::newRow("no list") << "no-list-app"
                             << "all" << QStringList{};
}

// The capture is created after the job and before the call, so that it holds what the call logs. A
// list that is not found must log exactly one line, a found one none. The expected files decide
// which, so a row for an existing but empty list would not fit.
void TestDesktopEntries::installedFileListOfTheJob()
{
    QFETCH(QString, name);
    QFETCH(QString, arch);
    QFETCH(QStringList, files);
    AppManagerJob job(SystemPaths::underRoot(fixtureRoot));
    LogCapture log;
    QCOMPARE(job.getAppInstalledFileList(name, arch), files);
    QCOMPARE(log.lines().size(), files.isEmpty() ? 1 : 0);
}

QTEST_GUILESS_MAIN(TestDesktopEntries)
#include "tst_desktopentries.moc"
