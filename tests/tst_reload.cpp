// SPDX-License-Identifier: GPL-3.0-or-later
// The full reload on a fixture tree: which packages land in the map, and how the
// repository, status, file-list and desktop-entry data meet in each entry.

#include "dpkg/controlparagraphreader.h"
#include "dpkg/dpkginfofiles.h"
#include "io/regularfile.h"
#include "readertestutil.h"
#include "worker/appmanagerjob.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Paths built from this root point into the fixture tree, which the tests here read and leave
// unchanged. Tests that need other input write it below a QTemporaryDir, so the expected names,
// counts and log lines for this tree stay valid whatever ran before.
const QString fixtureRoot = QStringLiteral(AM_TEST_DATA_DIR "/readers/root");

// Keeps the order and the duplicates of pkgInfoList, since both are part of what is checked:
// "both" gives 1.0, 2.0, 2.0. A package that is offered nowhere gives an empty list, which joins
// to the empty string in mergeRules.
QStringList versions(const AM::AppInfo &info)
{
    QStringList list;
    for (const AM::PkgInfo &offered : info.pkgInfoList)
        list.append(offered.version);
    return list;
}

} // namespace

// Qt Test calls the private slots in the order they are declared and runs a test once per row of
// the slot with the same name and "_data". One reload in initTestCase fills m_map, and the tests
// of the fixture's contents compare against it. Tests of reloading, logging, reports and threads
// create their own AppManagerJob, so they neither depend on the shared map nor alter it.
class TestReload : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this slot before the others by its name, and runs none of them if it fails, so
    // the tests below can rely on a filled map.
    void initTestCase();
    void packagesInTheMap();
    void mergeRules_data();
    void mergeRules();
    void repositoryVersions();
    void sizesBeyond32Bits();
    void secondReloadGivesTheSameMap();
    void reloadLetsGoOfTheRecordsItReplaces();
    void finishedWithoutAnyInput();
    // The one test of the log lines' form; the others look at what was read.
    void logLines();
    void reportOfTheFixtureTree();
    void reportEntries_data();
    void reportEntries();
    void pkgInfoListFromFile_data();
    void pkgInfoListFromFile();
    void copiesDuringReload();
    void installDates();

private:
    // Filled once by initTestCase and only read afterwards. The job it came from is gone by then;
    // the map's shared data lives on through this copy.
    QMap<QString, AM::AppInfo> m_map;
};

void TestReload::initTestCase()
{
    // The job stays in this thread and the reload is called directly, so it has finished when the
    // call returns. That is why the spy can be counted at once, without running an event loop, and
    // why the count is exactly one signal per reload.
    AppManagerJob job(SystemPaths::underRoot(fixtureRoot));
    QSignalSpy finished(&job, &AppManagerJob::loadAppInfosFinished);
    job.reloadAppInfos();
    QCOMPARE(finished.count(), 1);
    m_map = job.getAppInfosMap();
}

void TestReload::packagesInTheMap()
{
    // Not here: a package only a list of an unnamed repository offers, the lists that do
    // not end in "_Packages", and a status record that is neither installed nor offered.
    const QStringList expected = {
        QStringLiteral("big"),         QStringLiteral("both"),       QStringLiteral("desktop-app"),
        QStringLiteral("half-app"),    QStringLiteral("hidden-app"), QStringLiteral("libmulti"),
        QStringLiteral("linked-app"),  QStringLiteral("local-app"),  QStringLiteral("no-list-app"),
        QStringLiteral("opt-app"),     QStringLiteral("removed"),    QStringLiteral("repo-only"),
        QStringLiteral("status-only"), QStringLiteral("vendor-app"),
    };
    // QMap returns its keys in ascending order, so the expected names must be sorted as well. A
    // package added to the fixture belongs at its sorted place here, not at the end.
    QCOMPARE(m_map.keys(), expected);
    for (auto it = m_map.cbegin(); it != m_map.cend(); ++it)
        QCOMPARE(it.value().pkgName, it.key());
}

void TestReload::mergeRules_data()
{
    // The "offered" column is the comma-joined result of versions(). The other two are describe()
    // texts, which name just the fields that hold a value: a missing downloadUrl or pkgSize in a
    // row therefore asserts that the field is empty or zero, not that it is left unchecked.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("offered");
    QTest::addColumn<QString>("installed"); // describe(installedPkgInfo), empty when not installed
    QTest::addColumn<QString>("desktop");

    QTest::newRow("offered by a repository on this machine: no address") << "local-app"
                                                                         << "1"
                                                                         << ""
                                                                         << "";
    QTest::newRow("offered, not installed") << "repo-only"
                                            << "1.0"
                                            << ""
                                            << "";
    QTest::newRow("installed, offered nowhere: no size, no address")
        << "status-only"
        << ""
        << "pkgName=status-only | installedSize=5 | maintainer=Local <local@example.org> | arch=amd64 | version=3.1"
           " | description=installed from a local file\n | installedFileList=/.,/usr/bin/status-only"
        << "";
    // Version 2.0 is offered twice, with pkgSize 20 by the mirror and 99 by the vendor. The
    // installed record takes its size, address and digest from the first match in list order,
    // hence 20 and the mirror's address. The offered 1.0 comes earlier but does not match the
    // installed version.
    QTest::newRow("both: size, address and digest of the same version, first listing")
        << "both"
        << "1.0,2.0,2.0"
        << "pkgName=both | installedSize=30 | maintainer=Both Team <both@example.org> | arch=amd64 | version=2.0"
           " | downloadUrl=http://mirror.example/debian/pool/main/b/both/both_2.0_amd64.deb | pkgSize=20"
           " | depends=libc6 (>= 2.34) | description=in repositories and installed\n A longer text."
           " | installedFileList=/.,/usr,/usr/bin,/usr/bin/both"
           " | sha256=2222222222222222222222222222222222222222222222222222222222222222"
        << "";
    // The status file still has a record for this package, yet installedPkgInfo has to stay empty.
    // The entry is in the map because a repository offers 1.0; without that offer the package
    // would be absent.
    QTest::newRow("configuration files left: not installed") << "removed"
                                                             << "1.0"
                                                             << ""
                                                             << "";
    QTest::newRow("half-configured still counts as installed")
        << "half-app"
        << ""
        << "pkgName=half-app | arch=amd64 | version=0.9 | installedFileList=/usr/bin/half-app"
        << "";
    // The map is keyed by the plain package name, so two architectures share one entry. The file
    // list has to follow the record that won: an i386 record with the other architecture's files
    // would be a mix of two packages.
    QTest::newRow("two architectures: the later record wins, with its own file list")
        << "libmulti"
        << ""
        << "pkgName=libmulti | arch=i386 | version=1.0"
           " | installedFileList=/usr/lib/i386-linux-gnu/libmulti.so.1,/usr/share/doc/libmulti"
        << "";
    QTest::newRow("first of several desktop entries")
        << "desktop-app"
        << ""
        << "pkgName=desktop-app | arch=amd64 | version=1 | installedFileList=/usr,/usr/share/applications,"
           "/usr/share/applications/desktop-app.desktop,/usr/share/applications/desktop-app-second.desktop"
        << "name=Desktop App, the first | desktopPath=/usr/share/applications/desktop-app.desktop"
           " | execPath=desktop-app | exec=desktop-app --open \"a file\" %U | iconName=desktop-app";
    // The order of the file list decides, not the folder: the entry below /opt/apps comes first
    // and wins over the one in /usr/share/applications. Both folders have to count as places for
    // desktop entries.
    QTest::newRow("entry in the package's own folder under /opt/apps")
        << "opt-app"
        << ""
        << "pkgName=opt-app | arch=amd64 | version=1 | installedFileList=/opt/apps/opt-app/entries/applications/"
           "opt-app.desktop,/usr/share/applications/opt-app-late.desktop"
        << "name=Opt App | desktopPath=/opt/apps/opt-app/entries/applications/opt-app.desktop"
           " | execPath=/opt/apps/opt-app/files/bin/opt-app | exec=/opt/apps/opt-app/files/bin/opt-app"
           " | iconName=opt-app";
    // The first desktop entry that is not hidden is used, so the search goes on past a hidden one.
    // Stopping at the first file would leave this package without a desktop entry.
    QTest::newRow("hidden first entry: the later one that is shown")
        << "hidden-app"
        << ""
        << "pkgName=hidden-app | arch=amd64 | version=1 | installedFileList=/usr/share/applications/"
           "hidden-app.desktop,/usr/share/applications/hidden-app-shown.desktop"
        << "name=Shown, but second | desktopPath=/usr/share/applications/hidden-app-shown.desktop";
    // The file list keeps the link's own path while desktopPath holds the target's. Both are
    // written as seen from inside the tree, without the fixture root in front, although the link
    // is resolved below that root.
    QTest::newRow("entry that is a link: the target's path")
        << "linked-app"
        << ""
        << "pkgName=linked-app | arch=amd64 | version=1 | installedFileList=/usr/share/applications/linked-app.desktop"
        << "name=Linked App | desktopPath=/opt/apps/linked-app/entries/applications/linked-app.desktop"
           " | execPath=linked-app | exec=linked-app | iconName=linked";
    // A missing .list file costs the package its files and desktop entry but not its place: it
    // still counts as installed. The same file shows up as a log line in logLines and as a Skipped
    // entry in reportOfTheFixtureTree.
    QTest::newRow("no file list: no files, no desktop entry") << "no-list-app"
                                                              << ""
                                                              << "pkgName=no-list-app | arch=all | version=1"
                                                              << "";
}

void TestReload::mergeRules()
{
    QFETCH(QString, name);
    QFETCH(QString, offered);
    QFETCH(QString, installed);
    QFETCH(QString, desktop);

    // value() returns a default record for an unknown name, which could pass for a package that is
    // neither offered nor installed. The key is therefore checked first.
    QVERIFY(m_map.contains(name));
    const AM::AppInfo info = m_map.value(name);
    QCOMPARE(versions(info).join(QLatin1Char(',')), offered);
    // The "installed" text doubles as the expected flag: an empty text means not installed, so a
    // row cannot ask for installed data with the flag off.
    QCOMPARE(info.isInstalled, !installed.isEmpty());
    QCOMPARE(describe(info.installedPkgInfo), installed);
    QCOMPARE(describe(info.desktopInfo), desktop);
}

void TestReload::repositoryVersions()
{
    // Lists in name order (mirror before vendor), records in file order, duplicates kept,
    // each with its own repository's address.
    const AM::AppInfo both = m_map.value(QStringLiteral("both"));
    QCOMPARE(both.pkgInfoList.size(), 3);
    QCOMPARE(both.pkgInfoList.at(0).downloadUrl,
             QStringLiteral("http://mirror.example/debian/pool/main/b/both/both_1.0_amd64.deb"));
    QCOMPARE(both.pkgInfoList.at(2).downloadUrl, QStringLiteral("http://vendor.example/apps/pool/both_2.0_amd64.deb"));
    // The mirror and the vendor both offer 2.0; the size of 99 shows that the third entry is
    // really the vendor's and not the mirror's record listed twice.
    QCOMPARE(both.pkgInfoList.at(2).pkgSize, qint64(99));
    for (const AM::PkgInfo &offered : both.pkgInfoList)
        QVERIFY(offered.installedFileList.isEmpty());
    // value(0) gives a default record if the list is empty, so a missing offer fails as a text
    // mismatch, whereas at(0) would run out of range.
    QCOMPARE(describe(m_map.value(QStringLiteral("local-app")).pkgInfoList.value(0)),
             QStringLiteral("pkgName=local-app | arch=all | version=1 | pkgSize=3"));
    QCOMPARE(describe(m_map.value(QStringLiteral("repo-only")).pkgInfoList.value(0)),
             QStringLiteral("pkgName=repo-only | installedSize=12 | maintainer=Repo Team <repo@example.org> | arch=all"
                            " | version=1.0 | downloadUrl=http://mirror.example/debian/pool/main/r/repo-only/"
                            "repo-only_1.0_all.deb | pkgSize=100 | description=offered, not installed\n"
                            " | sha256=1111111111111111111111111111111111111111111111111111111111111111"));
}

void TestReload::sizesBeyond32Bits()
{
    // The last record of its list, with no blank line after it.
    const AM::PkgInfo big = m_map.value(QStringLiteral("big")).pkgInfoList.value(0);
    // Cut to 32 bits, 5000000000 would become 705032704. The second size, 4000000000, still fits
    // an unsigned 32-bit number but would turn into -294967296 in a signed one, so the pair
    // catches both kinds of narrowing.
    QCOMPARE(big.pkgSize, Q_INT64_C(5000000000));
    QCOMPARE(big.installedSize, Q_INT64_C(4000000000));
}

void TestReload::secondReloadGivesTheSameMap()
{
    AppManagerJob job(SystemPaths::underRoot(fixtureRoot));
    job.reloadAppInfos();
    // The second call on the same job has to replace the first result. If it added to it, "both"
    // would list six versions instead of three, and the comparison with m_map, made by a single
    // reload, would fail.
    job.reloadAppInfos();
    const QMap<QString, AM::AppInfo> again = job.getAppInfosMap();
    QCOMPARE(again.keys(), m_map.keys());
    for (auto it = again.cbegin(); it != again.cend(); ++it)
        QCOMPARE(describe(it.value()), describe(m_map.value(it.key())));
}

void TestReload::reloadLetsGoOfTheRecordsItReplaces()
{
    // The search index and the last search result share the list's records: the worker keeps
    // none of them once they are replaced, or every reload would keep one more catalogue.
    AppManagerJob job(SystemPaths::underRoot(fixtureRoot));
    job.reloadAppInfos();
    // The search comes before the second reload so that the job holds a search result as well as
    // its list when the records are replaced.
    job.startSearchTask(QStringLiteral("app"));
    QVERIFY(!job.getSearchedAppInfoList().isEmpty());
    const QList<AM::AppInfo> replaced = job.getAppInfoList();
    // isDetached() is false while another owner shares the list's data, here the job. After the
    // reload it must be true, meaning that this local copy is the last owner. The copy is const so
    // that using it cannot detach it by itself and make the second check pass without cause.
    QVERIFY(!replaced.isDetached());
    job.reloadAppInfos();
    QVERIFY(replaced.isDetached());
}

void TestReload::finishedWithoutAnyInput()
{
    // An empty root has neither source lists nor a status file. The signal must still come once,
    // as whoever waits for it would otherwise wait forever, and the map is then simply empty.
    QTemporaryDir empty;
    AppManagerJob job(SystemPaths::underRoot(empty.path()));
    QSignalSpy finished(&job, &AppManagerJob::loadAppInfosFinished);
    job.reloadAppInfos();
    QCOMPARE(finished.count(), 1);
    QVERIFY(job.getAppInfosMap().isEmpty());
}

void TestReload::logLines()
{
    const QString root = fixtureRoot;
    // The expected lines begin with the full signature of the method that writes them, so the
    // spelling of the types and parameters here has to match exactly.
    const QString parse =
        QStringLiteral("bool AppManagerJob::getPkgInfoListFromFile(QList<AM::PkgInfo>&, const QString&)");
    const QString merge =
        QStringLiteral("void AppManagerJob::loadSrvAppInfosFromFile(QMap<QString, AM::AppInfo>&, const QString&)");
    const QString sources = QStringLiteral("void AppManagerJob::reloadSourceUrlList()");
    // For each list the order is: the address found for it, "end" once it has been read, then the
    // number of records merged. The unnamed repository's list has no "end" because it is not
    // opened, and its count is 0. The status file has no merge line. The failed .list file comes
    // last, since file lists are looked up after the status file has been read.
    const QStringList expected = {
        sources + QStringLiteral(" \"%1/etc/apt/sources.list.d/A-vendor.sources\"").arg(root),
        sources + QStringLiteral(" \"%1/etc/apt/sources.list.d/b-extra.list\"").arg(root),
        parse + QStringLiteral(" \"\""), // the local repository's list, without download address
        parse + QStringLiteral(" end"),
        merge + QStringLiteral(" 1"),
        parse + QStringLiteral(" \"http://mirror.example/debian\""),
        parse + QStringLiteral(" end"),
        merge + QStringLiteral(" 5"),
        parse + QStringLiteral(" \"\""), // the unnamed repository's list, not opened
        merge + QStringLiteral(" 0"),
        parse + QStringLiteral(" \"http://vendor.example/apps\""),
        parse + QStringLiteral(" end"),
        merge + QStringLiteral(" 2"),
        parse + QStringLiteral(" \"http://mirror.example/debian\""), // the status file
        parse + QStringLiteral(" end"),
        QStringLiteral("QStringList AppManagerJob::getAppInstalledFileList(const QString&) open "
                       "\"%1/var/lib/dpkg/info/no-list-app.list\" failed! \"No such file or directory\"")
            .arg(root),
    };
    AppManagerJob job(SystemPaths::underRoot(root));
    // The capture starts after the job has been constructed, so the comparison covers the reload
    // alone.
    LogCapture log;
    job.reloadAppInfos();
    QCOMPARE(log.lines(), expected);
}

void TestReload::reportOfTheFixtureTree()
{
    const QString lists = fixtureRoot + QStringLiteral("/var/lib/apt/lists/");
    AppManagerJob job(SystemPaths::underRoot(fixtureRoot));
    job.reloadAppInfos();
    const ReloadReport report = job.getReloadReport();
    using Outcome = ReloadReport::Outcome;
    // The unnamed repository's list is passed over, as APT does: it is no entry.
    const QList<ReloadReport::File> expected = {
        {lists + QStringLiteral("_srv_local_dists_stable_main_binary-amd64_Packages"), Outcome::Read, {}, 1, 0},
        {lists + QStringLiteral("mirror.example_debian_dists_stable_main_binary-amd64_Packages"),
         Outcome::Read,
         {},
         5,
         0},
        {lists + QStringLiteral("vendor.example_apps_dists_stable_main_binary-amd64_Packages"),
         Outcome::Read,
         {},
         2,
         0},
        {fixtureRoot + QStringLiteral("/var/lib/dpkg/status"), Outcome::Read, {}, 10, 0},
        {fixtureRoot + QStringLiteral("/var/lib/dpkg/info/no-list-app.list"), Outcome::Skipped,
         QStringLiteral("No such file or directory"), 0, 0},
    };
    // A failed QCOMPARE leaves the test function, so the loop below is not reached with lists of
    // different length and at(i) stays in range.
    QCOMPARE(report.files.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(report.files.at(i), expected.at(i));
    // The sum of the entries' taken records: 1 + 5 + 2 from the lists, 10 from the status file and
    // 0 from the missing file list. The 10 fit the installed rows of mergeRules, with libmulti
    // counted once per architecture. The package with only configuration files left adds to
    // neither taken nor leftOut.
    QCOMPARE(report.taken(), 18);
    QCOMPARE(report.incomplete(), QList<ReloadReport::File>{expected.last()});
}

void TestReload::reportEntries_data()
{
    QTest::addColumn<QString>("file"); // below the root
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("kind"); // "file", "fifo", or "sparse": a hole of contents.size() bytes and one more
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("taken");
    QTest::addColumn<int>("leftOut");

    const QString list = QStringLiteral("var/lib/apt/lists/r.example_debian_dists_stable_main_binary-amd64_Packages");
    // Both records end with a blank line, so text appended to them starts a third record and
    // leaves these two whole. That is why the rows built on it expect 2 taken and 1 left out.
    const QByteArray two = "Package: aa\nVersion: 1\n\nPackage: bb\nVersion: 1\n\n";
    const int read = int(ReloadReport::Outcome::Read);
    const int damaged = int(ReloadReport::Outcome::Damaged);
    const int skipped = int(ReloadReport::Outcome::Skipped);
    QTest::newRow("a list read whole") << list << two << "file" << read << "" << 2 << 0;
    // The damage lies in the very first bytes, which are no lz4 frame header, so nothing is taken.
    // The reason is the error name given by the lz4 library.
    QTest::newRow("a damaged compressed list") << list + ".lz4" << QByteArray("no lz4 frame at all") << "file"
                                               << damaged << "ERROR_frameType_unknown" << 0 << 0;
    // The lists folder is listed for its files only: a pipe there is never seen.
    QTest::newRow("a pipe in place of the status file")
        << "var/lib/dpkg/status" << QByteArray() << "fifo" << skipped << "not a regular file" << 0 << 0;
    // One record over the line bound is dropped and counted while the file's outcome stays Read: a
    // bad record does not cost the good ones around it.
    QTest::newRow("a record with a line beyond the bound")
        << list
        << two + "Package: cc\nDepends: " + QByteArray(int(ControlParagraphReader::kMaxLineLength) + 1, 'x') + "\n\n"
        << "file" << read << "a line longer than 1048576 bytes" << 2 << 1;
    QTest::newRow("a record whose name is no package name") << list << two + "Package: Bad_Name\nVersion: 1\n\n"
                                                            << "file" << read << "no valid package name" << 2 << 1;
    QTest::newRow("a damaged Translation file")
        << "var/lib/apt/lists/r.example_debian_dists_stable_main_i18n_Translation-en.lz4"
        << QByteArray("no lz4 frame at all") << "file" << damaged << "ERROR_frameType_unknown" << 0 << 0;
    // This text replaces the sound status file of the tree, so it brings its own record for
    // "base"; that one is taken and the odd one left out.
    QTest::newRow("a status record whose Status is not dpkg's")
        << "var/lib/dpkg/status"
        << QByteArray("Package: base\nStatus: install ok installed\nVersion: 1\n\n"
                      "Package: odd\nStatus: install ok unheard-of\nVersion: 1\n\n")
        << "file" << read << "a Status that is not dpkg's" << 1 << 1;
    // Opening a pipe for reading normally blocks until something writes to it. The row passes only
    // if the reload notices the file type without waiting, and reports the file as skipped.
    QTest::newRow("a pipe in place of an installed-file list")
        << "var/lib/dpkg/info/base.list" << QByteArray() << "fifo" << skipped << "not a regular file" << 0 << 0;
    // The contents are a 1024th of the bound, 262144 bytes, which reportEntries stretches to
    // 262144 * 1024 + 1 = 268435457 bytes, one more than allowed. If the bound changes, the size
    // follows, but the number in the reason has to be edited by hand.
    QTest::newRow("an installed-file list beyond its bound")
        << "var/lib/dpkg/info/base.list" << QByteArray(int(DpkgInfoFiles::maxListSize / 1024), ' ') << "sparse"
        << skipped << "larger than 268435456 bytes" << 0 << 0;
    // 16384 bytes stretched in the same way give 16777217, one byte beyond the bound for source
    // lists.
    QTest::newRow("a source list beyond its bound") << "etc/apt/sources.list.d/big.list" << QByteArray(16 * 1024, ' ')
                                                    << "sparse" << skipped << "larger than 16777216 bytes" << 0 << 0;
}

// Each row's file in an otherwise sound tree: its entry in the report, and nothing else amiss.
void TestReload::reportEntries()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, contents);
    QFETCH(QString, kind);
    QFETCH(int, outcome);
    QFETCH(QString, reason);
    QFETCH(int, taken);
    QFETCH(int, leftOut);

    QTemporaryDir root;
    const SystemPaths paths = SystemPaths::underRoot(root.path());
    QVERIFY(TestFiles::write(paths.aptSourcesList, "deb http://r.example/debian stable main\n"));
    QVERIFY(TestFiles::write(paths.dpkgStatusFile, "Package: base\nStatus: install ok installed\nVersion: 1\n\n"));
    QVERIFY(TestFiles::write(paths.dpkgInfoDir + QStringLiteral("/base.list"), "/usr/bin/base\n"));
    const QString path = root.filePath(file);
    // The row's file may be one of the three just written, and mkfifo fails on a path that exists.
    // For a file that is not there the call does nothing, so its result is not checked.
    QFile::remove(path);
    if (kind == QLatin1String("fifo")) {
        // mkfifo does not create folders, so the parent has to exist first.
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("sparse")) {
        // 1024 times the row's bytes, and one more: beyond the bound without filling the disk.
        QVERIFY(TestFiles::write(path, contents));
        QFile sparse(path);
        QVERIFY(sparse.open(QIODevice::ReadWrite));
        // Growing the file adds a hole: its size counts in full, but the added part need not take
        // up disk space.
        QVERIFY(sparse.resize(qint64(contents.size()) * 1024 + 1));
    } else {
        QVERIFY(TestFiles::write(path, contents));
    }

    AppManagerJob job(paths);
    job.reloadAppInfos();
    const ReloadReport report = job.getReloadReport();
    const ReloadReport::File expected{path, ReloadReport::Outcome(outcome), reason, taken, leftOut};
    QCOMPARE(report.file(path), expected);
    // Read alone is not enough for a file to count as complete: a file with a record left out is
    // listed by incomplete() too. As the rest of the tree is sound, the list holds this row's file
    // or nothing.
    const bool sound = outcome == int(ReloadReport::Outcome::Read) && leftOut == 0;
    QCOMPARE(report.incomplete(), sound ? QList<ReloadReport::File>() : QList<ReloadReport::File>{expected});
}

void TestReload::pkgInfoListFromFile_data()
{
    QTest::addColumn<QString>("sourcesList");
    QTest::addColumn<QString>("file"); // below the fixture root
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("records");
    QTest::addColumn<QStringList>("log");

    const QString sig =
        QStringLiteral("bool AppManagerJob::getPkgInfoListFromFile(QList<AM::PkgInfo>&, const QString&)");
    // The status file belongs to no repository, so it is read even when no source is known; a
    // Packages list with the same empty source list is skipped, as a later row shows.
    QTest::newRow("status file without any source")
        << ""
        << "var/lib/dpkg/status" << true << 10
        << QStringList{sig + QStringLiteral(" \"\""), sig + QStringLiteral(" end")};
    QTest::newRow("list of a named repository")
        << "deb http://vendor.example/apps stable main\n"
        << "var/lib/apt/lists/vendor.example_apps_dists_stable_main_binary-amd64_Packages" << true << 2
        << QStringList{sig + QStringLiteral(" \"http://vendor.example/apps\""), sig + QStringLiteral(" end")};
    // The result is true for a skipped list as well, so it does not tell whether anything was
    // read. The log does: a skipped list has an empty address and no "end" line, whereas a local
    // repository's list has an empty address and does end.
    QTest::newRow("list of an unnamed repository: skipped, yet true")
        << "deb http://vendor.example/apps stable main\n"
        << "var/lib/apt/lists/mirror.example_debian_dists_stable_main_binary-amd64_Packages" << true << 0
        << QStringList{sig + QStringLiteral(" \"\"")};
    // This is the damaged file of a later row. No line about the damage appears here, which shows
    // that the address is checked before the file is opened.
    QTest::newRow("other name, no source: skipped")
        << ""
        << "var/lib/apt/lists/mirror.example_debian_dists_stable_main_binary-amd64_Packages.lz4" << true << 0
        << QStringList{sig + QStringLiteral(" \"\"")};
    QTest::newRow("other name, other sources: skipped")
        << "deb http://first.example/x a b\ndeb http://second.example/y a b\n"
        << "var/lib/apt/lists/mirror.example_debian_dists_stable_main_binary-amd64_Packages.lz4" << true << 0
        << QStringList{sig + QStringLiteral(" \"\"")};
    // Now the source is named, so the file is opened and the damage found. The call still ends
    // normally and returns true with the records read so far, here 0. The slash at the end of the
    // source's address is dropped in the log.
    QTest::newRow("damaged compressed list: what came before the damage, and a log line")
        << "deb http://mirror.example/debian/ stable main\n"
        << "var/lib/apt/lists/mirror.example_debian_dists_stable_main_binary-amd64_Packages.lz4" << true << 0
        << QStringList{
               sig + QStringLiteral(" \"http://mirror.example/debian\""),
               sig
                   + QStringLiteral(" \"%1/var/lib/apt/lists/mirror.example_debian_dists_stable_main_binary-amd64_"
                                    "Packages.lz4\" damaged, read up to the damage: \"ERROR_frameType_unknown\"")
                         .arg(fixtureRoot),
               sig + QStringLiteral(" end")};
    QTest::newRow("a local repository: read, without download addresses")
        << "deb [trusted=yes] file:/srv/local stable main\n"
        << "var/lib/apt/lists/_srv_local_dists_stable_main_binary-amd64_Packages" << true << 1
        << QStringList{sig + QStringLiteral(" \"\""), sig + QStringLiteral(" end")};
}

void TestReload::pkgInfoListFromFile()
{
    QFETCH(QString, sourcesList);
    QFETCH(QString, file);
    QFETCH(bool, result);
    QFETCH(int, records);
    QFETCH(QStringList, log);

    QTemporaryDir scratch;
    // The package lists and the status file come from the fixture, while the sources are
    // redirected to the scratch folder, so each row chooses which repositories are known. The
    // sources.list.d path is never created and thus adds no sources.
    SystemPaths paths = SystemPaths::underRoot(fixtureRoot);
    paths.aptSourcesList = scratch.filePath(QStringLiteral("sources.list"));
    paths.aptSourcesListDir = scratch.filePath(QStringLiteral("sources.list.d"));
    QVERIFY(TestFiles::write(paths.aptSourcesList, sourcesList.toUtf8()));
    AppManagerJob job(paths);
    // The parser looks up a list's address among the sources loaded so far. A full reload loads
    // them first; here the parser is called on its own, so they have to be loaded beforehand.
    job.reloadSourceUrlList();

    QList<AM::PkgInfo> list;
    LogCapture capture;
    QCOMPARE(job.getPkgInfoListFromFile(list, fixtureRoot + QLatin1Char('/') + file), result);
    QCOMPARE(list.size(), records);
    QCOMPARE(capture.lines(), log);
}

void TestReload::copiesDuringReload()
{
    // The GUI thread copies the map while the worker fills it: every copy holds whole
    // records of the state of its moment, and the map ends up as without the copies.
    QTemporaryDir root;
    const SystemPaths paths = SystemPaths::underRoot(root.path());
    QVERIFY(TestFiles::write(paths.aptSourcesList, "deb http://many.example/debian stable main\n"));
    QByteArray list;
    for (int i = 0; i < 20000; ++i) {
        // Mostly in name order, with runs out of it and names repeated, like a real list.
        const int n = (i % 7 == 0) ? (i * 7919) % 20000 : i;
        list += QStringLiteral("Package: pkg%1\nVersion: %2\nFilename: pool/p%1.deb\nSize: %2\n\n")
                    .arg(n, 5, 10, QLatin1Char('0'))
                    .arg(i)
                    .toUtf8();
    }
    QVERIFY(TestFiles::write(
        paths.aptListsDir + QStringLiteral("/many.example_debian_dists_stable_main_binary-amd64_Packages"), list));

    // A reload in this thread, with nobody copying, gives the result to compare with.
    AppManagerJob reference(paths);
    reference.reloadAppInfos();
    const QMap<QString, AM::AppInfo> expected = reference.getAppInfosMap();

    QThread thread;
    AppManagerJob job(paths);
    job.moveToThread(&thread);
    QSignalSpy finished(&job, &AppManagerJob::loadAppInfosFinished);
    thread.start();
    // Queued, so that the reload runs in the worker's thread; a direct call would run it here and
    // leave no time for copying.
    QMetaObject::invokeMethod(&job, &AppManagerJob::reloadAppInfos, Qt::QueuedConnection);
    int copies = 0;
    while (finished.count() == 0) {
        const QMap<QString, AM::AppInfo> copy = job.getAppInfosMap();
        for (auto it = copy.cbegin(); it != copy.cend(); ++it) {
            const QList<AM::PkgInfo> full = expected.value(it.key()).pkgInfoList;
            // Versions are added to a package in file order, so a copy made midway may hold fewer
            // than the final list but must match its beginning, entry by entry. Packages still
            // missing from the copy are fine; a name that is not in the final map fails, because
            // its full list is empty.
            QVERIFY(it.value().pkgInfoList.size() <= full.size());
            for (int i = 0; i < it.value().pkgInfoList.size(); ++i)
                QCOMPARE(describe(it.value().pkgInfoList.at(i)), describe(full.at(i)));
        }
        ++copies;
        QCoreApplication::processEvents();
    }
    QThread *const testThread = QThread::currentThread();
    // An object can be moved out of a thread only from within that thread, so the worker hands the
    // job back itself. The call blocks until this is done; quitting the thread first could leave
    // the request unhandled, and the job is destroyed in this thread at the end.
    QMetaObject::invokeMethod(
        &job, [&job, testThread] { job.moveToThread(testThread); }, Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
    // Guards the test itself: with a single pass, the reload could have ended before any copy met
    // it, and nothing would have been shown about copying meanwhile.
    QVERIFY(copies > 1);
    const QMap<QString, AM::AppInfo> result = job.getAppInfosMap();
    QCOMPARE(result.keys(), expected.keys());
    for (auto it = result.cbegin(); it != result.cend(); ++it)
        QCOMPARE(describe(it.value()), describe(expected.value(it.key())));
}

// The installed version's date: the history's latest install or upgrade, else the time dpkg
// last wrote the package's file list; a package neither names stays without one.
void TestReload::installDates()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const SystemPaths paths = SystemPaths::underRoot(root.path());
    QByteArray status;
    for (const char *name : {"logged", "listed", "neither"})
        status +=
            QByteArray("Package: ") + name + "\nStatus: install ok installed\nVersion: 1.0\nArchitecture: amd64\n\n";
    // The folders have to exist before the status file, the history and the .list files are
    // written below them.
    QVERIFY(QDir().mkpath(paths.dpkgInfoDir));
    QVERIFY(QDir().mkpath(paths.logDir + QStringLiteral("/apt")));
    QVERIFY(RegularFile::write(paths.dpkgStatusFile, status));
    QVERIFY(RegularFile::write(paths.logDir + QStringLiteral("/apt/history.log"),
                               "Start-Date: 2026-12-20  09:00:00\nInstall: logged:amd64 (1.0)\n"
                               "End-Date: 2026-12-20  09:00:01\n"
                               "Start-Date: 2026-12-22  09:00:00\nUpgrade: logged:amd64 (0.9, 1.0)\n"
                               "End-Date: 2026-12-22  09:00:01\n"));
    // "logged" gets a file list as well, with a different time, so the checks below show that the
    // history takes precedence over it. "neither" gets none and is left without a date.
    for (const char *name : {"logged", "listed"}) {
        QFile list(
            DpkgInfoFiles::path(paths, QString::fromLatin1(name), QStringLiteral("amd64"), QStringLiteral("list")));
        QVERIFY(list.open(QIODevice::WriteOnly));
        // The time is set through the open file, and nothing is written afterwards that would
        // replace it with the current time.
        QVERIFY(list.setFileTime(QDateTime::fromSecsSinceEpoch(1700000000), QFileDevice::FileModificationTime));
    }

    AppManagerJob job(paths);
    job.reloadAppInfos();
    const QMap<QString, AM::AppInfo> map = job.getAppInfosMap();
    // The text names no time zone and is read as local time, just as the history's dates are, so
    // the expected value is computed rather than fixed. Later dates are reached by adding whole
    // days in seconds, which needs a span without a change of clock.
    const qint64 logged = QDateTime::fromString(QStringLiteral("2026-12-20 09:00"), QStringLiteral("yyyy-MM-dd HH:mm"))
                              .toSecsSinceEpoch();
    const AM::PkgInfo loggedInfo = map.value(QStringLiteral("logged")).installedPkgInfo;
    // The two dates differ once a package has been upgraded: installedAt stays at the Install on
    // the 20th, while changedAt moves to the Upgrade on the 22nd, 172800 seconds later. Where only
    // the file list gives a date, both fields hold it.
    QCOMPARE(loggedInfo.installedAt, logged);
    QCOMPARE(loggedInfo.changedAt, logged + 2 * 24 * 60 * 60);
    QCOMPARE(map.value(QStringLiteral("listed")).installedPkgInfo.installedAt, qint64(1700000000));
    QCOMPARE(map.value(QStringLiteral("listed")).installedPkgInfo.changedAt, qint64(1700000000));
    QCOMPARE(map.value(QStringLiteral("neither")).installedPkgInfo.changedAt, qint64(0));

    // The logs are read again once one has changed (a reload in between keeps their dates).
    job.reloadAppInfos();
    QCOMPARE(job.getAppInfosMap().value(QStringLiteral("neither")).installedPkgInfo.changedAt, qint64(0));
    QFile log(paths.logDir + QStringLiteral("/apt/history.log"));
    QVERIFY(log.open(QIODevice::Append));
    QVERIFY(
        log.write("Start-Date: 2026-12-24  09:00:00\nInstall: neither:amd64 (1.0)\nEnd-Date: 2026-12-24  09:00:01\n")
        > 0);
    // Closing flushes the buffered text to disk; without it the reload could still find the old
    // history.
    log.close();
    job.reloadAppInfos();
    // The new entry is four days after the first one, 345600 seconds. The check on "logged" that
    // follows makes sure that reading the logs again keeps the dates of packages the new entry
    // does not name.
    QCOMPARE(job.getAppInfosMap().value(QStringLiteral("neither")).installedPkgInfo.installedAt,
             logged + 4 * 24 * 60 * 60);
    QCOMPARE(job.getAppInfosMap().value(QStringLiteral("logged")).installedPkgInfo.changedAt,
             logged + 2 * 24 * 60 * 60);
}

// Creates a QCoreApplication, which is enough for the event handling in copiesDuringReload and
// needs no display.
QTEST_GUILESS_MAIN(TestReload)
#include "tst_reload.moc"
