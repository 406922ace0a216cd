// SPDX-License-Identifier: GPL-3.0-or-later
// Debian's versions as dpkg sees them, checked against dpkg itself: their order and their
// syntax; the suite each repository version comes from; what choosing a version means.
#include "apt/aptplan.h"
#include "apt/aptrun.h"
#include "apt/controlrecordparser.h"
#include "io/systempaths.h"
#include "records/apttask.h"
#include "records/debianversion.h"
#include "records/installchoice.h"
#include "worker/appmanagerjob.h"

#include <QProcess>
#include <QtTest>

namespace {

// The default value means that the relation does not hold, so a dpkg that gave no answer fails the
// test that asked.
struct DpkgAnswer
{
    bool holds = false;
    // What dpkg wrote to its standard error. syntax() wants it empty, since dpkg can warn about a
    // version and still compare it.
    QByteArray errors;
};

// dpkg --compare-versions a op b, the reference for every ordering and syntax case.
DpkgAnswer dpkgCompare(const QString &a, const char *op, const QString &b)
{
    QProcess dpkg;
    // The arguments go to the process as a list, without a shell, so a version with blanks or
    // special characters reaches dpkg as one argument.
    dpkg.start(QStringLiteral("dpkg"), {QStringLiteral("--compare-versions"), a, QLatin1String(op), b});
    // False when dpkg does not start and when it takes longer than 30 seconds; both end in the
    // empty answer.
    if (!dpkg.waitForFinished(30000))
        return {};
    // dpkg tells the result by its exit code, 0 when the relation holds. The exit status is looked
    // at first because the code means nothing after a crash.
    return {dpkg.exitStatus() == QProcess::NormalExit && dpkg.exitCode() == 0, dpkg.readAllStandardError()};
}

// Brings a comparison result down to -1, 0 or 1. Only its sign counts, so a compare() returning -5
// would still match an expected -1.
int sign(int value)
{
    return value < 0 ? -1 : value > 0 ? 1 : 0;
}

// The name is fixed because most tests vary only version, architecture and suite; installTasks()
// overwrites it afterwards.
AM::PkgInfo pkg(const QString &version, const QString &arch = QStringLiteral("amd64"), const QString &suite = QString())
{
    AM::PkgInfo info;
    info.pkgName = QStringLiteral("zz-app");
    info.version = version;
    info.arch = arch;
    info.suite = suite;
    return info;
}

// Joins version and suite, as the version alone could not show whether two records of the same
// version have changed places.
QStringList versionsOf(const QList<AM::PkgInfo> &list)
{
    QStringList versions;
    for (const AM::PkgInfo &info : list)
        versions << info.version + QLatin1Char('/') + info.suite;
    return versions;
}

// A recorded APT output of tests/data/install; empty when it cannot be read.
QString installFixture(const QString &name)
{
    QFile file(QStringLiteral(AM_TEST_DATA_DIR "/install/") + name);
    // A missing file and an empty one look the same, so the callers check for an empty text before
    // they parse it.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// Most tests here call one function with the values of a data row and share no state. The order
// and syntax of versions come first, as the later groups build on them: the kind of a choice, the
// candidate, the task handed to apt-get and what is added to it before it runs. The last groups
// read figures out of recorded APT output.
class TestVersions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void ordering_data();
    void ordering();
    void syntax_data();
    void syntax();
    void newestFirstKeepsEquals();

    void suites_data();
    void suites();
    void reloadKeepsSuites();

    void kinds_data();
    void kinds();
    void candidate_data();
    void candidate();

    void installTasks_data();
    void installTasks();
    void askingInstall_data();
    void askingInstall();
    void askingInstallOfAPackageFile_data();
    void askingInstallOfAPackageFile();
    void packageFileRefusal_data();
    void packageFileRefusal();
    void dependenciesStayAutomatic();
    void fetchFigures_data();
    void fetchFigures();
    void spaceTexts_data();
    void spaceTexts();
};

void TestVersions::initTestCase()
{
    // Skipping in initTestCase() skips the whole class, including the tests that do not ask dpkg
    // themselves.
    if (QStandardPaths::findExecutable(QStringLiteral("dpkg")).isEmpty())
        QSKIP("dpkg is needed as the reference");
}

// Each row gives the order of a towards b; ordering() also checks the reverse, so no pair needs to
// be listed twice.
void TestVersions::ordering_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("order"); // -1: a is older, 0: the same, 1: a is newer

    // The epoch is compared first, and a version without one has epoch 0: 1 against 0 decides
    // before 0.1 and 9.9 are looked at.
    QTest::newRow("epoch beats upstream") << "1:0.1"
                                          << "9.9" << 1;
    QTest::newRow("epoch 0 is no epoch") << "0:1.0"
                                         << "1.0" << 0;
    QTest::newRow("higher epoch") << "2:1.0"
                                  << "1:5.0" << 1;
    QTest::newRow("tilde before release") << "1.0~rc1"
                                          << "1.0" << -1;
    // After the common "1.0~" a second tilde meets the end of the version, and a tilde sorts even
    // before the end.
    QTest::newRow("double tilde first") << "1.0~~"
                                        << "1.0~" << -1;
    QTest::newRow("tilde before end of revision") << "1.0-1~bpo12+1"
                                                  << "1.0-1" << -1;
    QTest::newRow("plus after end") << "1.0"
                                    << "1.0+b1" << -1;
    QTest::newRow("revision") << "1.0-2"
                              << "1.0-10" << -1;
    QTest::newRow("no revision is revision 0") << "1.0"
                                               << "1.0-0" << 0;
    // The last hyphen starts the revision. So "1.0-1-1" is upstream "1.0-1" with revision 1, and
    // "1.0-1" is upstream "1.0" with revision 1; the longer upstream part is newer.
    QTest::newRow("hyphen in upstream") << "1.0-1-1"
                                        << "1.0-1" << 1;
    // Letters sort before the other characters here, unlike in ASCII, where "+" comes before "a".
    QTest::newRow("letters before non-letters") << "1.0a"
                                                << "1.0+" << -1;
    QTest::newRow("letter after end") << "1.0"
                                      << "1.0a" << -1;
    QTest::newRow("upper case before lower case") << "1.0A"
                                                  << "1.0a" << -1;
    QTest::newRow("digits as numbers") << "1.10"
                                       << "1.9" << 1;
    // Runs of digits are compared as numbers, so 001 equals 1 although the texts differ.
    QTest::newRow("leading zeros") << "1.001"
                                   << "1.1" << 0;
    QTest::newRow("longer number") << "2.0"
                                   << "10.0" << -1;
    // Epoch and upstream part are the same; the revision "2+deb12u1" goes on where "2" ends, which
    // makes it newer.
    QTest::newRow("security update") << "2:9.0.1378-2+deb12u1"
                                     << "2:9.0.1378-2" << 1;
    QTest::newRow("equal") << "1.2.3-4"
                           << "1.2.3-4" << 0;
}

void TestVersions::ordering()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, order);
    // dpkg first: the table itself must be right.
    const char *op = order < 0 ? "lt" : order > 0 ? "gt" : "eq";
    QVERIFY2(dpkgCompare(a, op, b).holds, qPrintable(QStringLiteral("dpkg disagrees: %1 %2 %3").arg(a, op, b)));
    QCOMPARE(sign(DebianVersion::compare(a, b)), order);
    // With the arguments swapped the sign must turn round as well; an asymmetric comparison would
    // make sorting unreliable.
    QCOMPARE(sign(DebianVersion::compare(b, a)), -order);
}

// The first group must be accepted and the second refused. Several refused texts would mean
// something else in an apt-get argument: a leading hyphen an option, "=" a second version, a blank
// a second word.
void TestVersions::syntax_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("valid");

    QTest::newRow("plain") << "1.0" << true;
    QTest::newRow("digits only") << "10" << true;
    QTest::newRow("epoch and revision") << "1:2.3-4" << true;
    QTest::newRow("security update") << "2:9.0.1378-2+deb12u1" << true;
    QTest::newRow("tildes") << "1.0~rc1-1~bpo12+1" << true;
    QTest::newRow("letters") << "0.9.8a-2" << true;
    QTest::newRow("upper case") << "1.0B-1" << true;
    QTest::newRow("hyphen in upstream") << "1.0-1-1" << true;
    QTest::newRow("snapshot") << "3.2.0~git20230101.abc1234+dfsg-1.1" << true;

    QTest::newRow("empty") << "" << false;
    QTest::newRow("option") << "-o" << false;
    QTest::newRow("long option") << "--force-yes" << false;
    QTest::newRow("starts with a letter") << "a1.0" << false;
    QTest::newRow("starts with a dot") << ".1" << false;
    QTest::newRow("blank") << "1.0 2" << false;
    QTest::newRow("trailing blank") << "1.0 " << false;
    // A line feed at the end is easily let through by a pattern whose "$" also matches before a
    // final line feed.
    QTest::newRow("line feed") << "1.0\n" << false;
    QTest::newRow("empty epoch") << ":1.0" << false;
    QTest::newRow("letter epoch") << "a:1.0" << false;
    QTest::newRow("negative epoch") << "-1:1.0" << false;
    // Digits alone do not make an epoch valid: 99999999999 does not fit into a 32-bit integer.
    QTest::newRow("huge epoch") << "99999999999:1.0" << false;
    QTest::newRow("nothing after epoch") << "1:" << false;
    QTest::newRow("empty revision") << "1.0-" << false;
    // The first colon ends the epoch, which leaves "2:3" as the upstream part, and a colon is not
    // accepted there.
    QTest::newRow("colon in upstream") << "1:2:3" << false;
    QTest::newRow("colon in revision") << "1.0-1:2" << false;
    QTest::newRow("underscore") << "1.0_1" << false;
    QTest::newRow("slash") << "1.0/../../etc" << false;
    QTest::newRow("equals sign") << "1.0=2.0" << false;
    QTest::newRow("glob") << "1.*" << false;
    // The last hyphen splits this into upstream "1.0-1~a" and an empty revision, so it is refused
    // like "1.0-".
    QTest::newRow("tilde in revision ok, hyphen not") << "1.0-1~a-" << false;
    // Unicode counts the full-width digit as a digit, so a test with QChar::isDigit() would let it
    // pass; only ASCII digits may be taken.
    QTest::newRow("full-width digit") << QStringLiteral("１.0") << false;
    QTest::newRow("accented letter") << QStringLiteral("1.0-é") << false;
}

void TestVersions::syntax()
{
    QFETCH(QString, version);
    QFETCH(bool, valid);
    QCOMPARE(DebianVersion::isValid(version), valid);
    // The check against dpkg goes one way: isValid() may be stricter than dpkg, but must not
    // accept what dpkg complains about. Refused versions are therefore not put to dpkg.
    if (valid) {
        // What is taken must also be a version that dpkg takes without a word.
        const DpkgAnswer answer = dpkgCompare(version, "eq", version);
        QVERIFY(answer.holds);
        QCOMPARE(answer.errors, QByteArray());
    }
}

// Two pairs compare as equal: 1.10 for amd64 and for i386, and 1.9 and 0:1.9. Within each pair the
// order of the input must stay, and "0:1.9" must keep its spelling, so the sort has to be stable
// and must not rewrite versions.
void TestVersions::newestFirstKeepsEquals()
{
    const QList<AM::PkgInfo> list{pkg("1.9", "amd64", "bookworm"), pkg("1.10~rc1", "amd64", "bookworm"),
                                  pkg("1.10", "amd64", "bookworm-security"), pkg("1.10", "i386", "bookworm"),
                                  pkg("0:1.9", "i386", "bookworm")};
    QCOMPARE(versionsOf(DebianVersion::newestFirst(list)),
             (QStringList{"1.10/bookworm-security", "1.10/bookworm", "1.10~rc1/bookworm", "1.9/bookworm",
                          "0:1.9/bookworm"}));
}

// APT builds the name of a list file from the repository's address with underscores for slashes.
// The suite is the part that follows "_dists_", up to the next underscore.
void TestVersions::suites_data()
{
    QTest::addColumn<QString>("listPath");
    QTest::addColumn<QString>("suite");

    QTest::newRow("security") << "deb.debian.org_debian_dists_bookworm-security_main_binary-amd64_Packages"
                              << "bookworm-security";
    QTest::newRow("in the lists folder")
        << "/var/lib/apt/lists/deb.debian.org_debian_dists_bookworm-updates_contrib_binary-i386_Packages"
        << "bookworm-updates";
    // The slash of "bookworm/updates" has become an underscore like those between the other parts,
    // so only "bookworm" is expected as the suite.
    QTest::newRow("suite with a slash") << "security.debian.org_dists_bookworm_updates_main_binary-amd64_Packages"
                                        << "bookworm";
    // "%5f" is an underscore that belongs to the suite's name. It has to be decoded after the name
    // is split; decoded earlier it would look like a separator and cut the suite to "zz".
    QTest::newRow("escaped underscore") << "repo.example.org_apt_dists_zz%5flocal_main_binary-amd64_Packages"
                                        << "zz_local";
    // A flat repository has no "dists" part and so no suite; the empty text is the expected
    // answer, not an error.
    QTest::newRow("flat repository") << "_srv_repo_._Packages"
                                     << "";
    // The name has a "_dists_" part but does not belong to a Packages list, so no suite is taken
    // from it.
    QTest::newRow("not a package list") << "deb.debian.org_debian_dists_bookworm_InRelease"
                                        << "";
}

void TestVersions::suites()
{
    QFETCH(QString, listPath);
    QFETCH(QString, suite);
    QCOMPARE(ControlRecordParser::suiteOf(listPath), suite);
}

// Runs the worker's job directly, without the model and its thread, so the map can be read as soon
// as reloadAppInfos() returns. The fixture tree is read in place, as nothing here writes to it.
void TestVersions::reloadKeepsSuites()
{
    AppManagerJob job(SystemPaths::underRoot(QStringLiteral(AM_TEST_DATA_DIR "/install/root")));
    job.reloadAppInfos();
    const QMap<QString, AM::AppInfo> map = job.getAppInfosMap();
    // Sorting first keeps the check free of the order in which the lists were read. Were zz-app
    // missing from the map, value() would give an empty record and the comparison would fail.
    QCOMPARE(versionsOf(DebianVersion::newestFirst(map.value(QStringLiteral("zz-app")).pkgInfoList)),
             (QStringList{"1.10/bookworm-security", "1.10~rc1/bookworm", "1.9/bookworm"}));
    // The installed record is dpkg's, which names no repository.
    QCOMPARE(map.value(QStringLiteral("zz-app")).installedPkgInfo.version, QStringLiteral("1.9"));
}

void TestVersions::kinds_data()
{
    QTest::addColumn<QString>("installed"); // empty: not installed
    QTest::addColumn<QString>("installedArch");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("chosenArch");
    // The enum travels as an int, which Qt Test can store and print without any registration.
    QTest::addColumn<int>("kind");

    const int install = int(InstallChoice::Kind::Install);
    QTest::newRow("not installed") << ""
                                   << ""
                                   << "1.0"
                                   << "amd64" << install;
    QTest::newRow("newer") << "1.9"
                           << "amd64"
                           << "1.10"
                           << "amd64" << int(InstallChoice::Kind::Upgrade);
    QTest::newRow("older by tilde") << "1.10"
                                    << "amd64"
                                    << "1.10~rc1"
                                    << "amd64" << int(InstallChoice::Kind::Downgrade);
    // As text "10.0~" sorts before "2.0", but the number 10 is greater than 2, and the tilde comes
    // too late to matter.
    QTest::newRow("older despite the string") << "2.0"
                                              << "all"
                                              << "10.0~"
                                              << "all" << int(InstallChoice::Kind::Upgrade);
    QTest::newRow("same") << "1.9"
                          << "amd64"
                          << "1.9"
                          << "amd64" << int(InstallChoice::Kind::Current);
    // An epoch of 0 equals none, so this is the installed version although the two texts differ; a
    // comparison of strings would offer an install.
    QTest::newRow("same with epoch 0") << "0:1.9"
                                       << "amd64"
                                       << "1.9"
                                       << "amd64" << int(InstallChoice::Kind::Current);
    // The same version for another architecture is another package to dpkg, so it counts as an
    // install and not as the current one.
    QTest::newRow("other architecture") << "1.9"
                                        << "amd64"
                                        << "1.9"
                                        << "i386" << install;
}

void TestVersions::kinds()
{
    QFETCH(QString, installed);
    QFETCH(QString, installedArch);
    QFETCH(QString, chosen);
    QFETCH(QString, chosenArch);
    QFETCH(int, kind);
    AM::AppInfo app;
    app.pkgName = QStringLiteral("zz-app");
    app.isInstalled = !installed.isEmpty();
    // Without an installed version the record stays at its defaults, as the kind must then follow
    // from isInstalled.
    if (app.isInstalled)
        app.installedPkgInfo = pkg(installed, installedArch);
    QCOMPARE(int(InstallChoice::kindOf(app, pkg(chosen, chosenArch))), kind);
}

// The candidate is the newest version on offer, wherever it stands in the list: the expected one
// is second of three in the last two rows.
void TestVersions::candidate_data()
{
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<QString>("candidate");

    // With nothing on offer the result is a record with an empty version, so a caller can ask for
    // it without checking the list first.
    QTest::newRow("none") << QStringList() << "";
    QTest::newRow("one") << QStringList{"1.0"} << "1.0";
    QTest::newRow("epoch wins") << QStringList{"2.0", "1:0.5", "1.9"} << "1:0.5";
    QTest::newRow("numbers, not strings") << QStringList{"1.9", "1.10", "1.10~rc1"} << "1.10";
}

void TestVersions::candidate()
{
    QFETCH(QStringList, offered);
    QFETCH(QString, candidate);
    AM::AppInfo app;
    for (const QString &version : offered)
        app.pkgInfoList << pkg(version);
    QCOMPARE(InstallChoice::candidate(app).version, candidate);
}

// The package column is filled in for the invalid rows too: install() puts the parts together as
// they are, and isValid() is what tells a bad task from a good one.
void TestVersions::installTasks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("arch");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("package"); // as apt-get gets it
    QTest::addColumn<bool>("valid");

    QTest::newRow("one architecture") << "zz-app"
                                      << "amd64"
                                      << "2.0"
                                      << "zz-app:amd64=2.0" << true;
    // "all" is not used as a qualifier behind the name, so the argument is "zz-app=1.0" without an
    // architecture.
    QTest::newRow("all architectures") << "zz-app"
                                       << "all"
                                       << "1.0"
                                       << "zz-app=1.0" << true;
    // Two colons with different meanings: the one before "=" sets off the architecture, the one
    // after it ends the epoch.
    QTest::newRow("epoch and revision") << "vim"
                                        << "amd64"
                                        << "2:9.0.1378-2+deb12u1"
                                        << "vim:amd64=2:9.0.1378-2+deb12u1" << true;
    QTest::newRow("an option as version") << "zz-app"
                                          << "all"
                                          << "-y"
                                          << "zz-app=-y" << false;
    QTest::newRow("a second word in the version") << "zz-app"
                                                  << "all"
                                                  << "1.0 bash"
                                                  << "zz-app=1.0 bash" << false;
    QTest::newRow("a second version") << "zz-app"
                                      << "all"
                                      << "1.0=2.0"
                                      << "zz-app=1.0=2.0" << false;
    // The name begins with a hyphen, so apt-get would read the whole argument as an option and not
    // as a package.
    QTest::newRow("an option as name") << "-oDebug::pkgProblemResolver=1"
                                       << "all"
                                       << "1.0"
                                       << "-oDebug::pkgProblemResolver=1=1.0" << false;
    QTest::newRow("a bad architecture") << "zz-app"
                                        << "amd64 bash"
                                        << "1.0"
                                        << "zz-app:amd64 bash=1.0" << false;
    QTest::newRow("no version") << "zz-app"
                                << "all"
                                << ""
                                << "zz-app=" << false;
}

void TestVersions::installTasks()
{
    QFETCH(QString, name);
    QFETCH(QString, arch);
    QFETCH(QString, version);
    QFETCH(QString, package);
    QFETCH(bool, valid);
    AM::PkgInfo info = pkg(version, arch);
    info.pkgName = name;
    const AptTask task = AptTask::install(info);
    // Compared before the validity and for the invalid rows too, so whoever runs a task has to ask
    // isValid() first; the arguments alone do not show a refusal.
    QCOMPARE(task.aptArguments(), (QStringList{QStringLiteral("install"), package}));
    QCOMPARE(task.isValid(), valid);
}

// What the run names only to hold APT to the plan stays marked as installed automatically
// where it was so or comes new; a dependency installed by hand stays so.
void TestVersions::dependenciesStayAutomatic()
{
    // Only zz-app is asked for; the other three packages of the plan are dependencies that
    // askingInstall() adds to the run.
    const AptTask task{"install", {"zz-app=2.0"}};
    AptPlan::Listing confirmed;
    // The entries have APT's own form: "name (version)" for a new package and "name (old => new)"
    // for a changed one.
    confirmed.installed = QStringList{"zz-app (2.0)", "zz-new (1.0)"};
    confirmed.upgraded = QStringList{"zz-auto (1.0 => 1.1)", "zz-manual (1.0 => 1.1)"};
    const AptTask run = AptRun::askingInstall(task, confirmed, QStringLiteral("1.21.22"));
    // The last argument lists the packages now marked as automatic. zz-new is returned because it
    // is new and zz-auto because it is on that list; zz-manual is not on it. zz-app is, but the
    // task itself names it, so it is left out.
    QCOMPARE(AptRun::dependenciesNamed(task, run, confirmed, {QStringLiteral("zz-auto"), QStringLiteral("zz-app")}),
             (QStringList{"zz-new", "zz-auto"}));
}

// The expected run begins with the task's own packages, then come the new, upgraded and downgraded
// ones of the confirmed plan that the task does not name, and dpkg at the installed version last.
void TestVersions::askingInstall_data()
{
    QTest::addColumn<QStringList>("packages");
    QTest::addColumn<QString>("verb");
    QTest::addColumn<AptPlan::Listing>("confirmed");
    QTest::addColumn<QStringList>("run");

    // The one change of the plan is the package asked for, which is not named a second time; dpkg
    // is the only addition.
    AptPlan::Listing alone;
    alone.upgraded = QStringList{"zz-app (1.0 => 2.0)"};
    QTest::newRow("install: dpkg as it is makes APT ask")
        << QStringList{"zz-app=2.0"} << "install" << alone << QStringList{"zz-app=2.0", "dpkg=1.21.22"};
    // One entry of every sort but two new ones. "zz-lib (1.0 => 1.1~rc1)" must give
    // "zz-lib=1.1~rc1", the version after the arrow, and "libzz:i386 (1:0.9)" must keep both its
    // architecture and its epoch. zz-gone is not added, and the plan's zz-app must be recognised
    // in the task's "zz-app:amd64".
    AptPlan::Listing withDependencies;
    withDependencies.installed = QStringList{"libzz:i386 (1:0.9)", "zz-app (2.0)"};
    withDependencies.upgraded = QStringList{"zz-lib (1.0 => 1.1~rc1)"};
    withDependencies.downgraded = QStringList{"zz-old (3.0 => 2.0)"};
    withDependencies.removed = QStringList{"zz-gone (1.0)"};
    QTest::newRow("each dependency at its confirmed version")
        << QStringList{"zz-app:amd64=2.0"} << "install" << withDependencies
        << QStringList{"zz-app:amd64=2.0", "libzz:i386=1:0.9", "zz-lib=1.1~rc1", "zz-old=2.0", "dpkg=1.21.22"};
    // dpkg must not be named at its old version beside the new one asked for, even though the task
    // writes it with an architecture.
    QTest::newRow("an install of dpkg itself")
        << QStringList{"dpkg:amd64=1.21.23"} << "install" << AptPlan::Listing() << QStringList{"dpkg:amd64=1.21.23"};
    AptPlan::Listing batch;
    batch.installed = QStringList{"zz-lib (1.0)"};
    batch.upgraded = QStringList{"zz-app (1.0 => 2.0)"};
    batch.removed = QStringList{"zz-old (1.0)"};
    QTest::newRow("a batch names what it removes once")
        << QStringList{"zz-app=2.0", "zz-old-"} << "install" << batch
        << QStringList{"zz-app=2.0", "zz-old-", "zz-lib=1.0", "dpkg=1.21.22"};
    // The same plan as above but another verb: a removal is passed on unchanged, without
    // dependencies and without dpkg.
    QTest::newRow("a removal asks anyway")
        << QStringList{"zz-app"} << "remove" << withDependencies << QStringList{"zz-app"};
}

void TestVersions::askingInstall()
{
    QFETCH(QStringList, packages);
    QFETCH(QString, verb);
    QFETCH(AptPlan::Listing, confirmed);
    QFETCH(QStringList, run);
    const AptTask asking = AptRun::askingInstall(AptTask{verb, packages}, confirmed, QStringLiteral("1.21.22"));
    QCOMPARE(asking.packages, run);
    // What was put together must still be a valid task, as the added entries have to pass the same
    // checks as those asked for.
    QVERIFY(asking.isValid());
}

// A package file names its package itself: named again as "name=version", APT could take a
// repository's package of that version instead of the file.
void TestVersions::askingInstallOfAPackageFile_data()
{
    // zz-app, the package inside the file, appears in the plans as new, upgraded and downgraded;
    // in none of these cases may the run name it.
    QTest::addColumn<AptPlan::Listing>("confirmed");
    QTest::addColumn<QStringList>("run");

    const QString file = QStringLiteral("/home/u/Desktop/zz-app_2.0_all.deb");
    AptPlan::Listing alone;
    alone.installed = QStringList{"zz-app (2.0)"};
    QTest::newRow("new") << alone << QStringList{file, "dpkg=1.21.22"};
    AptPlan::Listing withDependency;
    withDependency.installed = QStringList{"zz-lib (1.0)"};
    withDependency.upgraded = QStringList{"zz-app (1.0 => 2.0)"};
    // Leaving out the file's package does not touch the others: zz-lib is still held to its
    // confirmed version.
    QTest::newRow("upgrade with a dependency") << withDependency << QStringList{file, "zz-lib=1.0", "dpkg=1.21.22"};
    AptPlan::Listing downgrade;
    downgrade.downgraded = QStringList{"zz-app (3.0 => 2.0)"};
    QTest::newRow("downgrade") << downgrade << QStringList{file, "dpkg=1.21.22"};
}

void TestVersions::askingInstallOfAPackageFile()
{
    QFETCH(AptPlan::Listing, confirmed);
    QFETCH(QStringList, run);
    const AptTask task = AptTask::changes({QStringLiteral("/home/u/Desktop/zz-app_2.0_all.deb")});
    // The path does not say reliably which package the file holds, so the last argument gives the
    // names. Without it zz-app would look like a dependency and be added as "zz-app=2.0".
    const AptTask asking =
        AptRun::askingInstall(task, confirmed, QStringLiteral("1.21.22"), {QStringLiteral("zz-app")});
    QCOMPARE(asking.packages, run);
    QVERIFY(asking.isValid());
}

// APT merges a package file's package with a repository's of the same version and fields, and
// then fetches the repository's: the plan is refused unless APT takes each file itself or the
// same bytes (a file downloaded from that repository).
void TestVersions::packageFileRefusal_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QStringList>("entries");
    // An empty sum stands for a file that could not be read.
    QTest::addColumn<QString>("md5"); // of each file
    QTest::addColumn<bool>("refused");

    const QString file = QStringLiteral("/home/u/Desktop/dowonloadedPkg/zz-file_1.0_all.deb");
    const QString hello = QStringLiteral("d04c2e9639dee67aa836d8232b1ca658"); // the repository's
    const QString other = QStringLiteral("0123456789abcdef0123456789abcdef");
    QTest::newRow("the file taken") << "print-uris-package-file.txt" << QStringList{file} << other << false;
    // This path begins with that of the file in the row above and goes on with a suffix. It must
    // still count as another file, so the comparison has to cover the whole path and not just its
    // beginning.
    QTest::newRow("another file taken") << "print-uris-package-file.txt"
                                        << QStringList{QStringLiteral(
                                               "/home/u/Desktop/dowonloadedPkg/zz-file_1.0_all.deb.old.deb")}
                                        << other << true;
    QTest::newRow("the repository's taken instead")
        << "print-uris-hello.txt" << QStringList{"/home/u/hello.deb"} << other << true;
    QTest::newRow("the repository's, the same bytes")
        << "print-uris-hello.txt" << QStringList{"/home/u/hello.deb"} << hello << false;
    // Without a sum the bytes cannot be shown to be the same, so the plan is refused rather than
    // let through.
    QTest::newRow("unreadable file") << "print-uris-hello.txt" << QStringList{"/home/u/hello.deb"} << "" << true;
    // "hello" is a package name and not a path; there is no file to hold APT to, so the differing
    // sum does not matter.
    QTest::newRow("no file") << "print-uris-hello.txt" << QStringList{"hello"} << other << false;
    // APT's own error yields no refusal here, which leaves it to be told as what it is.
    QTest::newRow("refused by APT") << "print-uris-unknown.txt" << QStringList{file} << other << false;
}

void TestVersions::packageFileRefusal()
{
    QFETCH(QString, fixture);
    QFETCH(QStringList, entries);
    QFETCH(QString, md5);
    QFETCH(bool, refused);
    const QString output = installFixture(fixture);
    QVERIFY(!output.isEmpty());
    // The function gets the sum of a file through a callback. This one returns the row's value for
    // any path, so no file has to exist at the paths in the table.
    const QString refusal =
        AptRun::packageFileRefusal(AptTask::changes(entries), output, [&md5](const QString &) { return md5; });
    // The refusal is a text to show, and an empty one means that the plan may go on.
    QCOMPARE(!refusal.isEmpty(), refused);
}

// Two sources for the same download: the bytes are summed from the sizes of the listed files, and
// the text is APT's rounded sentence. 53080 bytes, for example, appear as 53.1 kB.
void TestVersions::fetchFigures_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("downloadText");
    QTest::addColumn<qint64>("spaceBytes");

    QTest::newRow("one package") << "print-uris-hello.txt" << qint64(53080) << "Need to get 53.1 kB of archives."
                                 << qint64(284000);
    // The three sizes add up to 619100 bytes, which APT rounds to 619 kB.
    QTest::newRow("with dependencies") << "print-uris-with-dependencies.txt" << qint64(524312 + 38296 + 56492)
                                       << "Need to get 619 kB of archives." << qint64(2130000);
    // -1 keeps "no figure" apart from 0, a plan with nothing to download. The space has no such
    // mark and is 0 here.
    QTest::newRow("refused") << "print-uris-unknown.txt" << qint64(-1) << "" << qint64(0);
    // APT gives the amount to fetch before the slash and the total behind it. The package file is
    // part of the total only, so the bytes stay at 53080.
    QTest::newRow("a package file is not fetched") << "print-uris-package-file.txt" << qint64(53080)
                                                   << "Need to get 53.1 kB/53.7 kB of archives." << qint64(284000);
}

void TestVersions::fetchFigures()
{
    QFETCH(QString, fixture);
    QFETCH(qint64, bytes);
    QFETCH(QString, downloadText);
    QFETCH(qint64, spaceBytes);
    const QString output = installFixture(fixture);
    QVERIFY(!output.isEmpty());
    const AptPlan figures = AptPlan::parse(output);
    QCOMPARE(AptPlan::parseUriSizes(output), bytes);
    QCOMPARE(figures.downloadText, downloadText);
    // The space is known only from APT's sentence, so it is no more exact than the rounded number
    // there.
    QCOMPARE(AptPlan::parseSpaceText(figures.spaceText), spaceBytes);
}

// The sign tells the direction: space used is positive and space freed negative. The units are
// decimal, with 1 kB as 1000 bytes.
void TestVersions::spaceTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("bytes");

    QTest::newRow("used, kB") << "After this operation, 284 kB of additional disk space will be used."
                              << qint64(284000);
    // The point is a decimal one: 12.3 times 1000000 gives 12300000.
    QTest::newRow("used, MB with a point")
        << "After this operation, 12.3 MB of additional disk space will be used." << qint64(12300000);
    // The comma groups thousands and is not a decimal sign: 1,024 kB is 1024000 bytes, negative
    // because it is freed.
    QTest::newRow("freed, with a comma") << "After this operation, 1,024 kB disk space will be freed."
                                         << qint64(-1024000);
    QTest::newRow("bytes") << "After this operation, 512 B of additional disk space will be used." << qint64(512);
    // A size in a sentence that does not speak of disk space must not be taken for one, so the
    // result is 0.
    QTest::newRow("another text") << "Need to get 53.1 kB of archives." << qint64(0);
}

void TestVersions::spaceTexts()
{
    QFETCH(QString, text);
    QFETCH(qint64, bytes);
    QCOMPARE(AptPlan::parseSpaceText(text), bytes);
}

// Needs no display: with a QCoreApplication instead of a QApplication these tests run without a
// window system.
QTEST_GUILESS_MAIN(TestVersions)
#include "tst_versions.moc"
