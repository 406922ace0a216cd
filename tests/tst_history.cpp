// SPDX-License-Identifier: GPL-3.0-or-later
// APT's history log with a rotated gzip copy and dpkg's log: the runs and the dates of
// each package; damaged, oversized and unreadable logs read up to their trouble.

#include "history/historyreader.h"
#include "history/undoplanner.h"
#include "io/systempaths.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Stands in for the filesystem root: SystemPaths::underRoot gets it, and the APT logs lie below it
// at var/log/apt. AM_TEST_DATA_DIR must expand to a string literal, since it is joined to
// "/history" at compile time.
const QString fixtureRoot = QStringLiteral(AM_TEST_DATA_DIR "/history");

// Reads the text as local time, so the expected values follow the machine's time zone. The format
// stops at minutes; callers add seconds themselves, as in at("2026-12-31 10:00") + 1 for 10:00:01.
qint64 at(const char *localTime)
{
    return QDateTime::fromString(QString::fromLatin1(localTime), QStringLiteral("yyyy-MM-dd HH:mm")).toSecsSinceEpoch();
}

// A missing fixture ends the whole program through qFatal: QVERIFY leaves with a bare return,
// which a function that returns a value cannot use.
QByteArray fixture(const QString &relative)
{
    QFile file(fixtureRoot + QLatin1Char('/') + relative);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(relative));
    return file.readAll();
}

// The directory is made first because QFile creates no parent directories. The file is closed when
// the function returns, so a reader called afterwards finds all the data. A failed check here
// marks the test failed but returns from this helper only.
void writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(data), qint64(data.size()));
}

} // namespace

// The tests share no state: each reads the fixture tree, a temporary root or a text of its own.
// The rows of dpkgRuns do lean on the list order that entriesNewestFirst pins, so a run added to
// the fixture logs shifts the indices in both.
class TestHistory : public QObject
{
    Q_OBJECT

private slots:
    void entriesNewestFirst();
    void runsOfOneSecond();
    void dpkgRuns_data();
    void dpkgRuns();
    void packageDates_data();
    void packageDates();
    void troubledLogs_data();
    void troubledLogs();
    void undoPlans_data();
    void undoPlans();
};

void TestHistory::entriesNewestFirst()
{
    const PackageHistory history = HistoryReader::read(SystemPaths::underRoot(fixtureRoot));
    QVERIFY2(history.problems.isEmpty(), qPrintable(history.problems.join(QLatin1Char('\n'))));
    // dpkg's runs inside APT's (the one that never wrote its end included) are APT's own.
    QVector<qint64> starts;
    // Filled in step with starts, so equal positions in the two lists describe the same run.
    QVector<HistoryEntry::Source> sources;
    for (const HistoryEntry &entry : history.entries) {
        starts.append(entry.start);
        sources.append(entry.source);
    }
    QCOMPARE(starts, (QVector<qint64>{at("2026-12-31 12:00"), at("2026-12-31 11:00"), at("2026-12-31 10:00") + 1,
                                      at("2026-12-30 07:00"), at("2026-12-28 18:30"), at("2026-12-20 09:00"),
                                      at("2026-11-01 12:00"), at("2026-10-03 08:00"), at("2026-10-02 08:00"),
                                      at("2026-10-01 08:00")}));
    const auto apt = HistoryEntry::Source::Apt;
    const auto dpkg = HistoryEntry::Source::Dpkg;
    QCOMPARE(sources, (QVector<HistoryEntry::Source>{dpkg, dpkg, dpkg, apt, apt, apt, apt, dpkg, dpkg, dpkg}));

    // The run that never wrote its end is kept, without one.
    const HistoryEntry &killed = history.entries.at(3);
    // Zero is the mark for a run without a logged end; the start alone places it in the list.
    QCOMPARE(killed.end, qint64(0));
    QCOMPARE(killed.changes.size(), 1);
    QCOMPARE(killed.changes.at(0).action, PackageChange::Action::Purge);
    QCOMPARE(killed.changes.at(0).arch, QStringLiteral("i386"));

    const HistoryEntry &upgrade = history.entries.at(4);
    QCOMPARE(upgrade.end, at("2026-12-28 18:30") + 10);
    QCOMPARE(upgrade.commandLine, QStringLiteral("apt upgrade"));
    QCOMPARE(upgrade.changes.size(), 3);
    QCOMPARE(upgrade.changes.at(1).name, QStringLiteral("libhello1"));
    QCOMPARE(upgrade.changes.at(1).oldVersion, QStringLiteral("2.10-3"));
    QCOMPARE(upgrade.changes.at(1).newVersion, QStringLiteral("2.10-4"));
    QCOMPARE(upgrade.changes.at(2).action, PackageChange::Action::Remove);
    // The single version of a removed package is held as oldVersion, while that of an installed
    // one, below, is held as newVersion.
    QCOMPARE(upgrade.changes.at(2).oldVersion, QStringLiteral("1.0"));

    const HistoryEntry &install = history.entries.at(5);
    QCOMPARE(install.requestedBy, QStringLiteral("alice (1000)"));
    QCOMPARE(install.changes.size(), 2);
    QVERIFY(!install.changes.at(0).automatic);
    QVERIFY(install.changes.at(1).automatic);
    // The mark for an automatic install shares the parentheses with the version in APT's log, so
    // the version must come out without it.
    QCOMPARE(install.changes.at(1).newVersion, QStringLiteral("2.10-3"));

    // From the rotated, compressed copy.
    QCOMPARE(history.entries.at(6).changes.size(), 2);
}

// apt-get runs quickly: two that begin within one second are listed as they were logged,
// the later first.
void TestHistory::runsOfOneSecond()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    writeFile(root.path() + QStringLiteral("/var/log/apt/history.log"),
              "Start-Date: 2027-01-01  10:00:00\nCommandline: apt-get -y install zz-plugin\n"
              "Install: zz-plugin:amd64 (1.0), zz-base:amd64 (1.0, automatic)\nEnd-Date: 2027-01-01  10:00:00\n\n"
              "Start-Date: 2027-01-01  10:00:00\nCommandline: apt-get -y remove zz-base\n"
              "Remove: zz-plugin:amd64 (1.0), zz-base:amd64 (1.0)\nEnd-Date: 2027-01-01  10:00:01\n");
    const PackageHistory history = HistoryReader::read(SystemPaths::underRoot(root.path()));
    // Both runs start at 10:00:00, so comparing the starts cannot order them. Their place in the
    // log decides: the removal, logged second, comes out at index 0.
    QCOMPARE(history.entries.size(), 2);
    QCOMPARE(history.entries.at(0).commandLine, QStringLiteral("apt-get -y remove zz-base"));
    QCOMPARE(history.entries.at(1).commandLine, QStringLiteral("apt-get -y install zz-plugin"));
}

void TestHistory::dpkgRuns_data()
{
    // A position in the newest-first list of the whole fixture, where dpkg's own runs hold 0 to 2
    // and 7 to 9.
    QTest::addColumn<int>("index");
    // Carried as an int, so the enum needs no metatype declaration; dpkgRuns casts the action it
    // read in the same way.
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("oldVersion");
    QTest::addColumn<QString>("newVersion");

    // "dpkg -P" logs the removal, then the purge: one purge.
    QTest::newRow("purge") << 0 << int(PackageChange::Action::Purge) << "localtool"
                           << "0.1"
                           << "";
    QTest::newRow("same version again") << 1 << int(PackageChange::Action::Reinstall) << "hello"
                                        << "2.10-4"
                                        << "2.10-4";
    QTest::newRow("install") << 2 << int(PackageChange::Action::Install) << "localtool"
                             << ""
                             << "0.1";
    // The versions decide the action, not the word in the log: going from 2.9 to 2.8 counts as a
    // downgrade.
    QTest::newRow("\"upgrade\" to an older version") << 7 << int(PackageChange::Action::Downgrade) << "hello"
                                                     << "2.9"
                                                     << "2.8";
}

void TestHistory::dpkgRuns()
{
    QFETCH(int, index);
    QFETCH(int, action);
    QFETCH(QString, name);
    QFETCH(QString, oldVersion);
    QFETCH(QString, newVersion);
    const PackageHistory history = HistoryReader::read(SystemPaths::underRoot(fixtureRoot));
    // Checked before at(), whose index must be in range, so that a list that came out too short
    // fails this row with a plain message.
    QVERIFY(index < history.entries.size());
    const HistoryEntry &run = history.entries.at(index);
    // dpkg's log records no command line, so its runs carry this fixed text instead.
    QCOMPARE(run.commandLine, QStringLiteral("dpkg"));
    QCOMPARE(run.changes.size(), 1);
    QCOMPARE(int(run.changes.at(0).action), action);
    QCOMPARE(run.changes.at(0).name, name);
    QCOMPARE(run.changes.at(0).oldVersion, oldVersion);
    QCOMPARE(run.changes.at(0).newVersion, newVersion);
}

// Packages are looked up by bare name, without an architecture. Zero in either column stands for
// no such date.
void TestHistory::packageDates_data()
{
    QTest::addColumn<QString>("package");
    QTest::addColumn<qint64>("installed");
    QTest::addColumn<qint64>("upgraded");

    // dpkg's older install is overtaken by APT's later one, which clears nothing after it.
    QTest::newRow("installed, then upgraded") << "hello" << at("2026-12-20 09:00") << at("2026-12-28 18:30");
    // An install that APT marked automatic sets the installed date just as a requested one does.
    QTest::newRow("pulled in automatically") << "libhello1" << at("2026-12-20 09:00") << at("2026-12-28 18:30");
    // An upgrade before the latest install belongs to an earlier life of the package.
    QTest::newRow("dpkg alone, upgrade before install") << "localtool" << at("2026-12-31 10:00") + 1 << qint64(0);
    QTest::newRow("from the gzip copy") << "oldtool" << at("2026-11-01 12:00") << qint64(0);
    QTest::newRow("never in any log") << "absent" << qint64(0) << qint64(0);
}

void TestHistory::packageDates()
{
    QFETCH(QString, package);
    QFETCH(qint64, installed);
    QFETCH(qint64, upgraded);
    const PackageHistory history = HistoryReader::read(SystemPaths::underRoot(fixtureRoot));
    // For a package in no log, value() returns a default-constructed PackageDates, so the "absent"
    // row also requires that both dates start out as zero.
    const PackageDates dates = history.dates.value(package);
    QCOMPARE(dates.installed, installed);
    QCOMPARE(dates.upgraded, upgraded);
}

// The intact history.log gives three entries and its gzip copy one. The damaged copy and the FIFO
// therefore leave 3, and the NUL row has all 4, without the run that begins after the padding.
void TestHistory::troubledLogs_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("entries");
    QTest::addColumn<QString>("problem");

    // The gzip copy cut inside its stream: nothing after the damage, and no half line.
    QTest::newRow("damaged gzip") << "damaged" << 3 << "damaged";
    // A crash leaves NULs where the log was being written: the entries before them stay.
    QTest::newRow("NUL padding") << "nul" << 4 << "NUL";
    // The run cut by the bound is kept up to its last whole line, as one that never ended.
    QTest::newRow("over the bound") << "huge" << 3 << "first 300 bytes";
    // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here,
    // so the reader must give up on it for this row to finish.
    QTest::newRow("a FIFO in its place") << "fifo" << 3 << "could not be read";
}

// Builds a root with both APT logs and spoils one thing according to kind. The trouble must be
// reported once, while the entries that can still be read are kept.
void TestHistory::troubledLogs()
{
    QFETCH(QString, kind);
    QFETCH(int, entries);
    QFETCH(QString, problem);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString apt = root.path() + QStringLiteral("/var/log/apt/");
    writeFile(apt + QStringLiteral("history.log"), fixture(QStringLiteral("var/log/apt/history.log")));
    QByteArray rotated = fixture(QStringLiteral("var/log/apt/history.log.1.gz"));
    qint64 bound = HistoryReader::kMaxLogBytes;
    if (kind == QLatin1String("damaged")) {
        // Half of the compressed bytes keep the gzip header but lose the end of the stream, so the
        // damage shows only while decompressing.
        rotated.truncate(rotated.size() / 2);
    } else if (kind == QLatin1String("nul")) {
        // Replaces the good copy written above. The new run begins straight after the 64 NULs and
        // must not be counted.
        writeFile(apt + QStringLiteral("history.log"), fixture(QStringLiteral("var/log/apt/history.log"))
                                                           + QByteArray(64, '\0')
                                                           + "Start-Date: 2027-01-01  00:00:00\n");
    } else if (kind == QLatin1String("huge")) {
        bound = 300;
    }
    // mkfifo fails on a path that already exists, so the FIFO is made instead of the regular file,
    // not after it.
    if (kind == QLatin1String("fifo"))
        QCOMPARE(mkfifo(QFile::encodeName(apt + QStringLiteral("history.log.1.gz")).constData(), 0644), 0);
    else
        writeFile(apt + QStringLiteral("history.log.1.gz"), rotated);

    const PackageHistory history = HistoryReader::read(SystemPaths::underRoot(root.path()), bound);
    QCOMPARE(history.entries.size(), entries);
    // No dpkg log is written into this root, and its absence must not count as a second problem.
    QCOMPARE(history.problems.size(), 1);
    QVERIFY2(history.problems.at(0).contains(problem), qPrintable(history.problems.at(0)));
}

// Offers are written "name=version". Expected entries are apt-get arguments, where a trailing "-"
// removes a package and "=version" picks a version; missing ones read "name version".
void TestHistory::undoPlans_data()
{
    QTest::addColumn<QByteArray>("actions"); // the lines of one run in APT's history log
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("missing");

    // Undoing an install removes everything the run brought in, the automatic dependency included.
    QTest::newRow("install with a dependency")
        << QByteArray("Install: zz-app:amd64 (1.0), zz-lib:amd64 (1.0, automatic)") << QStringList{"zz-app=1.0"}
        << QStringList{"zz-app:amd64-", "zz-lib:amd64-"} << QStringList();
    // zz-base returns at the logged 1.0 although 2.0 is offered too. Its entry keeps the amd64
    // qualifier, while a package logged as "all" is named without one.
    QTest::newRow("removal and purge back at their versions")
        << QByteArray("Remove: zz-base:amd64 (1.0)\nPurge: zz-plugin:all (1.0)")
        << QStringList{"zz-base=1.0", "zz-base=2.0", "zz-plugin=1.0"}
        << QStringList{"zz-base:amd64=1.0", "zz-plugin=1.0"} << QStringList();
    // The parentheses hold the old version, then the new one, and the first is the target: zz-app
    // goes back to 1.0 and zz-lib up to 2.0.
    QTest::newRow("upgrade and downgrade go back")
        << QByteArray("Upgrade: zz-app:amd64 (1.0, 2.0)\nDowngrade: zz-lib:amd64 (2.0, 1.0)")
        << QStringList{"zz-app=1.0", "zz-app=2.0", "zz-lib=2.0"} << QStringList{"zz-app:amd64=1.0", "zz-lib:amd64=2.0"}
        << QStringList();
    // zz-app is offered only at 2.0, not 0.9, and zz-old not at all, so both are reported as
    // missing and no entry is planned.
    QTest::newRow("a version no repository offers is named")
        << QByteArray("Upgrade: zz-app:amd64 (0.9, 2.0)\nRemove: zz-old:amd64 (3.0)") << QStringList{"zz-app=2.0"}
        << QStringList() << QStringList{"zz-app 0.9", "zz-old 3.0"};
    QTest::newRow("a reinstall changed nothing")
        << QByteArray("Reinstall: zz-lib:amd64 (1.0)") << QStringList{"zz-lib=1.0"} << QStringList() << QStringList();
}

void TestHistory::undoPlans()
{
    QFETCH(QByteArray, actions);
    QFETCH(QStringList, offered);
    QFETCH(QStringList, entries);
    QFETCH(QStringList, missing);

    PackageHistory history;
    // Feeds the parser directly, without files. The action lines sit between one Start-Date and
    // one End-Date, so even two of them, such as Remove and Purge, make a single entry.
    HistoryReader::parseAptHistory("Start-Date: 2027-01-01  10:00:00\nCommandline: apt-get install zz-app\n" + actions
                                       + "\nEnd-Date: 2027-01-01  10:00:05\n",
                                   history);
    QCOMPARE(history.entries.size(), 1);
    UndoPlanner::Packages packages;
    // Splits at the first "=": "zz-base=1.0" and "zz-base=2.0" both land under zz-base, as the
    // list 1.0, 2.0. qAsConst keeps the loop from detaching the list.
    for (const QString &version : qAsConst(offered))
        packages.offered[version.section(QLatin1Char('='), 0, 0)].append(version.section(QLatin1Char('='), 1));

    const UndoPlanner::Plan plan = UndoPlanner::plan(history.entries.at(0), packages);
    QCOMPARE(plan.entries, entries);
    QCOMPARE(plan.missing, missing);
    // Whatever the log said, only entries that apt-get may be given.
    QVERIFY(plan.entries.isEmpty() || plan.task().isValid());
}

// Runs on a QCoreApplication, so no display is needed. The moc output is included below because
// the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestHistory)
#include "tst_history.moc"
