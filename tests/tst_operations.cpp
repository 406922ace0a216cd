// SPDX-License-Identifier: GPL-3.0-or-later
// Package operations as the current user: package names, the child-process argument lists
// and their runner, uninstall and APT fetch through stand-ins, gzip decompression, and the
// package builder on a fixture tree with the real tar, fakeroot and dpkg-deb.

#include "builder/controlarea.h"
#include "builder/fakerootstate.h"
#include "builder/leftovercleanup.h"
#include "builder/packagebuilder.h"
#include "builder/rebuildcommand.h"
#include "builder/stagingplan.h"
#include "debentries.h"
#include "dpkg/dpkgdiversions.h"
#include "installedrecord.h"
#include "io/groupedprocess.h"
#include "io/openfolder.h"
#include "io/partialfile.h"
#include "io/processcommand.h"
#include "io/processrunner.h"
#include "io/systempaths.h"
#include "logcapture.h"
#include "records/apttask.h"
#include "records/packagename.h"
#include "testfiles.h"
#include "worker/appmanagerjob.h"

#include <QtTest>

#include <csignal>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <zlib.h>

// Runs package operations as the current user against a copied fixture tree that serves as system
// root, with shell scripts standing in for apt-get and the privileged program. initTestCase makes
// the tree, fixturePaths and fixtureRecord hand it to the tests, and data functions feed rows to
// the tests of the same name. Qt Test calls the slots in the order of their declaration, which
// matters once: buildFixturePackage leaves a package and its entry table in members that
// packageEntries, packageControl and packageContents read. The tree, PATH, HOME and the umask are
// shared by the whole process, so a test that changes one has to restore it.
Q_DECLARE_METATYPE(ProcessCommand)

namespace {

// AM_TEST_DATA_DIR is a string literal macro, joined to the rest of the path at compile time. This
// tree is only read; whatever a test changes lies in a copy, such as m_root. Tests of pure parsing
// (controlRecord, diversions, keptConffiles) read their input straight from here.
QString fixtureDir()
{
    return QStringLiteral(AM_TEST_DATA_DIR "/operations/root");
}

// A file that cannot be opened yields the same empty result as an empty file. Comparing with
// non-empty content therefore proves that the file exists too, but an expected empty result proves
// nothing about existence; tests that care ask QFileInfo::exists as well.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the parent folders, replaces any former content and reports failure for a short write as
// well as for a failed open, so that a QVERIFY around the call covers the whole step.
bool writeAll(const QString &path, const QByteArray &content, int mode = 0644)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        return false;
    file.close();
    // The mode is set last and explicitly. A mode given at creation would be cut down by the
    // umask, and a write by an ordinary user clears setuid and setgid bits, so 04755 for zelk-suid
    // would not survive if it were set before the content.
    return ::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0;
}

// Turns byte paths into text so that a failed QCOMPARE prints them readably. Bytes that are no
// UTF-8 would be replaced on the way, so this suits the fixture's plain names but not the tests
// that check names byte for byte.
QStringList strings(const QList<QByteArray> &paths)
{
    QStringList text;
    for (const QByteArray &path : paths)
        text << QString::fromUtf8(path);
    return text;
}

// dpkg's list of a package's files in the fixture, as the builder reads it.
QList<QByteArray> listedPaths(const SystemPaths &paths, const char *pkgName)
{
    // The file is looked up by the bare package name, without an architecture. A missing list
    // reads as empty and so gives no paths, the case that the "empty" row of listedPathsAsBytes
    // pins down.
    return StagingPlan::listedPaths(
        readAll(paths.dpkgInfoDir + QLatin1Char('/') + QLatin1String(pkgName) + QStringLiteral(".list")));
}

// A package's list of files in the fixture given other lines for a while.
class ListOverride
{
public:
    // Saves the present list before overwriting it, so one test can give a fixture package other
    // files without touching the tests after it. Callers must keep the object in a named variable:
    // a temporary would restore the list before the build reads it.
    ListOverride(const SystemPaths &paths, const char *pkgName, const QByteArray &lines)
        : m_path(paths.dpkgInfoDir + QLatin1Char('/') + QLatin1String(pkgName) + QStringLiteral(".list"))
        , m_saved(readAll(m_path))
    {
        writeAll(m_path, lines);
    }
    // Runs on every way out of the test function, including the early return of a failed QVERIFY,
    // so the shared tree gets its list back. The content is restored with writeAll's default mode
    // 0644.
    ~ListOverride() { writeAll(m_path, m_saved); }
    Q_DISABLE_COPY(ListOverride)

private:
    // Must stay declared before m_saved: members are initialised in the order of declaration, and
    // the initialiser of m_saved reads the file that m_path names.
    QString m_path;
    QByteArray m_saved;
};

// The build staging folders in the temporary folder.
QStringList stagingFolders(const SystemPaths &paths)
{
    // Gives bare names, so callers put tempDir in front themselves. During a build one entry is
    // expected; an empty list after it, whether the build succeeded or failed, is how the tests
    // show that the staging folder was cleaned up.
    return QDir(paths.tempDir).entryList({PackageBuilder::stagingPrefix() + QStringLiteral("*")}, QDir::Dirs);
}

// A control file of a package file (dpkg-deb --info).
QByteArray controlFile(const QString &deb, const char *name)
{
    // A timeout, a failed run and a control file that the package does not have all come back as
    // an empty array. It is therefore fit for comparing with expected non-empty content, and not
    // for proving that a member is absent; DebEntries::controlMembers serves for that.
    QProcess info;
    info.start(QStringLiteral("dpkg-deb"), {QStringLiteral("--info"), deb, QLatin1String(name)});
    return info.waitForFinished(30000) && info.exitCode() == 0 ? info.readAllStandardOutput() : QByteArray();
}

// The interpreter line is put in front here, so bodies begin with their first command. A failing
// QVERIFY returns from this helper alone: the test is marked as failed, but its caller runs on.
void writeScript(const QString &path, const QByteArray &body)
{
    QVERIFY(writeAll(path, "#!/bin/sh\n" + body, 0755));
}

// Owner and group names of a path, as tar records them (of the link itself, or of what it
// resolves to).
QString ownerGroup(const QString &path, bool follow)
{
    // With follow the owner is that of what a link resolves to, otherwise that of the link itself.
    // A path that cannot be examined gives an empty string, which matches no "owner/group" pair.
    // Ids without a name appear as numbers, for example "1000/1000", as tar lists them too.
    struct stat st;
    const QByteArray name = QFile::encodeName(path);
    if ((follow ? ::stat(name.constData(), &st) : ::lstat(name.constData(), &st)) != 0)
        return QString();
    const passwd *pw = ::getpwuid(st.st_uid);
    const group *gr = ::getgrgid(st.st_gid);
    return QStringLiteral("%1/%2").arg(pw ? QString::fromLocal8Bit(pw->pw_name) : QString::number(st.st_uid),
                                       gr ? QString::fromLocal8Bit(gr->gr_name) : QString::number(st.st_gid));
}

// An unknown group falls back to 0, root's group. In deviceNodesStaged this shows up as a failure
// rather than a silent pass, because the listing there must say root/tty.
gid_t gidOf(const char *name)
{
    const group *gr = ::getgrnam(name);
    return gr ? gr->gr_gid : 0;
}

// Looks the three tools up in the PATH of the moment. initTestCase asks once and keeps the answer
// in m_tools, so tests that later narrow PATH to hide dpkg-deb do not change which tests are
// skipped.
bool haveBuildTools()
{
    for (const char *tool : {"tar", "fakeroot", "dpkg-deb"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return false;
    }
    return true;
}

// The installed files of zelk-fixture, as its list in the fixture names them (made here:
// git keeps neither empty folders nor setuid bits).
struct Shape
{
    // Absolute within the fixture: initTestCase puts m_root in front of it, so "/usr/bin" becomes
    // a folder below the temporary root.
    const char *path;
    char type; // 'd', '-', 'l'
    // Full permission bits in octal, including setuid (04000) and setgid (02000). Rows for links
    // hold 0, which is not read, since symlink() takes no mode.
    int mode;
    // Null for folders. For links it is the target exactly as stored, relative or absolute, and it
    // need not exist.
    const char *content; // link target for 'l'
};
// The rows are made in this order, and a folder gets its final mode at once, so a folder closed to
// its owner, such as sealed, can have no row of its own below it. The link /lib has the relative
// target usr/lib so that it resolves inside the fixture root; the absolute target of zelk-abs
// would lead to the real system and is only compared as text.
const Shape kInstalled[] = {
    {"/usr", 'd', 0755, nullptr},
    {"/usr/bin", 'd', 0755, nullptr},
    {"/usr/bin/zelk-fixture", '-', 0755, "#!/bin/sh\n"},
    {"/usr/bin/zelk-suid", '-', 04755, "setuid\n"},
    {"/usr/bin/zelk-sgid", '-', 02755, "setgid\n"},
    {"/usr/bin/zelk-abs", 'l', 0, "/usr/bin/zelk-fixture"},
    {"/usr/lib", 'd', 0755, nullptr},
    {"/usr/lib/zelk", 'd', 0755, nullptr},
    {"/usr/lib/zelk/libz.so.1.0", '-', 0644, "library\n"},
    {"/usr/lib/zelk/libz.so.1", 'l', 0, "libz.so.1.0"},
    {"/lib", 'l', 0, "usr/lib"}, // a merged /usr: the package's /lib/zelk lies below the link
    {"/usr/lib/zelk/libold.so", '-', 0644, "old library\n"},
    {"/usr/share/zelk-fixture", 'd', 0755, nullptr},
    {"/usr/share/zelk-fixture/data", 'd', 0755, nullptr},
    {"/usr/share/zelk-fixture/data/file", '-', 0644, "data\n"},
    {"/usr/share/zelk-fixture/current", 'l', 0, "data"},
    {"/usr/share/zelk-fixture/dangling", 'l', 0, "/nonexistent/zelk-target"},
    {"/usr/share/zelk-fixture/with space", '-', 0644, "blank\n"},
    {"/usr/share/zelk-fixture/-dash", '-', 0644, "dash\n"},
    {"/usr/share/zelk-fixture/diverted", '-', 0644, "the diverting package's file\n"},
    {"/usr/share/zelk-fixture/diverted.distrib", '-', 0644, "zelk-fixture's own file\n"},
    {"/usr/share/zelk-fixture/own-diversion", '-', 0644, "zelk-fixture's own file\n"},
    {"/usr/share/zelk-fixture/own-diversion.real", '-', 0644, "the diverted package's file\n"},
    {"/usr/share/zelk-fixture/local", '-', 0644, "the administrator's file\n"},
    {"/usr/share/zelk-fixture/local.orig", '-', 0644, "zelk-fixture's own file\n"},
    {"/opt", 'd', 0755, nullptr},
    {"/opt/zelk", 'd', 0711, nullptr},
    {"/opt/zelk/tool", '-', 0755, "tool\n"},
    {"/etc", 'd', 0755, nullptr},
    {"/etc/zelk-fixture.conf", '-', 0644, "setting=1\n"},
    {"/var/lib/zelk-fixture", 'd', 0755, nullptr},
    {"/var/lib/zelk-fixture/empty", 'd', 0750, nullptr},
    {"/var/lib/zelk-fixture/private", 'd', 0700, nullptr},
    {"/var/lib/zelk-fixture/sealed", 'd', 0, nullptr}, // not even its owner may open it
    {"/usr/lib/zelk-multi.so", '-', 0644, "amd64\n"},
    {"/usr/lib/zelk-multi-i386.so", '-', 0644, "i386\n"},
};

} // namespace

// Qt Test takes the private slots as tests: a slot whose name ends in _data runs first and fills a
// table, and its partner then runs once for each row. A new test must be declared among these
// slots to run, and its place there is its place in the order.
class TestOperations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void packageNames_data();
    void packageNames();

    void commands_data();
    void commands();

    void runnerReportsMissingProgram();
    void runnerResult();
    void runnerWaitsInSteps();
    void runnerFeedsStreamsInOrder();

    void groupedChildrenEndWithTheTool();
    void groupedChildrenEndWithTheCaller();
    void terminationStopsTheTools();
    void downloadPkg_data();
    void downloadPkg();

    void changelogStaged_data();
    void changelogStaged();

    void controlRecord_data();
    void controlRecord();
    void diversions_data();
    void diversions();
    void keptConffiles();
    void stagePlan();
    void listedPathsAsBytes_data();
    void listedPathsAsBytes();
    void shownPaths_data();
    void shownPaths();
    void fakerootStateLoaded();
    void buildVerdict_data();
    void buildVerdict();

    // Fills m_fixtureDeb and m_entries for the next three tests. When one of those is picked by
    // name on the command line without this one, it skips instead of failing.
    void buildFixturePackage();
    void packageEntries_data();
    void packageEntries();
    void packageControl();
    void packageContents();
    void multiArchInfoFiles();
    void plainTextChangelogNotStaged();
    void refusedAndUnknownPackages();
    void stagingFolderLockedAndGone();
    void stagingFolderIsPrivate();
    void buildToolVerdict_data();
    void buildToolVerdict();
    void outputAppearsWhenComplete();
    void outputFileNames_data();
    void outputFileNames();
    void installStates_data();
    void installStates();
    void reportAndProgress();
    void userFolders_data();
    void userFolders();
    void rebuildCommand_data();
    void rebuildCommand();
    void privilegedBuild_data();
    void privilegedBuild();
    void namesKeptAsBytes();
    void goneFileFailsTheBuild();
    void leftoversRemovedAtStart();
    void deviceNodesStaged();
    void controlFilesOnlyWhenRegular();

private:
    AM::AppInfo fixtureRecord(const QString &name, const QString &version, const QString &arch) const;
    SystemPaths fixturePaths() const;

    QTemporaryDir m_work;
    QString m_root;     // the fixture system root
    QString m_standIns; // stand-ins for pkexec and apt-get
    QByteArray m_path;  // PATH as the test started
    // Set once by initTestCase. Tests that build a package ask it first and skip where a tool is
    // missing.
    bool m_tools = false;
    // Stays empty until buildFixturePackage has seen the build report success; packageControl and
    // packageContents take an empty value as the sign to skip.
    QString m_fixtureDeb;
    // The fixture package's data entries, keyed by their names in the archive, which begin with
    // "./", for example "./usr/bin/zelk-fixture".
    QMap<QString, DebEntries::Entry> m_entries;
};

void TestOperations::initTestCase()
{
    QVERIFY(m_work.isValid());
    // QSignalSpy keeps signal arguments as QVariant, so these types must be known to the meta-type
    // system before a spy is attached to a signal that carries them.
    qRegisterMetaType<AM::AppInfo>("AM::AppInfo");
    qRegisterMetaType<BuildReport>("BuildReport");
    m_path = qgetenv("PATH");
    m_tools = haveBuildTools();

    m_root = m_work.filePath(QStringLiteral("root"));
    QVERIFY(TestFiles::copyTree(fixtureDir(), m_root));
    // The package's "./" entry is expected as drwxr-xr-x, so the root folder gets exactly that
    // mode, whatever umask the test was started with.
    QVERIFY(::chmod(QFile::encodeName(m_root).constData(), 0755) == 0);
    // Completes the copied tree with what the table describes. Parents are made as needed, so a
    // row can stand without rows for the folders above it; such parents get the default mode.
    for (const Shape &shape : kInstalled) {
        const QString path = m_root + QLatin1String(shape.path);
        QDir().mkpath(QFileInfo(path).path());
        if (shape.type == 'd') {
            QVERIFY(QDir().mkpath(path));
            // mkpath leaves a mode that depends on the umask, and succeeds without changing
            // anything if the folder came with the copied tree. The modes are later compared bit
            // by bit, so each one is set here.
            QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(shape.mode)) == 0);
        } else if (shape.type == 'l') {
            // symlink() stores the target text unchanged, which keeps relative, absolute and
            // dangling targets as the table gives them. It fails on a path that exists, so a link
            // in the table must not be in the copied tree as well.
            QVERIFY(::symlink(shape.content, QFile::encodeName(path).constData()) == 0);
        } else {
            QVERIFY(writeAll(path, shape.content, shape.mode));
        }
    }
    // Finished packages are expected below home/Desktop and staging folders below tmp. Both
    // parents are made here so that a build finds them.
    QDir().mkpath(m_root + QStringLiteral("/home/Desktop"));
    QDir().mkpath(m_root + QStringLiteral("/tmp"));

    m_standIns = m_work.filePath(QStringLiteral("standins"));
    // exec replaces the shell by the command it was given, so exit status and streams reach the
    // caller as if the command had been started directly; the user stays the same.
    writeScript(m_standIns + QStringLiteral("/privileged"), "exec \"$@\"\n");
    // Takes its second argument as the package name, as in "download zelk-ok", and records the
    // working folder and then each argument on a line of its own in a file named after the
    // package. Reading the standard input to its end means the caller must close it, or the script
    // would not go on. The name also picks the behaviour: zelk-missing fails with an error text,
    // while a name the case does not list, such as zelk-ok, succeeds with one line of output.
    writeScript(m_standIns + QStringLiteral("/bin/apt-get"),
                "record=\"$ZELK_RECORD/$2\"\n"
                "printf '%s\\n' \"$PWD\" \"$@\" > \"$record.args\"\n"
                "cat > \"$record.stdin\"\n"
                "case \"$2\" in\n"
                "  zelk-slow) sleep 1; echo ended > \"$record.end\" ;;\n"
                "  zelk-missing) echo \"E: Unable to locate package $2\" >&2; exit 100 ;;\n"
                "  zelk-warn) echo \"W: only a warning\" >&2 ;;\n"
                "  zelk-silent-fail) exit 1 ;;\n"
                "esac\n"
                "echo \"apt-get output for $2\"\n");
    qputenv("PATH", QFile::encodeName(m_standIns + QStringLiteral("/bin:")) + m_path);
}

// Returns a fresh copy at each call, so a test may redirect single folders or programs without
// affecting another. The short wait step of 50 ms keeps the builds from adding long waits to the
// run.
SystemPaths TestOperations::fixturePaths() const
{
    SystemPaths paths = SystemPaths::underRoot(m_root);
    paths.privilegedProgram = m_standIns + QStringLiteral("/privileged");
    paths.waitStepMs = 50;
    return paths;
}

AM::AppInfo TestOperations::fixtureRecord(const QString &name, const QString &version, const QString &arch) const
{
    return InstalledRecord::make(fixturePaths(), name, version, arch);
}

// withArch is the verdict when an architecture may follow the name, bare the verdict when it is
// refused. The two differ only for well-formed names with an architecture, such as libc6:amd64;
// every other row has the same verdict twice.
void TestOperations::packageNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("withArch");
    QTest::addColumn<bool>("bare");

    QTest::newRow("plain") << "bash" << true << true;
    QTest::newRow("plus signs") << "g++" << true << true;
    QTest::newRow("digits, dots, dashes") << "libstdc++6.0-dev" << true << true;
    QTest::newRow("starts with a digit") << "0ad" << true << true;
    QTest::newRow("two characters") << "xz" << true << true;
    QTest::newRow("one character") << "a" << false << false;
    // One letter and 199 more make 200, the longest length accepted; the next row goes one
    // character beyond it. Together with the rows for one and two characters this pins both ends
    // of the allowed range.
    QTest::newRow("200 characters") << "a" + QString(199, QLatin1Char('b')) << true << true;
    // beyond what a file name of dpkg's info folder can hold
    QTest::newRow("201 characters") << "a" + QString(200, QLatin1Char('b')) << false << false;
    QTest::newRow("empty") << "" << false << false;
    // A name that begins with a dash would reach apt-get as an option instead of a package, so it
    // must be refused before a command line is made from it. The same reason holds for the long
    // option below.
    QTest::newRow("an option") << "-oDebug::pkgProblemResolver=1" << false << false;
    QTest::newRow("a long option") << "--purge" << false << false;
    QTest::newRow("upper case") << "Bash" << false << false;
    QTest::newRow("a blank") << "foo bar" << false << false;
    QTest::newRow("a path") << "../../etc/passwd" << false << false;
    QTest::newRow("a slash") << "foo/bar" << false << false;
    QTest::newRow("underscore") << "foo_bar" << false << false;
    QTest::newRow("shell text") << "foo;rm" << false << false;
    // A line feed inside a name would split it into two lines in line-based files such as dpkg's
    // lists, so it is refused like any other foreign character.
    QTest::newRow("a line feed") << "foo\nbar" << false << false;
    QTest::newRow("starts with a dot") << ".foo" << false << false;
    QTest::newRow("starts with plus") << "+foo" << false << false;
    QTest::newRow("app_detail_info text") << "app_detail_info/bash" << false << false;
    QTest::newRow("with an architecture") << "libc6:amd64" << true << false;
    QTest::newRow("with a two-part architecture") << "libc6:kfreebsd-amd64" << true << false;
    QTest::newRow("with :any") << "python3:any" << true << false;
    // A colon must be followed by an architecture. This row and the next few check the part after
    // it by itself: missing, repeated, in upper case, with a leading dash or with a dot.
    QTest::newRow("empty architecture") << "libc6:" << false << false;
    QTest::newRow("architecture alone") << ":amd64" << false << false;
    QTest::newRow("two architectures") << "libc6:amd64:i386" << false << false;
    QTest::newRow("architecture in upper case") << "libc6:AMD64" << false << false;
    QTest::newRow("architecture starts with a dash") << "libc6:-amd64" << false << false;
    QTest::newRow("architecture with a dot") << "libc6:amd.64" << false << false;
}

void TestOperations::packageNames()
{
    QFETCH(QString, name);
    QFETCH(bool, withArch);
    QFETCH(bool, bare);
    // Without a second argument an architecture is allowed; callers that need the bare name have
    // to say so with Arch::Refused.
    QCOMPARE(PackageName::isValid(name), withArch);
    QCOMPARE(PackageName::isValid(name, PackageName::Arch::Refused), bare);
}

// Each row holds a command made by one of the ProcessCommand functions beside the program,
// arguments and working folder expected of it. Argument lists are compared whole, so order counts:
// an option put in another place fails the row.
void TestOperations::commands_data()
{
    QTest::addColumn<ProcessCommand>("command");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("workingDirectory");

    // --no-recursion makes tar pack just the names it is given, so a listed folder does not drag
    // in files that belong to other packages. Numeric owners keep the archive free of user and
    // group names.
    const QStringList tarCreateCommon{"--create", "--file=-", "--directory=/", "--no-recursion", "--numeric-owner"};
    // These keep file names as plain bytes: names end with a zero byte, backslashes are not
    // decoded, and a name that looks like an option is still a name. GNU tar applies such switches
    // to the lists that follow them, so --files-from has to come last.
    const QStringList tarNames{"--null", "--no-unquote", "--verbatim-files-from", "--files-from=/s/0.list"};
    // apt-get asks and lists every version whatever apt.conf says
    const QStringList aptBehaviour{
        "-o", "APT::Get::Assume-Yes=false",   "-o", "APT::Get::Assume-No=false",   "-o", "quiet=0",
        "-o", "APT::Get::Show-Upgraded=true", "-o", "APT::Get::Show-Versions=true"};

    // the steps of a privileged run on its error stream: pkexec passes no other descriptor on
    const QStringList statusOnErrors{"-o", "APT::Status-Fd=2"};
    QTest::newRow("removal through pkexec")
        << ProcessCommand::aptPrivileged(SystemPaths::system(), AptTask::remove("bash")) << "pkexec"
        << QStringList{"apt-get"} + aptBehaviour + statusOnErrors + QStringList{"remove", "bash"} << QString();
    // Differs from the system paths in the privileged program alone. The rows that use it show
    // that this one field replaces pkexec while the arguments after it stay the same; dpkg's
    // repair and the rebuild entry go through it as well.
    SystemPaths standIn = SystemPaths::system();
    standIn.privilegedProgram = "/t/privileged";
    QTest::newRow("removal through a stand-in")
        << ProcessCommand::aptPrivileged(standIn, AptTask::remove("libc6:i386")) << "/t/privileged"
        << QStringList{"apt-get"} + aptBehaviour + statusOnErrors + QStringList{"remove", "libc6:i386"} << QString();
    QTest::newRow("install of a version through pkexec")
        << ProcessCommand::aptPrivileged(SystemPaths::system(), AptTask{"install", {"vim=2:9.0.1378-2"}}) << "pkexec"
        << QStringList{"apt-get"} + aptBehaviour + statusOnErrors + QStringList{"install", "vim=2:9.0.1378-2"}
        << QString();
    // A simulation changes nothing, so apt-get is called directly, and without the status option
    // that a privileged run adds.
    QTest::newRow("simulation, unprivileged") << ProcessCommand::aptSimulate(AptTask::remove("zz-base")) << "apt-get"
                                              << aptBehaviour + QStringList{"-s", "remove", "zz-base"} << QString();
    QTest::newRow("what an install fetches, unprivileged")
        << ProcessCommand::aptPrintUris(AptTask{"install", {"zz-app:amd64=2.0"}}) << "apt-get"
        << aptBehaviour + QStringList{"--print-uris", "install", "zz-app:amd64=2.0"} << QString();
    QTest::newRow("dpkg's repair through a stand-in")
        << ProcessCommand::dpkgConfigurePending(standIn) << "/t/privileged" << QStringList{"dpkg", "--configure", "-a"}
        << QString();
    // apt-get download writes into the folder it runs in, so the destination is passed as the
    // working folder and not as an argument. This is the one row whose working folder is not
    // empty.
    QTest::newRow("apt-get download in the download folder")
        << ProcessCommand::aptDownload("bash", "/home/u/Desktop/dowonloadedPkg") << "apt-get"
        << QStringList{"download", "bash"} << "/home/u/Desktop/dowonloadedPkg";
    // The transform puts pkg/ in front of each name, so usr/bin/x is unpacked as pkg/usr/bin/x.
    // The flag S leaves the targets of symbolic links alone; without it a link to libz.so.1.0
    // would be packed as a link to pkg/libz.so.1.0.
    QTest::newRow("tar, into the tree") << ProcessCommand::tarCreate("/usr/bin/tar", "/", "/s/0.list", "pkg/")
                                        << "/usr/bin/tar"
                                        << tarCreateCommon + QStringList{"--transform=s,^,pkg/,S"} + tarNames
                                        << QString();
    // Another prefix sends the files to a folder beside the package tree, so that they cannot
    // overwrite files there under the same name.
    QTest::newRow("tar, aside") << ProcessCommand::tarCreate("/usr/bin/tar", "/", "/s/0.list", "diverted/")
                                << "/usr/bin/tar"
                                << tarCreateCommon + QStringList{"--transform=s,^,diverted/,S"} + tarNames << QString();
    // --ignore-zeros lets tar read on past the zero blocks that end an archive, which is what
    // makes several archives on one stream unpack in a single run. The two --no-same options stop
    // tar from restoring owners and modes, which the user could not do in full.
    QTest::newRow("tar extraction as the user")
        << ProcessCommand::tarExtract("/usr/bin/tar", "/s") << "/usr/bin/tar"
        << QStringList{"--extract",      "--file=-",        "--directory=/s",
                       "--ignore-zeros", "--no-same-owner", "--no-same-permissions",
                       "--verbose"}
        << QString();
    SystemPaths rebuild = standIn;
    rebuild.rebuildProgram = "/usr/libexec/zelk-app-manager/zelk-app-manager-rebuild";
    QTest::newRow("rebuild with administrator rights")
        << ProcessCommand::privilegedRebuild(rebuild, "libc6:amd64", "/home/u/桌面/pkgBuild") << "/t/privileged"
        << QStringList{"/usr/libexec/zelk-app-manager/zelk-app-manager-rebuild", "libc6:amd64", "/home/u/桌面/pkgBuild"}
        << QString();
    // -i makes fakeroot load owners and modes from the state file, and "--" ends its own options,
    // so that what follows is taken as the command to run.
    QTest::newRow("dpkg-deb in the one fakeroot session, with the state loaded")
        << ProcessCommand::dpkgDebBuild("/usr/bin/fakeroot", "/usr/bin/dpkg-deb", "/s/state", "/s/pkg",
                                        "/h/Desktop/pkgBuild/foo_1:2.0_amd64.deb")
        << "/usr/bin/fakeroot" << QStringList{"-i",
                                              "/s/state",
                                              "--",
                                              "/usr/bin/dpkg-deb",
                                              "--build",
                                              "/s/pkg",
                                              "/h/Desktop/pkgBuild/foo_1:2.0_amd64.deb"}
        << QString();
}

// Nothing is started here: the commands are compared as data, which lets rows name programs and
// folders that do not exist on the machine.
void TestOperations::commands()
{
    QFETCH(ProcessCommand, command);
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QString, workingDirectory);
    QCOMPARE(command.program, program);
    QCOMPARE(command.arguments, arguments);
    QCOMPARE(command.workingDirectory, workingDirectory);
}

// A program that cannot be found is reported by name in the result, and started stays false. For a
// chain the lookup covers all its programs before any is started: the first producer and the
// consumer are plain sh, yet neither ran, because the second producer is missing.
void TestOperations::runnerReportsMissingProgram()
{
    const ProcessRunner::Result result = ProcessRunner::run({"zelk-no-such-program", {}, QString()}, 50, QByteArray());
    QVERIFY(!result.started);
    QVERIFY(!result.exitedCleanly());
    QCOMPARE(result.errorText(), QStringLiteral("program not found: zelk-no-such-program"));

    const ProcessRunner::FeedResult feed = ProcessRunner::runFeeding(
        "first", {{"sh", {"-c", "exit 0"}, QString()}, {"zelk-no-such-program", {}, QString()}},
        {"sh", {"-c", "cat > /dev/null"}, QString()}, 50);
    QVERIFY(!feed.consumer.started);
    QVERIFY(!feed.producers.at(0).started);
    QCOMPARE(feed.producers.at(1).errorText(), QStringLiteral("program not found: zelk-no-such-program"));
}

// One script covers all fields: the input "Y\n" comes back as "got Y\n", and status 3 counts as
// started but not as a clean exit. The error stream holds a zero byte after "bad", and errorText
// ends there, so nothing behind such a byte reaches a message.
void TestOperations::runnerResult()
{
    const ProcessRunner::Result result = ProcessRunner::run(
        {"sh", {"-c", "read answer; echo \"got $answer\"; printf 'bad\\0hidden' >&2; exit 3"}, QString()}, 5000, "Y\n");
    QVERIFY(result.started);
    QCOMPARE(result.exitCode, 3);
    QVERIFY(!result.exitedCleanly());
    QCOMPARE(result.standardOutput, QByteArray("got Y\n"));
    QCOMPARE(result.errorText(), QStringLiteral("bad"));
}

// The step is how long the runner waits at a time, not a limit on the whole run: half a second of
// sleep spans about 25 steps of 20 ms, and the output written after it must still arrive.
void TestOperations::runnerWaitsInSteps()
{
    // Far longer than one step: waited for, not killed.
    const ProcessRunner::Result result =
        ProcessRunner::run({"sh", {"-c", "sleep 0.5; echo ended"}, QString()}, 20, QByteArray());
    QVERIFY(result.exitedCleanly());
    QCOMPARE(result.standardOutput, QByteArray("ended\n"));
}

// The consumer must receive the opening bytes and then each producer's output in the order given.
// Three million bytes are far more than a pipe holds, so the data has to flow while the consumer
// reads; collecting it only after a producer's end would block.
void TestOperations::runnerFeedsStreamsInOrder()
{
    const QString out = m_work.filePath(QStringLiteral("fed"));
    const ProcessRunner::FeedResult feed =
        ProcessRunner::runFeeding("zero-",
                                  {{"sh", {"-c", "printf first-"}, QString()},
                                   {"sh", {"-c", "head -c 3000000 /dev/zero | tr '\\0' x"}, QString()},
                                   {"sh", {"-c", "printf %s -last; echo noise >&2"}, QString()}},
                                  {"sh", {"-c", "cat > \"$0\"", out}, QString()}, 5000);
    QVERIFY2(feed.allExitedCleanly(), qPrintable(feed.consumer.errorText()));
    const QByteArray fed = readAll(out);
    // The opening "zero-" is 5 bytes, "first-" 6, the run of x 3,000,000 and "-last" 5, so one
    // lost or doubled byte shows up in the size alone.
    QCOMPARE(fed.size(), 5 + 6 + 3000000 + 5);
    QVERIFY(fed.startsWith("zero-first-xxx"));
    QVERIFY(fed.endsWith("xxx-last"));
    // Each producer's error stream is kept apart from the data, so "noise" is found in its own
    // result and not in what the consumer was fed.
    QCOMPARE(feed.producers.at(2).errorText(), QStringLiteral("noise\n"));
}

// A script that leaves behind a child in the background and a daemon in a session of its
// own (as fakeroot's faked), writing their pids to $0's file.
static QString leavingScript(const QString &pidFile, const QByteArray &end)
{
    // The pids are written to a .tmp file that is renamed at the end, so once pidFile exists it
    // holds both lines. The first sleep stays in the tool's process group, while setsid moves the
    // second into a session of its own, where a signal to the group alone would not reach it.
    return QStringLiteral("sleep 300 & echo $! > %1.tmp; setsid sleep 300 & echo $! >> %1.tmp; mv %1.tmp %1; %2")
        .arg(pidFile, QString::fromLatin1(end));
}

// The text ends with a line feed, so the last piece after the split is empty. It has to be
// skipped: toInt would make it pid 0, which kill() takes as the caller's own process group.
static QList<pid_t> pidsIn(const QString &pidFile)
{
    QList<pid_t> pids;
    for (const QByteArray &line : readAll(pidFile).split('\n')) {
        if (!line.isEmpty())
            pids << pid_t(line.toInt());
    }
    return pids;
}

// Gone, and not a zombie that no one reaps.
static bool allGone(const QList<pid_t> &pids)
{
    // Signal 0 only asks whether the process exists. ESRCH is the answer for one that is gone; a
    // zombie still exists, and any other error, such as a missing permission, means that the
    // process is there. An empty list also counts as all gone, so the tests before it check that
    // two pids were read.
    return std::all_of(pids.cbegin(), pids.cend(), [](pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; });
}

// The tool exits by itself and leaves two sleepers behind. Both must disappear with it, and the
// arrangement that ends them must not hide the tool's own status 3.
void TestOperations::groupedChildrenEndWithTheTool()
{
    const QString pidFile = m_work.filePath(QStringLiteral("grouped-end.pids"));
    ProcessCommand command{QStringLiteral("/bin/sh"), {QStringLiteral("-c"), leavingScript(pidFile, "exit 3")}, {}};
    // Asks for the grouping under test. The field belongs to the command, so run() itself is
    // called as in the other tests.
    command.endsWithCaller = true;
    const ProcessRunner::Result result = ProcessRunner::run(command, 50);
    // the tool's own exit is what the caller sees
    QCOMPARE(result.exitCode, 3);
    const QList<pid_t> pids = pidsIn(pidFile);
    QCOMPARE(pids.size(), 2);
    // Processes end and are reaped a little after run() returns, so the check is repeated for a
    // while instead of made once.
    QTRY_VERIFY(allGone(pids));
}

// Uses a helper program, because the one that runs the tool has to die and the test itself must
// live on. Its script ends in a long sleep so that the tool is still at work when the kill comes.
void TestOperations::groupedChildrenEndWithTheCaller()
{
    // kill -9 of the program that runs the tool: nothing it started stays
    const QString pidFile = m_work.filePath(QStringLiteral("grouped-killed.pids"));
    QProcess runner;
    runner.start(QStringLiteral(AM_GROUPED_RUNNER), {leavingScript(pidFile, "sleep 300")});
    QVERIFY(runner.waitForStarted());
    QTRY_VERIFY(QFileInfo::exists(pidFile));
    const QList<pid_t> pids = pidsIn(pidFile);
    QCOMPARE(pids.size(), 2);
    // Shows that the children were alive before the kill; otherwise the final check would pass
    // even if they had ended for another reason.
    QVERIFY(!allGone(pids));
    // On Unix this sends SIGKILL, which cannot be caught, so the runner gets no chance to clean
    // up. Whatever ends the children has to work without its help.
    runner.kill();
    QVERIFY(runner.waitForFinished());
    QTRY_VERIFY(allGone(pids));
}

void TestOperations::terminationStopsTheTools()
{
    // SIGTERM to the program while a build's tool runs (the tool sends it): the tool ends at
    // once with all it started, so that the build fails and cleans up
    const QString pidFile = m_work.filePath(QStringLiteral("terminated.pids"));
    // Must come before the tool starts: the script sends SIGTERM to this very process, and with
    // the default action in place the signal would end the test program.
    GroupedProcess::stopAllOnSignals();
    const QByteArray end = "kill -TERM " + QByteArray::number(qint64(::getpid())) + "; sleep 300";
    ProcessCommand command{QStringLiteral("/bin/sh"), {QStringLiteral("-c"), leavingScript(pidFile, end)}, {}};
    command.endsWithCaller = true;
    QElapsedTimer timer;
    timer.start();
    const ProcessRunner::Result result = ProcessRunner::run(command, 50);
    // Gives the three signals their default action again, so that the rest of the tests can be
    // interrupted as usual.
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        ::signal(signal, SIG_DFL);
    // Every sleep in the script lasts 300 seconds, so returning within 60 shows that the tool was
    // stopped and did not simply run out.
    QVERIFY(timer.elapsed() < 60000);
    QVERIFY(!result.exitedCleanly());
    QTRY_VERIFY(allGone(pidsIn(pidFile)));
}

// The texts in logged are regular expressions matched against the captured messages, hence the
// escaped brackets around the signature. The test also reads a row's kind from them: "refused" in
// the first one means that apt-get must not have run.
void TestOperations::downloadPkg_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("home"); // false: no usable home folder, so no download folder
    QTest::addColumn<QStringList>("logged");

    QTest::newRow("fetched") << "zelk-ok" << true
                             << QStringList{"downloadPkg\\(const QString&\\) apt-get download zelk-ok$",
                                            "downloadPkg\\(const QString&\\) apt-get output for zelk-ok"};
    QTest::newRow("apt-get error") << "zelk-missing" << true
                                   << QStringList{"downloadPkg\\(const QString&\\) E: Unable to locate package"};
    QTest::newRow("an option as name") << "--allow-unauthenticated" << true << QStringList{"refused package name"};
    // apt-get would write into whatever folder the program runs in
    QTest::newRow("no home folder") << "zelk-ok" << false << QStringList{"zelk-ok refused: no download folder"};
}

void TestOperations::downloadPkg()
{
    QFETCH(QString, name);
    QFETCH(bool, home);
    QFETCH(QStringList, logged);

    // A folder for each row, named by a hash of its tag. Two rows use the name zelk-ok, and a
    // shared folder would let the record of the first pass for a call made in the second.
    const QString record =
        m_work.filePath(QStringLiteral("download-") + QString::number(qHash(QLatin1String(QTest::currentDataTag()))));
    QDir().mkpath(record);
    qputenv("ZELK_RECORD", QFile::encodeName(record));
    SystemPaths paths = fixturePaths();
    // The folder and its parents do not exist at first, so the job has to make them. An empty path
    // stands for a user without a usable home folder.
    paths.downloadDir = home ? m_work.filePath(QStringLiteral("fresh-home/Desktop/dowonloadedPkg")) : QString();
    AppManagerJob job(paths);
    QSignalSpy finished(&job, &AppManagerJob::downloadPkgFinished);
    {
        LogCapture messages;
        job.downloadPkg(name);
        for (const QString &pattern : logged)
            QVERIFY2(messages.contains(pattern), qPrintable(messages.all()));
    }
    // The signal comes exactly once whether the download worked, failed or was refused, so a
    // caller that waits for it is released in each case.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().toString(), name);

    const QByteArray args = readAll(record + QLatin1Char('/') + name + QStringLiteral(".args"));
    if (logged.first().contains(QLatin1String("refused"))) {
        QVERIFY(args.isEmpty());
        return;
    }
    // created with its parents, and apt-get ran inside it
    QCOMPARE(args.split('\n').mid(0, 3),
             (QList<QByteArray>{QFile::encodeName(paths.downloadDir), "download", name.toUtf8()}));
}

void TestOperations::changelogStaged_data()
{
    QTest::addColumn<QByteArray>("input"); // written as is to changelog.Debian.gz; null: no such file
    QTest::addColumn<bool>("staged");
    QTest::addColumn<QByteArray>("output"); // the staged changelog, or what it begins with
    QTest::addColumn<bool>("whole");

    // 20,000 numbered lines, more than one buffer of text, so that unpacking has to loop. The
    // "good" row compares the whole text and would notice a lost or repeated piece at a buffer's
    // edge.
    QByteArray text;
    for (int i = 0; i < 20000; ++i)
        text += "line " + QByteArray::number(i) + " of a changelog that is longer than one buffer\n";
    // Packed with zlib itself and read back as bytes, so the rows can pass the archive on whole or
    // cut off.
    const QByteArray packed = [&] {
        const QString path = m_work.filePath(QStringLiteral("packed.gz"));
        gzFile out = gzopen(QFile::encodeName(path).constData(), "wb9");
        gzwrite(out, text.constData(), unsigned(text.size()));
        gzclose(out);
        return readAll(path);
    }();
    // The "truncated" row keeps half of these bytes and expects at least 16,384 bytes of text from
    // it; this makes sure that half of the archive is still a fair amount of data.
    QVERIFY(packed.size() > 20000);

    QTest::newRow("good") << packed << true << text << true;
    // what was decompressed before the stream broke off stays
    QTest::newRow("truncated") << packed.left(packed.size() / 2) << true << text.left(16384) << false;
    // An empty but not null array: the file is written with no content. The last row passes a null
    // array, for which the test writes no file at all.
    QTest::newRow("empty file") << QByteArray("") << false << QByteArray() << true;
    QTest::newRow("plain text") << QByteArray("not compressed\n") << false << QByteArray() << true;
    QTest::newRow("no file") << QByteArray() << false << QByteArray() << true;
}

// Runs just the control area's stage step, without any build tool. A changelog that is missing,
// empty or not compressed must not fail it: stage returns true in each row, and the difference
// shows in whether DEBIAN/changelog exists.
void TestOperations::changelogStaged()
{
    QFETCH(QByteArray, input);
    QFETCH(bool, staged);
    QFETCH(QByteArray, output);
    QFETCH(bool, whole);

    QTemporaryDir work;
    SystemPaths paths = fixturePaths();
    paths.docDir = work.filePath(QStringLiteral("doc"));
    AM::AppInfo info;
    info.pkgName = QStringLiteral("zelk-gz");
    if (!input.isNull())
        QVERIFY(writeAll(paths.docDir + QStringLiteral("/zelk-gz/changelog.Debian.gz"), input));
    const QString tree = work.filePath(QStringLiteral("t"));
    QVERIFY(QDir().mkpath(tree + QStringLiteral("/DEBIAN")));
    QString reason;
    QVERIFY(ControlArea(paths, info, tree).stage(QByteArray(), reason));
    const QString changelog = tree + QStringLiteral("/DEBIAN/changelog");
    QCOMPARE(QFileInfo::exists(changelog), staged);
    // For rows without a staged changelog this reads a missing file and gets an empty array, which
    // is what those rows expect as output.
    const QByteArray written = readAll(changelog);
    if (whole)
        QCOMPARE(written, output);
    else
        QVERIFY2(written.startsWith(output), qPrintable(QString::number(written.size())));
}

void TestOperations::controlRecord_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("arch");
    QTest::addColumn<QByteArray>("control");

    // The control text is the status record without the fields that only dpkg's database has, in
    // the record's order and with its continuation lines kept. The version keeps its epoch here,
    // unlike the name of the package file.
    QTest::newRow("status-only fields dropped") << "zelk-fixture"
                                                << "amd64"
                                                << QByteArray("Package: zelk-fixture\n"
                                                              "Priority: optional\n"
                                                              "Section: utils\n"
                                                              "Installed-Size: 12\n"
                                                              "Maintainer: Zelk Tester <tester@example.org>\n"
                                                              "Architecture: amd64\n"
                                                              "Version: 1:2.0-1\n"
                                                              "Depends: libc6 (>= 2.34)\n"
                                                              "Description: fixture package for the builder\n"
                                                              " Its description has continuation lines.\n"
                                                              " .\n"
                                                              " And a second paragraph.\n");
    // This name begins with zelk-fixture, so a search that stopped at the prefix could return the
    // wrong record of the two.
    QTest::newRow("whole name, not a prefix")
        << "zelk-fixturex" << QString()
        << QByteArray("Package: zelk-fixturex\nArchitecture: amd64\nVersion: 9\n"
                      "Description: a name that begins with the fixture's name\n");
    QTest::newRow("Multi-Arch record of the architecture")
        << "zelk-multi"
        << "amd64"
        << QByteArray("Package: zelk-multi\nMulti-Arch: same\nArchitecture: amd64\nVersion: 3.0\n"
                      "Description: Multi-Arch same, amd64\n");
    // The i386 record comes back when no architecture is asked for, whereas the row above names
    // amd64 and gets the other one. A caller that knows the architecture should therefore pass it.
    QTest::newRow("no architecture: the first record")
        << "zelk-multi" << QString()
        << QByteArray("Package: zelk-multi\nMulti-Arch: same\nArchitecture: i386\nVersion: 3.0\n"
                      "Description: Multi-Arch same, i386\n");
    QTest::newRow("last record without a blank line after it")
        << "zelk-plainlog"
        << "all"
        << QByteArray("Package: zelk-plainlog\nArchitecture: all\nVersion: 1.0\n"
                      "Description: a plain-text changelog at the gzip path\n");
    // Several packages have names that begin with "zelk", but none is called just that, so the
    // answer is empty. An architecture without a record gives an empty answer too, not the record
    // of another architecture.
    QTest::newRow("no record") << "zelk" << QString() << QByteArray();
    QTest::newRow("no record for the architecture") << "zelk-multi"
                                                    << "arm64" << QByteArray();
}

void TestOperations::controlRecord()
{
    QFETCH(QString, name);
    QFETCH(QString, arch);
    QFETCH(QByteArray, control);
    const QByteArray status = readAll(fixtureDir() + QStringLiteral("/var/lib/dpkg/status"));
    QVERIFY(!status.isEmpty());
    QCOMPARE(ControlArea::controlRecord(status, name, arch), control);
}

// source is the place on disk that holds the given package's own file for a path. The same path
// can have two answers: for zelk-fixture the diverted file lies at diverted.distrib, while for
// zelk-diverter, which made the diversion, it lies at the path itself.
void TestOperations::diversions_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QString>("pkg");
    QTest::addColumn<QByteArray>("source");

    QTest::newRow("diverted by another package") << QByteArray("/usr/share/zelk-fixture/diverted") << "zelk-fixture"
                                                 << QByteArray("/usr/share/zelk-fixture/diverted.distrib");
    QTest::newRow("the diverting package's own file")
        << QByteArray("/usr/share/zelk-fixture/diverted") << "zelk-diverter"
        << QByteArray("/usr/share/zelk-fixture/diverted");
    QTest::newRow("diverted by the package itself")
        << QByteArray("/usr/share/zelk-fixture/own-diversion") << "zelk-fixture"
        << QByteArray("/usr/share/zelk-fixture/own-diversion");
    // A local diversion belongs to the administrator and to no package, so a package's file is
    // found at the diverted place; no package is exempt as the diverting one.
    QTest::newRow("local diversion") << QByteArray("/usr/share/zelk-fixture/local") << "zelk-fixture"
                                     << QByteArray("/usr/share/zelk-fixture/local.orig");
    QTest::newRow("not diverted") << QByteArray("/usr/bin/zelk-fixture") << "zelk-fixture"
                                  << QByteArray("/usr/bin/zelk-fixture");
}

void TestOperations::diversions()
{
    QFETCH(QByteArray, path);
    QFETCH(QString, pkg);
    QFETCH(QByteArray, source);
    const DpkgDiversions diversions =
        DpkgDiversions::fromFile(fixtureDir() + QStringLiteral("/var/lib/dpkg/diversions"));
    // Checks that the file was parsed as three diversions; without it the rows that expect the
    // path unchanged would also pass on an empty table.
    QCOMPARE(diversions.count(), 3);
    QCOMPARE(diversions.sourceOf(path, pkg), source);
}

// Uses m_root and not the source fixture, because whether a conffile is kept depends on the
// installed files, and initTestCase writes /etc/zelk-fixture.conf there. The remove-on-upgrade
// entry stays with its flag, although it stands for a file that the package no longer ships.
void TestOperations::keptConffiles()
{
    const QByteArray conffiles = readAll(fixtureDir() + QStringLiteral("/var/lib/dpkg/info/zelk-fixture.conffiles"));
    QCOMPARE(ControlArea::keptConffiles(conffiles, m_root),
             QByteArray("/etc/zelk-fixture.conf\nremove-on-upgrade /etc/zelk-fixture-old.conf\n"));
}

void TestOperations::stagePlan()
{
    const SystemPaths paths = fixturePaths();
    const QList<QByteArray> listed = listedPaths(paths, "zelk-fixture");
    // Two paths are added to the real list: one that it already has, which must not be packed
    // twice, and one with ".." in it, which must be set aside instead of followed to /etc/shadow.
    const StagingPlan plan =
        StagingPlan::make(paths, listed + QList<QByteArray>{"/usr/bin/zelk-fixture", "/usr/../etc/shadow"},
                          DpkgDiversions::fromFile(paths.dpkgDiversions), QStringLiteral("zelk-fixture"));

    // the root, listed folders, parents that the list leaves out, and the local link whose
    // target holds listed files
    QCOMPARE(strings(plan.dirs), (QStringList{"/",
                                              "/etc",
                                              "/lib",
                                              "/lib/zelk",
                                              "/opt",
                                              "/opt/zelk",
                                              "/usr",
                                              "/usr/bin",
                                              "/usr/lib",
                                              "/usr/lib/zelk",
                                              "/usr/share",
                                              "/usr/share/doc",
                                              "/usr/share/doc/zelk-fixture",
                                              "/usr/share/zelk-fixture",
                                              "/usr/share/zelk-fixture/data",
                                              "/var",
                                              "/var/lib",
                                              "/var/lib/zelk-fixture",
                                              "/var/lib/zelk-fixture/empty",
                                              "/var/lib/zelk-fixture/private",
                                              "/var/lib/zelk-fixture/sealed"}));
    // Each pair holds the place on disk first and the path inside the package second.
    // own-diversion is not among them: the package made that diversion itself, so its file lies at
    // the listed path.
    QCOMPARE(plan.diverted, (QVector<QPair<QByteArray, QByteArray>>{
                                {"/usr/share/zelk-fixture/diverted.distrib", "/usr/share/zelk-fixture/diverted"},
                                {"/usr/share/zelk-fixture/local.orig", "/usr/share/zelk-fixture/local"}}));
    // no path an installation can have
    QCOMPARE(strings(plan.missing), QStringList{"/usr/../etc/shadow"});
    // The path was in the list twice and may appear once: a second mention would pack the file a
    // second time.
    QCOMPARE(plan.files.count("/usr/bin/zelk-fixture"), 1);
    for (const char *kept : {"/usr/share/zelk-fixture/current", "/usr/share/zelk-fixture/dangling",
                             "/usr/lib/zelk/libz.so.1", "/usr/share/zelk-fixture/own-diversion"})
        QVERIFY2(plan.files.contains(kept), kept);
    // every listed path (but the root) lands in exactly one place
    QList<QByteArray> placed = plan.files;
    // The plan also has folders that the list does not name, such as /opt/zelk, and those must not
    // count as placed. The root drops out as well, since the plan calls it "/" and the list "/.",
    // which is why expected begins at the second line.
    for (const QByteArray &dir : plan.dirs) {
        if (listed.contains(dir))
            placed << dir;
    }
    // A diverted file counts under the path it has in the package, because that is the one the
    // list names.
    for (const auto &diversion : plan.diverted)
        placed << diversion.second;
    QList<QByteArray> expected = listed.mid(1);
    std::sort(placed.begin(), placed.end());
    std::sort(expected.begin(), expected.end());
    QCOMPARE(placed, expected);
}

// Linux file names may hold any byte but a slash and zero, so the list is split at line feeds and
// left alone otherwise. The byte \351 by itself is not valid UTF-8; a detour through text would
// lose it, and the file would no longer be found.
void TestOperations::listedPathsAsBytes_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QList<QByteArray>>("paths");

    QTest::newRow("line feeds only end a path") << QByteArray("/.\n/a\n/b\n") << QList<QByteArray>{"/.", "/a", "/b"};
    QTest::newRow("a carriage return is part of the name")
        << QByteArray("/opt/zzcr/name\r\n/opt/zzcr/name\n") << QList<QByteArray>{"/opt/zzcr/name\r", "/opt/zzcr/name"};
    QTest::newRow("bytes that are no UTF-8")
        << QByteArray("/opt/zz/latin-\351.txt\n") << QList<QByteArray>{"/opt/zz/latin-\351.txt"};
    // The last line counts even without a line feed behind it, and a line feed at the end makes no
    // empty path, as the first row shows.
    QTest::newRow("no final line feed") << QByteArray("/a\n/b") << QList<QByteArray>{"/a", "/b"};
    QTest::newRow("empty") << QByteArray() << QList<QByteArray>{};
}

void TestOperations::listedPathsAsBytes()
{
    QFETCH(QByteArray, list);
    QFETCH(QList<QByteArray>, paths);
    QCOMPARE(StagingPlan::listedPaths(list), paths);
}

// Paths are shown as text where they are UTF-8, and single bytes that cannot be shown appear as a
// backslash and three octal digits: 0xE9 becomes \351 and a carriage return \015.
void TestOperations::shownPaths_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QString>("shown");

    QTest::newRow("UTF-8") << QByteArray("/usr/share/桌面") << QStringLiteral("/usr/share/桌面");
    QTest::newRow("Latin-1 byte") << QByteArray("/opt/zz/latin-\351.txt") << QStringLiteral("/opt/zz/latin-\\351.txt");
    QTest::newRow("carriage return") << QByteArray("/opt/zzcr/name\r") << QStringLiteral("/opt/zzcr/name\\015");
    // In a name that needs an escape, a backslash is escaped as well, as \134. Otherwise nobody
    // could tell a real backslash followed by digits from an escaped byte.
    QTest::newRow("backslash beside an escape")
        << QByteArray("/opt/zz/a\\b\r") << QStringLiteral("/opt/zz/a\\134b\\015");
}

void TestOperations::shownPaths()
{
    QFETCH(QByteArray, path);
    QFETCH(QString, shown);
    QCOMPARE(StagingPlan::shown(path), shown);
}

void TestOperations::fakerootStateLoaded()
{
    if (!m_tools)
        QSKIP("tar, fakeroot and dpkg-deb are needed (scripts/setup.sh installs them)");
    // Entries staged as the user; the state file gives them the installed type, mode and owner.
    const QString base = m_work.filePath(QStringLiteral("state"));
    // Two names of 60 characters make a long path. Its upper folder gets an entry in the state
    // while the lower one gets none, so the pair also shows that an entry does not spread to what
    // lies below it.
    const QString deep = QStringLiteral("/%1/%2").arg(QString(60, 'a'), QString(60, 'b'));
    QVERIFY(QDir().mkpath(base + deep));
    QVERIFY(QDir().mkpath(base + QStringLiteral("/sealed")));
    QVERIFY(writeAll(base + QStringLiteral("/suid"), "x", 0644));
    QVERIFY(QFile::link(QStringLiteral("suid"), base + QStringLiteral("/link")));
    struct Wanted
    {
        const char *path;
        mode_t mode;
        uid_t uid;
        gid_t gid;
        const char *shown; // as stat -c '%A %u %g' shows it under fakeroot
    };
    // The wanted modes carry the file type as well, because the state describes the whole st_mode.
    // For example, S_IFDIR | 02750 appears as drwxr-s---: the setgid bit shows as s in the group's
    // place.
    const Wanted wanted[] = {
        {"/suid", S_IFREG | 04755, 0, 8, "-rwsr-xr-x 0 8"},
        {"/sealed", S_IFDIR | 0, 1, 1, "d--------- 1 1"},
        {"/link", S_IFLNK | 0777, 2, 3, "lrwxrwxrwx 2 3"},
        {"/aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", S_IFDIR | 02750, 0, 12, "drwxr-s--- 0 12"},
    };
    FakerootState state;
    QStringList args{QStringLiteral("-i"), base + QStringLiteral(".state"),
                     QStringLiteral("--"), QStringLiteral("stat"),
                     QStringLiteral("-c"), QStringLiteral("%A %u %g")};
    QStringList expected;
    for (const Wanted &w : wanted) {
        struct stat staged;
        QVERIFY(::lstat(QFile::encodeName(base + QLatin1String(w.path)).constData(), &staged) == 0);
        // Starts as a copy of the staged entry, so the file keeps its identity and only mode,
        // owner and group change. staged tells the state which file is meant, and installed what
        // fakeroot shall show for it.
        struct stat installed = staged;
        installed.st_mode = w.mode;
        installed.st_uid = w.uid;
        installed.st_gid = w.gid;
        state.add(staged, installed);
        // Arguments and expected lines grow together: stat prints one line per path in the order
        // of its arguments, so the two lists can be compared line by line.
        args << base + QLatin1String(w.path);
        expected << QLatin1String(w.shown);
    }
    // an entry the state does not name is root's, with its own mode
    args << base + deep;
    // The mode shown is the real one that mkpath gave, which is 0755 under the usual umask of 022;
    // a test run started with another umask would see another mode here. Owner and group 0 come
    // from fakeroot.
    expected << QStringLiteral("drwxr-xr-x 0 0");
    QVERIFY(writeAll(base + QStringLiteral(".state"), state.data()));
    QProcess fakeroot;
    fakeroot.start(QStringLiteral("fakeroot"), args);
    QVERIFY(fakeroot.waitForFinished(30000));
    // Checked before the listing, so that a complaint of fakeroot or stat appears in the test's
    // message instead of as a puzzling difference in the output.
    QCOMPARE(QString::fromUtf8(fakeroot.readAllStandardError()), QString());
    QCOMPARE(QString::fromUtf8(fakeroot.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
             expected);
}

// A build counts as successful only if dpkg-deb started, ended normally with status 0 and left a
// package file. Each failing row breaks just one of these; text on the error stream by itself does
// not fail a build.
void TestOperations::buildVerdict_data()
{
    QTest::addColumn<bool>("started");
    QTest::addColumn<int>("exitStatus");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("standardError");
    QTest::addColumn<bool>("outputExists");
    QTest::addColumn<bool>("succeeded");

    QTest::newRow("clean") << true << int(QProcess::NormalExit) << 0 << QByteArray() << true << true;
    QTest::newRow("warnings with status 0")
        << true << int(QProcess::NormalExit) << 0
        << QByteArray("dpkg-deb: warning: unknown information field 'X' in input data\n") << true << true;
    QTest::newRow("status 2") << true << int(QProcess::NormalExit) << 2 << QByteArray() << true << false;
    QTest::newRow("crashed") << true << int(QProcess::CrashExit) << 0 << QByteArray() << true << false;
    QTest::newRow("no package file") << true << int(QProcess::NormalExit) << 0 << QByteArray() << false << false;
    QTest::newRow("not started") << false << int(QProcess::NormalExit) << 0 << QByteArray() << true << false;
}

void TestOperations::buildVerdict()
{
    QFETCH(bool, started);
    QFETCH(int, exitStatus);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, standardError);
    QFETCH(bool, outputExists);
    QFETCH(bool, succeeded);
    // Filled in by hand, so each combination can be tried without a tool that really behaves that
    // way.
    ProcessRunner::Result result;
    result.started = started;
    result.exitStatus = QProcess::ExitStatus(exitStatus);
    result.exitCode = exitCode;
    result.standardError = standardError;
    QCOMPARE(PackageBuilder::buildSucceeded(result, outputExists), succeeded);
}

void TestOperations::buildFixturePackage()
{
    if (!m_tools)
        QSKIP("tar, fakeroot and dpkg-deb are needed (scripts/setup.sh installs them)");
    const AM::AppInfo info = fixtureRecord("zelk-fixture", "1:2.0-1", "amd64");
    AppManagerJob job(fixturePaths());
    QSignalSpy finished(&job, &AppManagerJob::buildPkgTaskFinished);

    // No staged folder may take the caller's umask.
    const mode_t umaskBefore = ::umask(077);
    job.startBuildPkgTask(info);
    ::umask(umaskBefore);

    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().at(0).toBool(), true);
    // The signal carries the record it was started with, so a receiver can tell which package has
    // been finished.
    const AM::AppInfo echoed = finished.first().at(1).value<AM::AppInfo>();
    QCOMPARE(echoed.pkgName, info.pkgName);
    QCOMPARE(echoed.installedPkgInfo.installedFileList, info.installedPkgInfo.installedFileList);

    // The version 1:2.0-1 loses its epoch in the file name. The member is set after the success
    // check, so the tests that depend on it skip if the build failed.
    m_fixtureDeb = m_root + QStringLiteral("/home/Desktop/pkgBuild/zelk-fixture_2.0-1_amd64.deb");
    QVERIFY(QFileInfo::exists(m_fixtureDeb));
    QString error;
    m_entries = DebEntries::list(m_fixtureDeb, &error);
    QVERIFY2(!m_entries.isEmpty(), qPrintable(error));
}

// entry is the file type and mode as tar prints them, and an empty one means that the path must
// not be in the package. The owner cannot be written down in the table, since it depends on who
// runs the test; ownerOf says from which fixture path to take it.
void TestOperations::packageEntries_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("entry");   // type and mode, "" when left out
    QTest::addColumn<QString>("target");  // link target
    QTest::addColumn<QString>("ownerOf"); // where the owner comes from ("=" the path, "-> x" what x resolves to)

    // No owner is compared for the root entry; its mode must still be the 0755 that initTestCase
    // gave the fixture root.
    QTest::newRow("root") << "./"
                          << "drwxr-xr-x"
                          << ""
                          << "";
    QTest::newRow("folder") << "./usr/bin"
                            << "drwxr-xr-x"
                            << ""
                            << "=";
    QTest::newRow("file") << "./usr/bin/zelk-fixture"
                          << "-rwxr-xr-x"
                          << ""
                          << "=";
    QTest::newRow("setuid") << "./usr/bin/zelk-suid"
                            << "-rwsr-xr-x"
                            << ""
                            << "=";
    QTest::newRow("setgid") << "./usr/bin/zelk-sgid"
                            << "-rwxr-sr-x"
                            << ""
                            << "=";
    QTest::newRow("absolute link") << "./usr/bin/zelk-abs"
                                   << "lrwxrwxrwx"
                                   << "/usr/bin/zelk-fixture"
                                   << "=";
    QTest::newRow("relative link") << "./usr/lib/zelk/libz.so.1"
                                   << "lrwxrwxrwx"
                                   << "libz.so.1.0"
                                   << "=";
    QTest::newRow("link to a folder") << "./usr/share/zelk-fixture/current"
                                      << "lrwxrwxrwx"
                                      << "data"
                                      << "=";
    QTest::newRow("dangling link") << "./usr/share/zelk-fixture/dangling"
                                   << "lrwxrwxrwx"
                                   << "/nonexistent/zelk-target"
                                   << "=";
    // On disk /lib is a link, but the package has files listed below it, so it is packed as a real
    // folder. Mode and owner are those of the folder that the link leads to, which is why ownerOf
    // has the arrow form.
    QTest::newRow("local link to a folder with the package's files") << "./lib"
                                                                     << "drwxr-xr-x"
                                                                     << ""
                                                                     << "-> /lib";
    QTest::newRow("file below that link") << "./lib/zelk/libold.so"
                                          << "-rw-r--r--"
                                          << ""
                                          << "=";
    // /opt/zelk is not in the package's list, yet a listed file lies in it. The folder is added
    // with the mode it has on disk, 0711, and not with a default.
    QTest::newRow("parent the list leaves out") << "./opt/zelk"
                                                << "drwx--x--x"
                                                << ""
                                                << "-> /opt/zelk";
    QTest::newRow("empty folder") << "./var/lib/zelk-fixture/empty"
                                  << "drwxr-x---"
                                  << ""
                                  << "=";
    QTest::newRow("private empty folder") << "./var/lib/zelk-fixture/private"
                                          << "drwx------"
                                          << ""
                                          << "=";
    // Mode 0 closes the folder even to its owner. The entry must be recorded without opening the
    // folder, and with its real mode.
    QTest::newRow("folder that cannot be opened") << "./var/lib/zelk-fixture/sealed"
                                                  << "d---------"
                                                  << ""
                                                  << "=";
    QTest::newRow("name with a blank") << "./usr/share/zelk-fixture/with space"
                                       << "-rw-r--r--"
                                       << ""
                                       << "=";
    QTest::newRow("name like an option") << "./usr/share/zelk-fixture/-dash"
                                         << "-rw-r--r--"
                                         << ""
                                         << "=";
    QTest::newRow("conffile") << "./etc/zelk-fixture.conf"
                              << "-rw-r--r--"
                              << ""
                              << "=";
    // The path is the listed one, while content and owner come from the .distrib file to which the
    // package's copy was moved.
    QTest::newRow("diverted path") << "./usr/share/zelk-fixture/diverted"
                                   << "-rw-r--r--"
                                   << ""
                                   << "-> /usr/share/zelk-fixture/diverted.distrib";
    QTest::newRow("diversion target not listed") << "./usr/share/zelk-fixture/diverted.distrib"
                                                 << ""
                                                 << ""
                                                 << "";
    // Diverted files are staged in a folder named diverted beside the package tree; it must not
    // end up in the package as a folder of its own.
    QTest::newRow("no aside folder") << "./diverted"
                                     << ""
                                     << ""
                                     << "";
    QTest::newRow("control folder is no data") << "./DEBIAN"
                                               << ""
                                               << ""
                                               << "";
}

void TestOperations::packageEntries()
{
    if (m_entries.isEmpty())
        QSKIP("no fixture package was built");
    QFETCH(QString, path);
    QFETCH(QString, entry);
    QFETCH(QString, target);
    QFETCH(QString, ownerOf);

    // Rows with an empty entry end here: absence is all they check.
    if (entry.isEmpty()) {
        QVERIFY2(!m_entries.contains(path), qPrintable(path));
        return;
    }
    QVERIFY2(m_entries.contains(path), qPrintable(path));
    const DebEntries::Entry got = m_entries.value(path);
    QCOMPARE(got.type + got.mode, entry);
    QCOMPARE(got.target, target);
    if (ownerOf.isEmpty())
        return;
    // mid(1) drops the dot of "./usr/bin", leaving "/usr/bin", and mid(3) drops the arrow and
    // blank of "-> /lib". In the arrow form links are followed, so the owner is the one of the
    // real folder behind /lib.
    const QString installed = ownerOf == QLatin1String("=") ? path.mid(1) : ownerOf.mid(3);
    QCOMPARE(got.owner + QLatin1Char('/') + got.group, ownerGroup(m_root + installed, ownerOf != QLatin1String("=")));
}

void TestOperations::packageControl()
{
    if (m_fixtureDeb.isEmpty())
        QSKIP("no fixture package was built");
    const QStringList fields = DebEntries::fieldNames(m_fixtureDeb);
    // Compares names in order: no field that only the status file has may be left, and none may
    // have moved.
    QCOMPARE(fields, (QStringList{"Package", "Priority", "Section", "Installed-Size", "Maintainer", "Architecture",
                                  "Version", "Depends", "Description"}));
    QCOMPARE(DebEntries::field(m_fixtureDeb, "Version"), QStringLiteral("1:2.0-1"));

    // The whole set of members is compared, so a file of dpkg's info folder that does not belong
    // in a package would fail the test just as a missing one would. Scripts must be executable and
    // everything else plain data.
    const QMap<QString, DebEntries::Entry> members = DebEntries::controlMembers(m_fixtureDeb);
    QMap<QString, QString> modes;
    for (auto it = members.cbegin(); it != members.cend(); ++it)
        modes.insert(it.key(), it.value().type + it.value().mode);
    const QString script = QStringLiteral("-rwxr-xr-x");
    const QString data = QStringLiteral("-rw-r--r--");
    QCOMPARE(modes, (QMap<QString, QString>{{"changelog", data},
                                            {"config", script},
                                            {"conffiles", data},
                                            {"control", data},
                                            {"copyright", data},
                                            {"md5sums", data},
                                            {"postinst", script},
                                            {"prerm", script},
                                            {"shlibs", data},
                                            {"symbols", data},
                                            {"templates", data},
                                            {"triggers", data}}));

    const QString control = m_work.filePath(QStringLiteral("fixture-control"));
    QProcess extract;
    // -e unpacks the control area into a folder, so that the staged files can be compared with
    // what they were made from.
    extract.start(QStringLiteral("dpkg-deb"), {QStringLiteral("-e"), m_fixtureDeb, control});
    QVERIFY(extract.waitForFinished(60000));
    QCOMPARE(extract.exitCode(), 0);
    // only the conffiles that are in the package, and the remove-on-upgrade entry
    QCOMPARE(readAll(control + QStringLiteral("/conffiles")),
             QByteArray("/etc/zelk-fixture.conf\nremove-on-upgrade /etc/zelk-fixture-old.conf\n"));
    QVERIFY(readAll(control + QStringLiteral("/changelog")).contains("  * Fixture release."));
    QCOMPARE(readAll(control + QStringLiteral("/copyright")), QByteArray("Copyright: the fixture authors\n"));
    QCOMPARE(readAll(control + QStringLiteral("/postinst")),
             readAll(fixtureDir() + QStringLiteral("/var/lib/dpkg/info/zelk-fixture.postinst")));
}

// The fixture has a different text at each end of every diversion, so a file taken from the wrong
// end is caught by its content. Modes and owners are the business of packageEntries.
void TestOperations::packageContents()
{
    if (m_fixtureDeb.isEmpty())
        QSKIP("no fixture package was built");
    const QString unpacked = m_work.filePath(QStringLiteral("fixture-data"));
    QProcess extract;
    extract.start(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), m_fixtureDeb, unpacked});
    QVERIFY(extract.waitForFinished(60000));
    QCOMPARE(extract.exitCode(), 0);
    const QString share = unpacked + QStringLiteral("/usr/share/zelk-fixture/");
    // each diverted path holds the package's own file
    QCOMPARE(readAll(share + QStringLiteral("diverted")), QByteArray("zelk-fixture's own file\n"));
    QCOMPARE(readAll(share + QStringLiteral("own-diversion")), QByteArray("zelk-fixture's own file\n"));
    QCOMPARE(readAll(share + QStringLiteral("local")), QByteArray("zelk-fixture's own file\n"));
    // The file lies on disk in /usr/lib/zelk and is reached through the link /lib. In the package
    // it must be at the path the list names.
    QCOMPARE(readAll(unpacked + QStringLiteral("/lib/zelk/libold.so")), QByteArray("old library\n"));
    QCOMPARE(readAll(unpacked + QStringLiteral("/usr/share/zelk-fixture/with space")), QByteArray("blank\n"));
}

void TestOperations::multiArchInfoFiles()
{
    if (!m_tools)
        QSKIP("tar, fakeroot and dpkg-deb are needed (scripts/setup.sh installs them)");
    PackageBuilder builder(fixturePaths());
    const AM::AppInfo info = fixtureRecord("zelk-multi", "3.0", "amd64");
    // Shows that the record was read from the amd64 list and is not empty before the build relies
    // on it.
    QCOMPARE(info.installedPkgInfo.installedFileList.size(), 4);
    QVERIFY(builder.build(info));
    const QString deb = m_root + QStringLiteral("/home/Desktop/pkgBuild/zelk-multi_3.0_amd64.deb");
    QCOMPARE(DebEntries::field(deb, "Architecture"), QStringLiteral("amd64"));
    QCOMPARE(DebEntries::field(deb, "Multi-Arch"), QStringLiteral("same"));
    const auto entries = DebEntries::list(deb);
    // The amd64 library must be there and the i386 one not: both are installed under one package
    // name, so confusing the architectures would pack the wrong files. The postinst below is
    // checked for the same reason.
    QVERIFY(entries.contains("./usr/lib/zelk-multi.so"));
    QVERIFY(!entries.contains("./usr/lib/zelk-multi-i386.so"));
    QCOMPARE(controlFile(deb, "postinst"), QByteArray("#!/bin/sh\necho amd64\n"));
    // dpkg keeps the list of files in the same folder as the control files, but it is dpkg's own
    // record and must not be carried into the package.
    QVERIFY(!DebEntries::controlMembers(deb).contains(QStringLiteral("list")));
}

// The fixture's file at the changelog.Debian.gz path is plain text. The build has to go on without
// a changelog, neither failing nor packing a file that is not what its name says.
void TestOperations::plainTextChangelogNotStaged()
{
    if (!m_tools)
        QSKIP("tar, fakeroot and dpkg-deb are needed (scripts/setup.sh installs them)");
    PackageBuilder builder(fixturePaths());
    QVERIFY(builder.build(fixtureRecord("zelk-plainlog", "1.0", "all")));
    const QMap<QString, DebEntries::Entry> members = DebEntries::controlMembers(builder.report().outputFile);
    QVERIFY(!members.contains(QStringLiteral("changelog")));
    QVERIFY(members.contains(QStringLiteral("control")));
}

void TestOperations::refusedAndUnknownPackages()
{
    if (!m_tools)
        QSKIP("tar, fakeroot and dpkg-deb are needed (scripts/setup.sh installs them)");
    AppManagerJob job(fixturePaths());
    QSignalSpy finished(&job, &AppManagerJob::buildPkgTaskFinished);

    // The record is made by hand with a path in the name and a file that exists, so the name check
    // alone can stop it. A name with ".." would otherwise lead out of dpkg's info folder and of
    // the output folder.
    AM::AppInfo refused;
    refused.pkgName = QStringLiteral("../zelk-fixture");
    refused.installedPkgInfo.installedFileList = QStringList{"/usr/bin/zelk-fixture"};
    {
        LogCapture messages;
        job.startBuildPkgTask(refused);
        QVERIFY(messages.contains(QStringLiteral("refused package name")));
    }
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.last().at(0).toBool(), false);
    QCOMPARE(finished.last().at(1).value<AM::AppInfo>().pkgName, refused.pkgName);
    // Nothing was staged: the refusal comes before a folder is made. The same check follows for
    // the package that is not installed.
    QVERIFY(QDir(m_root + QStringLiteral("/tmp")).entryList({"zelk-app-manager-build-*"}, QDir::Dirs).isEmpty());

    // no status record: refused as not installed, before anything is staged
    AM::AppInfo unknown;
    unknown.pkgName = QStringLiteral("zelk-not-installed");
    // Attached after the first task, so it counts the second one's report alone, whereas the
    // finished spy covers both and reaches two.
    QSignalSpy reported(&job, &AppManagerJob::buildPkgReported);
    {
        LogCapture messages;
        job.startBuildPkgTask(unknown);
        QVERIFY(messages.contains(
            QStringLiteral("^bool AppManagerJob::buildPkg\\(const AM::AppInfo&\\) zelk-not-installed not installed")));
    }
    QCOMPARE(reported.count(), 1);
    const BuildReport report = reported.first().at(1).value<BuildReport>();
    QCOMPARE(report.outcome, BuildReport::Refused);
    QVERIFY2(report.reason.contains(QStringLiteral("zelk-not-installed is not installed")), qPrintable(report.reason));
    QVERIFY(QDir(m_root + QStringLiteral("/tmp")).entryList({"zelk-app-manager-build-*"}, QDir::Dirs).isEmpty());
    QCOMPARE(finished.count(), 2);
    QCOMPARE(finished.last().at(0).toBool(), false);
    // Name, version and architecture make up the file name; with the latter two empty it would be
    // "zelk-not-installed__.deb", so this is the file a build that ignored the refusal would
    // leave.
    QVERIFY(!QFileInfo::exists(m_root + QStringLiteral("/home/Desktop/pkgBuild/zelk-not-installed__.deb")));
}

void TestOperations::stagingFolderLockedAndGone()
{
    if (!m_tools)
        QSKIP("tar, fakeroot and dpkg-deb are needed (scripts/setup.sh installs them)");
    const SystemPaths paths = fixturePaths();
    PackageBuilder builder(paths);
    QStringList during;
    QStringList cleanedDuring;
    // The handler is called from within build(), so it can look at the staging folder while it is
    // in use. It picks the packing step, when the tree has been staged.
    builder.setProgressHandler([&](BuildReport::Step step, int, int) {
        if (step != BuildReport::Packing)
            return;
        during = stagingFolders(paths);
        // locked while the build runs: a start-up cleanup of another instance keeps it
        cleanedDuring = LeftoverCleanup::removeStagingFolders(paths.tempDir, PackageBuilder::stagingPrefix());
    });
    QVERIFY(builder.build(fixtureRecord("zelk-multi", "3.0", "amd64")));
    // During the build there is one folder, and the cleanup that ran at that moment removed none,
    // because the build holds a lock on it. Without this check, an empty list afterwards could
    // also mean that nothing was ever staged.
    QCOMPARE(during.size(), 1);
    QCOMPARE(cleanedDuring, QStringList());
    // gone when the build ends
    QCOMPARE(QFileInfo(paths.tempDir + QLatin1Char('/') + during.first()).exists(), false);
    QCOMPARE(stagingFolders(paths), QStringList());
}

void TestOperations::stagingFolderIsPrivate()
{
    if (!m_tools)
        QSKIP("tar, fakeroot and dpkg-deb are needed (scripts/setup.sh installs them)");
    const SystemPaths paths = fixturePaths();
    PackageBuilder builder(paths);
    QFileDevice::Permissions mode;
    // If no folder is seen at the packing step, mode stays empty and the comparison at the end
    // fails, so the test cannot pass by missing its moment.
    builder.setProgressHandler([&](BuildReport::Step step, int, int) {
        const QStringList folders = stagingFolders(paths);
        if (step == BuildReport::Packing && folders.size() == 1)
            mode = QFileInfo(paths.tempDir + QLatin1Char('/') + folders.first()).permissions();
    });
    // With a umask of 0 nothing outside the builder narrows the mode, so the 0700 seen must be its
    // own choice. The staged files may hold what other users must not read.
    const mode_t umaskBefore = ::umask(0);
    QVERIFY(builder.build(fixtureRecord("zelk-plainlog", "1.0", "all")));
    ::umask(umaskBefore);
    // Qt reports the rights of the owner and of the current user separately. The user owns the
    // folder, so 0700 appears as both sets, and no flag for group or others may be present.
    QCOMPARE(mode, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadUser
                       | QFileDevice::WriteUser | QFileDevice::ExeUser);
}

void TestOperations::buildToolVerdict_data()
{
    QTest::addColumn<QByteArray>("standIn"); // body of a dpkg-deb stand-in; empty: no dpkg-deb at all
    QTest::addColumn<bool>("succeeded");
    QTest::addColumn<QString>("logged");
    QTest::addColumn<QString>("reason"); // the start of what the user is told

    // fakeroot passes: --build <tree> <output>
    QTest::newRow("noise on the error stream, status 0")
        << QByteArray("echo 'dpkg-deb: warning: noise' >&2\nprintf 'package' > \"$3\"\n") << true
        << "dpkg-deb dpkg-deb: warning: noise"
        << "";
    // Creates the output file and then fails, so the exit status has to decide even though a file
    // exists. The reason shown names the tool and its status, since the tool said nothing itself.
    QTest::newRow("status 2") << QByteArray(": > \"$3\"\nexit 2\n") << false << ""
                              << "dpkg-deb ended with status 2";
    // Status 0 with a file of no bytes is no package. Together with the next row, where no file is
    // made, it shows that the status alone is not trusted either.
    QTest::newRow("status 0 with an empty file") << QByteArray(": > \"$3\"\n") << false << ""
                                                 << "dpkg-deb ended with status 0";
    QTest::newRow("status 0 without a package file") << QByteArray("exit 0\n") << false << ""
                                                     << "dpkg-deb ended with status 0";
    // The first line on the error stream is empty and is passed over: the reason shown to the user
    // is the first line with text, and the second message is left out.
    QTest::newRow("first error line") << QByteArray("echo >&2\necho 'dpkg-deb: error: no space left' >&2\n"
                                                    "echo 'second line' >&2\nexit 2\n")
                                      << false << ""
                                      << "dpkg-deb: error: no space left";
    QTest::newRow("missing tool") << QByteArray() << false << "program not found: dpkg-deb"
                                  << "The program dpkg-deb is missing";
}

void TestOperations::buildToolVerdict()
{
    if (!m_tools)
        QSKIP("tar, fakeroot and dpkg-deb are needed (scripts/setup.sh installs them)");
    QFETCH(QByteArray, standIn);
    QFETCH(bool, succeeded);
    QFETCH(QString, logged);
    QFETCH(QString, reason);

    // Wiped for each row, so that a dpkg-deb written for one row cannot be found in the row that
    // needs it missing.
    const QString bin = m_work.filePath(QStringLiteral("verdict-bin"));
    QDir(bin).removeRecursively();
    QDir().mkpath(bin);
    QByteArray path = QFile::encodeName(bin) + ':' + m_path;
    if (standIn.isEmpty()) {
        // tar and fakeroot, but no dpkg-deb
        for (const char *tool : {"tar", "fakeroot"})
            QVERIFY(QFile::link(QStandardPaths::findExecutable(QString::fromLatin1(tool)),
                                bin + QLatin1Char('/') + QLatin1String(tool)));
        // Here PATH is the one folder with the two links and nothing behind it; appending the
        // usual folders would make the real dpkg-deb available again.
        path = QFile::encodeName(bin);
    } else {
        writeScript(bin + QStringLiteral("/dpkg-deb"), standIn);
    }
    const QByteArray pathBefore = qgetenv("PATH");
    qputenv("PATH", path);
    const QString output = m_root + QStringLiteral("/home/Desktop/pkgBuild/zelk-plainlog_1.0_all.deb");
    // Earlier tests have built the same package, and a file left by them would look like the
    // result of this row.
    QFile::remove(output);
    bool built = false;
    BuildReport report;
    {
        LogCapture messages;
        PackageBuilder builder(fixturePaths());
        built = builder.build(fixtureRecord("zelk-plainlog", "1.0", "all"));
        report = builder.report();
        if (!logged.isEmpty())
            QVERIFY2(messages.contains(QRegularExpression::escape(logged)), qPrintable(messages.all()));
    }
    // whatever the outcome, the staging folder is gone
    QCOMPARE(stagingFolders(fixturePaths()), QStringList());
    // Restored before the outcome is compared, so a failing comparison does not leave the narrowed
    // PATH to the tests that follow.
    qputenv("PATH", pathBefore);
    QCOMPARE(built, succeeded);
    QCOMPARE(report.built(), succeeded);
    // An output file is named exactly when the build succeeded; a failed one must not point the
    // user to a file.
    QCOMPARE(report.outputFile.isEmpty(), !succeeded);
    QVERIFY2(reason.isEmpty() ? report.reason.isEmpty() : report.reason.startsWith(reason), qPrintable(report.reason));
    QCOMPARE(QFileInfo::exists(output), succeeded);
    // no partial file is left behind
    const QStringList hidden = QDir(QFileInfo(output).path()).entryList({".*.deb.*"}, QDir::Files | QDir::Hidden);
    QCOMPARE(hidden, QStringList());
}

void TestOperations::outputAppearsWhenComplete()
{
    if (!m_tools)
        QSKIP("tar, fakeroot and dpkg-deb are needed (scripts/setup.sh installs them)");
    // A dpkg-deb that notes what the folder holds while it writes.
    const QString bin = m_work.filePath(QStringLiteral("partial-bin"));
    const QString seen = m_work.filePath(QStringLiteral("partial-seen"));
    // Writes the output and then lists its folder, so the listing shows the state at a moment when
    // dpkg-deb has not yet ended.
    writeScript(bin + QStringLiteral("/dpkg-deb"),
                "printf 'package' > \"$3\"\nls -A \"$(dirname \"$3\")\" > " + QFile::encodeName(seen) + "\n");
    const QByteArray pathBefore = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin) + ':' + m_path);
    const QString output = m_root + QStringLiteral("/home/Desktop/pkgBuild/zelk-plainlog_1.0_all.deb");
    QFile::remove(output);
    PackageBuilder builder(fixturePaths());
    const bool built = builder.build(fixtureRecord("zelk-plainlog", "1.0", "all"));
    qputenv("PATH", pathBefore);
    QVERIFY(built);
    // While dpkg-deb writes, the final name must be absent and a hidden name beginning with it
    // present. The file appears under its final name once it is complete, so nobody can pick up
    // half a package.
    const QStringList during = QString::fromUtf8(readAll(seen)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY2(!during.contains(QStringLiteral("zelk-plainlog_1.0_all.deb")), qPrintable(during.join(' ')));
    QVERIFY2(std::any_of(during.cbegin(), during.cend(),
                         [](const QString &name) { return name.startsWith(".zelk-plainlog_1.0_all.deb."); }),
             qPrintable(during.join(' ')));
    QCOMPARE(readAll(output), QByteArray("package"));
    QCOMPARE(builder.report().outputFile, output);
    // The hidden file has become the output: no other name is left over in the folder.
    QCOMPARE(QDir(QFileInfo(output).path()).entryList({".*"}, QDir::Files | QDir::Hidden), QStringList());
}

void TestOperations::outputFileNames_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("arch");
    QTest::addColumn<QString>("fileName");

    QTest::newRow("plain") << "2.0-1"
                           << "amd64"
                           << "foo_2.0-1_amd64.deb";
    QTest::newRow("epoch") << "1:2.0-1"
                           << "amd64"
                           << "foo_2.0-1_amd64.deb";
    // The epoch ends at the first colon, and later colons belong to the version: 2:9.0:1-3 becomes
    // 9.0:1-3. Cutting at the last colon would give 1-3.
    QTest::newRow("epoch and a colon in the upstream version") << "2:9.0:1-3"
                                                               << "all"
                                                               << "foo_9.0:1-3_all.deb";
}

void TestOperations::outputFileNames()
{
    QFETCH(QString, version);
    QFETCH(QString, arch);
    QFETCH(QString, fileName);
    AM::AppInfo info;
    info.pkgName = QStringLiteral("foo");
    info.installedPkgInfo.version = version;
    info.installedPkgInfo.arch = arch;
    // The name is composed without looking at the disk, so the folder need not exist.
    QCOMPARE(PackageBuilder::outputFilePath(QStringLiteral("/h/桌面/pkgBuild"), info),
             QStringLiteral("/h/桌面/pkgBuild/") + fileName);
}

// Only a package that dpkg reports as installed can be rebuilt; a hold on it does not matter. One
// that is partly installed is refused with dpkg's own words, while one of which just the conffiles
// remain is treated like one without a record.
void TestOperations::installStates_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("reason");

    QTest::newRow("installed and held") << "zelk-held" << int(BuildReport::Built) << "";
    QTest::newRow("unpacked") << "zelk-unpacked" << int(BuildReport::Refused)
                              << "zelk-unpacked is not fully installed (dpkg reports “install ok unpacked”)";
    QTest::newRow("half-configured") << "zelk-halfconf" << int(BuildReport::Refused)
                                     << "zelk-halfconf is not fully installed (dpkg reports “install reinstreq "
                                        "half-configured”)";
    QTest::newRow("only its conffiles left")
        << "zelk-removed" << int(BuildReport::Refused) << "zelk-removed is not installed";
    QTest::newRow("no record") << "zelk-never" << int(BuildReport::Refused) << "zelk-never is not installed";
}

void TestOperations::installStates()
{
    if (!m_tools)
        QSKIP("tar, fakeroot and dpkg-deb are needed (scripts/setup.sh installs them)");
    QFETCH(QString, name);
    QFETCH(int, outcome);
    QFETCH(QString, reason);
    PackageBuilder builder(fixturePaths());
    AM::AppInfo info = fixtureRecord(name, "1.0", "all");
    // a stale record may still list files: they are not staged
    info.installedPkgInfo.installedFileList = QStringList{"/usr/bin/zelk-fixture"};
    const bool built = builder.build(info);
    QCOMPARE(built, outcome == int(BuildReport::Built));
    QCOMPARE(int(builder.report().outcome), outcome);
    QVERIFY2(reason.isEmpty() ? builder.report().reason.isEmpty() : builder.report().reason.startsWith(reason),
             qPrintable(builder.report().reason));
    // Holds for each outcome: refused packages leave no staging folder, and built ones have theirs
    // removed.
    QCOMPARE(stagingFolders(fixturePaths()), QStringList());
}

void TestOperations::reportAndProgress()
{
    if (!m_tools)
        QSKIP("tar, fakeroot and dpkg-deb are needed (scripts/setup.sh installs them)");
    AppManagerJob job(fixturePaths());
    QSignalSpy progress(&job, &AppManagerJob::buildPkgProgressChanged);
    QSignalSpy reported(&job, &AppManagerJob::buildPkgReported);
    QSignalSpy finished(&job, &AppManagerJob::buildPkgTaskFinished);
    // Runs at the moment of the report, when the finished signal must not have come yet. Receivers
    // can thus rely on having the report when the task ends. A failure in the lambda leaves only
    // the lambda but still fails the test.
    connect(&job, &AppManagerJob::buildPkgReported, this, [&] { QCOMPARE(finished.count(), 0); });
    const AM::AppInfo info = fixtureRecord("zelk-fixture", "1:2.0-1", "amd64");
    job.startBuildPkgTask(info);

    QCOMPARE(reported.count(), 1);
    QCOMPARE(reported.first().at(0).toString(), QStringLiteral("zelk-fixture"));
    const BuildReport report = reported.first().at(1).value<BuildReport>();
    QCOMPARE(report.outcome, BuildReport::Built);
    QCOMPARE(report.outputFile, m_root + QStringLiteral("/home/Desktop/pkgBuild/zelk-fixture_2.0-1_amd64.deb"));
    QCOMPARE(report.reason, QString());

    QList<int> steps;
    // Beginning at -1 lets the first staging signal report 0 files done, and a total that is still
    // -1 at the end would reveal that no staging signal came.
    int lastDone = -1;
    int total = -1;
    for (const QList<QVariant> &signal : qAsConst(progress)) {
        QCOMPARE(signal.at(0).toString(), QStringLiteral("zelk-fixture"));
        // Staging reports many times, so repeated steps are folded into one. If a step came back
        // after another had begun, it would be added again, and the comparison with the three
        // steps below would fail.
        if (steps.isEmpty() || steps.last() != signal.at(1).toInt())
            steps << signal.at(1).toInt();
        if (signal.at(1).toInt() == BuildReport::Staging) {
            // The count of staged files may stand still but not go back, so a progress bar moves
            // in one direction.
            QVERIFY(signal.at(2).toInt() >= lastDone);
            lastDone = signal.at(2).toInt();
            total = signal.at(3).toInt();
        }
    }
    QCOMPARE(steps, (QList<int>{BuildReport::Preparing, BuildReport::Staging, BuildReport::Packing}));
    // every file, link and diverted file of the list, the missing one not
    const StagingPlan plan = StagingPlan::make(fixturePaths(), listedPaths(fixturePaths(), "zelk-fixture"),
                                               DpkgDiversions::fromFile(fixturePaths().dpkgDiversions), info.pkgName);
    // The total counts files, links and diverted files but not folders. It is worked out here from
    // a plan of its own and must be reached in the end, as the last check demands.
    QCOMPARE(total, int(plan.files.size() + plan.diverted.size()));
    QCOMPARE(lastDone, total);
}

void TestOperations::userFolders_data()
{
    QTest::addColumn<QByteArray>("home");     // relative to the work folder; "-" unset
    QTest::addColumn<QByteArray>("userDirs"); // ~/.config/user-dirs.dirs, empty for none
    QTest::addColumn<QString>("buildDir");    // relative to the home folder, empty for none
    QTest::addColumn<QString>("downloadDir");

    // The desktop folder is named in the user's XDG settings, so both work folders follow it,
    // under 桌面 here and under Desktop where there are no settings.
    QTest::newRow("Chinese desktop") << QByteArray("zh-home") << QByteArray("XDG_DESKTOP_DIR=\"$HOME/桌面\"\n")
                                     << "/桌面/pkgBuild"
                                     << "/桌面/dowonloadedPkg";
    QTest::newRow("no XDG settings") << QByteArray("plain-home") << QByteArray() << "/Desktop/pkgBuild"
                                     << "/Desktop/dowonloadedPkg";
    QTest::newRow("HOME unset") << QByteArray("-") << QByteArray() << ""
                                << "";
    // HOME is set but the folder does not exist. It is treated like no HOME at all: both paths are
    // empty, and no home folder is made in passing.
    QTest::newRow("HOME names no folder") << QByteArray("no-such-home") << QByteArray() << ""
                                          << "";
}

void TestOperations::userFolders()
{
    if (!m_tools)
        QSKIP("tar, fakeroot and dpkg-deb are needed (scripts/setup.sh installs them)");
    QFETCH(QByteArray, home);
    QFETCH(QByteArray, userDirs);
    QFETCH(QString, buildDir);
    QFETCH(QString, downloadDir);

    const QByteArray homeBefore = qgetenv("HOME");
    const QByteArray configBefore = qgetenv("XDG_CONFIG_HOME");
    const QString homePath = m_work.filePath(QString::fromUtf8(home));
    if (home == "-") {
        qunsetenv("HOME");
    } else {
        if (home != "no-such-home")
            QVERIFY(QDir().mkpath(homePath));
        if (!userDirs.isEmpty())
            QVERIFY(writeAll(homePath + QStringLiteral("/.config/user-dirs.dirs"), userDirs));
        qputenv("HOME", QFile::encodeName(homePath));
    }
    // A value from outside would send the lookup to another configuration folder than the .config
    // that this row has prepared.
    qunsetenv("XDG_CONFIG_HOME");
    SystemPaths system = SystemPaths::system();
    // HOME has been read by now and is put back before any check, so a failing row does not spoil
    // the rest. XDG_CONFIG_HOME is set again only if it existed, since an empty value is not the
    // same as none.
    qputenv("HOME", homeBefore);
    if (!configBefore.isNull())
        qputenv("XDG_CONFIG_HOME", configBefore);

    QCOMPARE(system.pkgBuildDir, buildDir.isEmpty() ? QString() : homePath + buildDir);
    QCOMPARE(system.downloadDir, downloadDir.isEmpty() ? QString() : homePath + downloadDir);
    // Working out the paths must not create folders; they are made when a build needs them.
    QVERIFY(!QFileInfo::exists(homePath + QStringLiteral("/Desktop")));

    // The fixture system with the user's folders: made with their parents, or a refusal.
    SystemPaths paths = fixturePaths();
    // Packages still come from the fixture; just the destination is the user's. For an empty one
    // the job has to refuse with a reason the user can act on, not write into the folder the
    // program happens to run in.
    paths.pkgBuildDir = system.pkgBuildDir;
    AppManagerJob job(paths);
    QSignalSpy reported(&job, &AppManagerJob::buildPkgReported);
    job.startBuildPkgTask(fixtureRecord("zelk-multi", "3.0", "amd64"));
    QCOMPARE(reported.count(), 1);
    const BuildReport report = reported.first().at(1).value<BuildReport>();
    if (buildDir.isEmpty()) {
        QCOMPARE(report.outcome, BuildReport::Refused);
        QVERIFY2(report.reason.contains(QStringLiteral("no usable home folder")), qPrintable(report.reason));
        return;
    }
    QCOMPARE(report.outcome, BuildReport::Built);
    QCOMPARE(report.outputFile, homePath + buildDir + QStringLiteral("/zelk-multi_3.0_amd64.deb"));
    QVERIFY(QFileInfo::exists(report.outputFile));
}

// Each exit status has its place for the text: a built package prints the path on the standard
// output, while refusals and wrong usage print on the error stream. Every "@" in arguments and
// texts is replaced by the output folder, which is not known when the table is made.
void TestOperations::rebuildCommand_data()
{
    QTest::addColumn<QStringList>("arguments"); // "@" stands for the output folder
    QTest::addColumn<bool>("othersFolder");     // the folder belongs to another user (root only)
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("printed"); // start of the standard output, or of the error stream

    QTest::newRow("built") << QStringList{"zelk-multi:amd64", "@"} << false << 0700 << int(RebuildCommand::Built)
                           << "@/zelk-multi_3.0_amd64.deb";
    QTest::newRow("name without an architecture") << QStringList{"zelk-plainlog", "@"} << false << 0700
                                                  << int(RebuildCommand::Built) << "@/zelk-plainlog_1.0_all.deb";
    QTest::newRow("not fully installed") << QStringList{"zelk-unpacked", "@"} << false << 0700
                                         << int(RebuildCommand::Refused) << "zelk-unpacked is not fully installed";
    QTest::newRow("not installed") << QStringList{"zelk-never", "@"} << false << 0700 << int(RebuildCommand::Refused)
                                   << "zelk-never is not installed";
    // A name that begins with a dash is no package name, so it ends in the usage text like a
    // missing or a relative folder. These mistakes are told apart from refusals by their status.
    QTest::newRow("an option for a name") << QStringList{"--help", "@"} << false << 0700 << int(RebuildCommand::Usage)
                                          << "usage: zelk-app-manager-rebuild";
    QTest::newRow("a relative folder") << QStringList{"zelk-multi", "pkgBuild"} << false << 0700
                                       << int(RebuildCommand::Usage) << "usage: zelk-app-manager-rebuild";
    QTest::newRow("no folder") << QStringList{"zelk-multi"} << false << 0700 << int(RebuildCommand::Usage)
                               << "usage: zelk-app-manager-rebuild";
    QTest::newRow("a folder that does not exist")
        << QStringList{"zelk-multi", "@/none"} << false << 0700 << int(RebuildCommand::Refused)
        << "The folder @/none cannot be opened";
    // The folder belongs to the right user but others could look into it, and the package may
    // contain files that only root can read. The entry demands a closed folder instead of changing
    // the mode itself.
    QTest::newRow("a folder open to others") << QStringList{"zelk-multi", "@"} << false << 0755
                                             << int(RebuildCommand::Refused) << "The folder @ is open to other users";
    QTest::newRow("another user's folder")
        << QStringList{"zelk-multi", "@"} << true << 0700 << int(RebuildCommand::Refused)
        << "The folder @ does not belong to the user who asked";
}

void TestOperations::rebuildCommand()
{
    if (!m_tools)
        QSKIP("tar, fakeroot and dpkg-deb are needed (scripts/setup.sh installs them)");
    QFETCH(QStringList, arguments);
    QFETCH(bool, othersFolder);
    QFETCH(int, folderMode);
    QFETCH(int, status);
    QFETCH(QString, printed);
    if (othersFolder && ::geteuid() != 0)
        QSKIP("only root can give a folder to another user");

    const QString folder = m_work.filePath(QStringLiteral("rebuild-out"));
    // Made anew for each row, so its mode and owner are those of the row, and files of an earlier
    // row cannot be taken for output of this one.
    QDir(folder).removeRecursively();
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), mode_t(folderMode)) == 0);
    for (QString &argument : arguments)
        argument.replace(QLatin1Char('@'), folder);
    printed.replace(QLatin1Char('@'), folder);
    // As pkexec starts it: the user who asked is named; as root a user other than root.
    const uid_t asker = ::geteuid() == 0 ? uid_t(65534) : ::getuid();
    qputenv("PKEXEC_UID", QByteArray::number(uint(asker)));
    // As root the folder is given to the asker, with the group unchanged. In the row for another
    // user's folder this step is left out, so root still owns the folder and the entry must refuse
    // it.
    if (::geteuid() == 0 && !othersFolder)
        QVERIFY(::chown(QFile::encodeName(folder).constData(), asker, gid_t(-1)) == 0);

    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    // no umask may open the file to others
    const mode_t umaskBefore = ::umask(0);
    // The entry runs inside the test, with its arguments and both streams passed in, so no
    // privileged process is needed. The umask of 0 around it means that it has to restrict the
    // file's mode by itself.
    const int result = RebuildCommand::run(arguments, fixturePaths(), outStream, errStream);
    ::umask(umaskBefore);
    qunsetenv("PKEXEC_UID");
    // QTextStream buffers what is written, so the strings are complete only after a flush.
    outStream.flush();
    errStream.flush();
    QCOMPARE(result, status);
    if (status != RebuildCommand::Built) {
        QCOMPARE(out, QString());
        QVERIFY2(err.startsWith(printed), qPrintable(err));
        // A refusal must leave nothing behind, not even a hidden partial file.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
        return;
    }
    QCOMPARE(err, QString());
    QCOMPARE(out, printed + QLatin1Char('\n'));
    // the user's file, the only one in the folder
    struct stat st;
    QVERIFY(::stat(QFile::encodeName(printed).constData(), &st) == 0);
    // As root the entry has to hand the file to the user who asked, or that user could not read a
    // file of mode 0600.
    QCOMPARE(st.st_uid, asker);
    // it holds what only the administrator may read, whatever the umask
    QCOMPARE(st.st_mode & 07777, mode_t(0600));
    // Includes hidden names, so a partial file left beside the package would be found.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(printed).fileName()});
    QVERIFY(!DebEntries::list(printed).isEmpty());
}

void TestOperations::privilegedBuild_data()
{
    QTest::addColumn<QByteArray>("standIn"); // pkexec's stand-in; $1 the entry, $2 the package, $3 the folder
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("reason"); // start of it; for a built package the file name

    QTest::newRow("authorised and built")
        << QByteArray("printf 'package' > \"$3/zelk-multi_3.0_amd64.deb\"\necho \"$3/zelk-multi_3.0_amd64.deb\"\n")
        << int(BuildReport::Built) << "zelk-multi_3.0_amd64.deb";
    // pkexec ends with 126 when the user dismisses the dialog and with 127 when it could not
    // authorise or failed itself. The next rows share status 127 and differ in the text, which
    // decides between a refusal and an authorisation service that could not be asked.
    QTest::newRow("dismissed") << QByteArray("exit 126\n") << int(BuildReport::Failed)
                               << "Administrator rights were not granted";
    QTest::newRow("refused, with pkexec's word")
        << QByteArray("echo 'Error executing command as another user: Not authorized' >&2\nexit 127\n")
        << int(BuildReport::Failed)
        << "Administrator rights were not granted: the authorisation was refused or cancelled. Error executing "
           "command as another user: Not authorized";
    QTest::newRow("no polkit to ask, with pkexec's words")
        << QByteArray("echo 'Error getting authority: Error initializing authority: Could not connect: No such file "
                      "or directory' >&2\nexit 127\n")
        << int(BuildReport::Failed)
        << "Administrator rights could not be asked for: no authentication agent, or polkit is not running. Error "
           "getting authority";
    // Status 3 means that the entry itself refused, so the outcome is Refused and the first line
    // of its message becomes the reason. Status 1 in the next row is a failed build.
    QTest::newRow("refused by the entry")
        << QByteArray("echo 'zelk-multi is not fully installed' >&2\necho second >&2\nexit 3\n")
        << int(BuildReport::Refused) << "zelk-multi is not fully installed";
    QTest::newRow("failed in the entry") << QByteArray("exit 1\n") << int(BuildReport::Failed)
                                         << "The build with administrator rights failed (status 1).";
    // The privileged program reports the path it has written. Although the status is 0, a path
    // that is not in the requested folder is not accepted as the result.
    QTest::newRow("a file outside the folder") << QByteArray("echo /etc/passwd\n") << int(BuildReport::Failed)
                                               << "The build with administrator rights failed (status 0).";
    QTest::newRow("no privileged program") << QByteArray() << int(BuildReport::Failed)
                                           << "The program /nonexistent/pkexec, which asks for administrator rights, "
                                              "cannot be run";
}

void TestOperations::privilegedBuild()
{
    QFETCH(QByteArray, standIn);
    QFETCH(int, outcome);
    QFETCH(QString, reason);
    SystemPaths paths = fixturePaths();
    const QString record = m_work.filePath(QStringLiteral("privileged-args"));
    // The record is shared by the rows; removing it first makes sure that the arguments compared
    // at the end were written in this one.
    QFile::remove(record);
    paths.privilegedProgram = m_work.filePath(QStringLiteral("privileged-build"));
    if (standIn.isEmpty())
        paths.privilegedProgram = QStringLiteral("/nonexistent/pkexec");
    else
        writeScript(paths.privilegedProgram, "printf '%s\\n' \"$@\" > " + QFile::encodeName(record) + "\n" + standIn);
    paths.rebuildProgram = QStringLiteral("/usr/libexec/zelk-app-manager/zelk-app-manager-rebuild");
    paths.pkgBuildDir = m_work.filePath(QStringLiteral("privileged-out/桌面/pkgBuild"));

    AppManagerJob job(paths);
    QSignalSpy progress(&job, &AppManagerJob::buildPkgProgressChanged);
    QSignalSpy reported(&job, &AppManagerJob::buildPkgReported);
    QSignalSpy finished(&job, &AppManagerJob::buildPkgTaskFinished);
    job.startPrivilegedBuildPkgTask(fixtureRecord("zelk-multi", "3.0", "amd64"));
    QCOMPARE(reported.count(), 1);
    QCOMPARE(finished.count(), 1);
    const BuildReport report = reported.first().at(1).value<BuildReport>();
    QCOMPARE(int(report.outcome), outcome);
    QCOMPARE(finished.first().at(0).toBool(), outcome == int(BuildReport::Built));
    // The package goes into a folder derived from pkgBuildDir, not into that folder itself. The
    // entry accepts only a folder closed to others, and the user's own pkgBuild folder may be
    // open.
    const QString folder = PackageBuilder::privateFolder(paths.pkgBuildDir);
    if (outcome == int(BuildReport::Built)) {
        QCOMPARE(report.outputFile, folder + QLatin1Char('/') + reason);
    } else {
        QVERIFY2(report.reason.startsWith(reason), qPrintable(report.reason));
        QCOMPARE(report.outputFile, QString());
    }
    // The steps inside the privileged run are not visible from here, so one signal stands for all
    // of it.
    QCOMPARE(progress.count(), 1);
    QCOMPARE(progress.first().at(1).toInt(), int(BuildReport::Privileged));
    // the private folder is made for the entry, which gets the package with its architecture
    QCOMPARE(QFileInfo(folder).permissions(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                  | QFileDevice::ReadUser | QFileDevice::WriteUser
                                                  | QFileDevice::ExeUser);
    if (!standIn.isEmpty())
        QCOMPARE(QString::fromUtf8(readAll(record)).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                 (QStringList{paths.rebuildProgram, "zelk-multi:amd64", folder}));
}

void TestOperations::namesKeptAsBytes()
{
    if (!m_tools)
        QSKIP("tar, fakeroot and dpkg-deb are needed (scripts/setup.sh installs them)");
    // Names that are no UTF-8, that end in a carriage return (beside the administrator's
    // own file at the name without it), with a backslash, and a path of 4,000 bytes: each
    // is packed with its own bytes.
    const QByteArray root = QFile::encodeName(m_root);
    // Starts with 11 bytes and adds 201 in each round, a slash and a name of 200, since a single
    // name may not exceed 255 bytes. After 19 rounds the folder has 3,830 bytes; a slash and a
    // file name of 169 bytes then bring the path to exactly 4,000.
    QByteArray longDir = "/opt/zzlong";
    while (longDir.size() < 3700)
        longDir += '/' + QByteArray(200, 'd');
    const QByteArray longFile = longDir + '/' + QByteArray(4000 - longDir.size() - 1, 'f');
    QCOMPARE(longFile.size(), 4000);
    QVERIFY(QDir().mkpath(QFile::decodeName(root + longDir)));
    QVERIFY(QDir().mkpath(m_root + QStringLiteral("/opt/zz")) && QDir().mkpath(m_root + QStringLiteral("/opt/zzcr")));
    const struct
    {
        QByteArray path;
        QByteArray content;
    } files[] = {{"/opt/zz/latin-\351.txt", "latin\n"},
                 {"/opt/zzcr/name\r", "the package's own\n"},
                 {"/opt/zz/back\\slash", "backslash\n"},
                 {longFile, "long\n"}};
    // Only names from this list may be packed. The administrator's file, name without the carriage
    // return, is written next to the package's own but is not added here.
    QByteArray list = "/.\n/opt\n/opt/zz\n/opt/zzcr\n";
    for (const auto &file : files) {
        QVERIFY(TestFiles::writeBytes(root + file.path, file.content));
        list += file.path + '\n';
    }
    QVERIFY(TestFiles::writeBytes(root + "/opt/zzcr/name", "the administrator's own\n"));
    // Adds each folder above longDir: the first slash found is at index 4, which gives "/opt",
    // then "/opt/zzlong" and so on; longDir itself is added after the loop. "/opt" is thus listed
    // twice, which the plan allows.
    for (int slash = longDir.indexOf('/', 1); slash > 0; slash = longDir.indexOf('/', slash + 1))
        list += longDir.left(slash) + '\n';
    list += longDir + '\n';
    // Kept to the end of the test, so that fixtureRecord and the build both see the changed list;
    // the usual one returns when the function is left.
    const ListOverride override(fixturePaths(), "zelk-plainlog", list);

    PackageBuilder builder(fixturePaths());
    QVERIFY2(builder.build(fixtureRecord("zelk-plainlog", "1.0", "all")), qPrintable(builder.report().reason));
    const QString unpacked = m_work.filePath(QStringLiteral("bytes"));
    QProcess extract;
    extract.start(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), builder.report().outputFile, unpacked});
    QVERIFY(extract.waitForFinished(60000));
    QCOMPARE(extract.exitCode(), 0);
    // Read back by byte path, since QString would not hold each of these names faithfully.
    for (const auto &file : files)
        QCOMPARE(TestFiles::readBytes(QFile::encodeName(unpacked) + file.path), file.content);
    // "<missing>" is what readBytes gives for a file that is not there: a list cut at the carriage
    // return would have packed the administrator's file instead.
    QCOMPARE(TestFiles::readBytes(QFile::encodeName(unpacked) + "/opt/zzcr/name"), QByteArray("<missing>"));
    QVERIFY(OpenFolder::removeTree(unpacked));
    // Qt's own removal cannot name what is no UTF-8
    for (const char *folder : {"/opt/zzlong", "/opt/zz", "/opt/zzcr"})
        QVERIFY(OpenFolder::removeTree(m_root + QLatin1String(folder)));
}

void TestOperations::goneFileFailsTheBuild()
{
    if (!m_tools)
        QSKIP("tar, fakeroot and dpkg-deb are needed (scripts/setup.sh installs them)");
    // Names one file that the fixture does not have beside one that it has. A package without the
    // lost file would look complete and not be so, so the build must fail and name what is gone.
    const ListOverride list(fixturePaths(), "zelk-plainlog",
                            "/.\n/usr\n/usr/share\n/usr/share/doc\n/usr/share/doc/zelk-plainlog\n"
                            "/usr/share/doc/zelk-plainlog/removed-by-hand\n/usr/share/doc/zelk-plainlog/"
                            "changelog.Debian.gz\n");
    const QString output = m_root + QStringLiteral("/home/Desktop/pkgBuild/zelk-plainlog_1.0_all.deb");
    // Takes away what earlier tests have built under this name, so that a file found afterwards
    // could only come from this build.
    QFile::remove(output);
    PackageBuilder builder(fixturePaths());
    QVERIFY(!builder.build(fixtureRecord("zelk-plainlog", "1.0", "all")));
    QCOMPARE(builder.report().outcome, BuildReport::Failed);
    QCOMPARE(builder.report().missingFiles, QStringList{"/usr/share/doc/zelk-plainlog/removed-by-hand"});
    QVERIFY2(builder.report().reason.contains(QStringLiteral("are gone")), qPrintable(builder.report().reason));
    QVERIFY(!QFileInfo::exists(output));
    QCOMPARE(stagingFolders(fixturePaths()), QStringList());
}

void TestOperations::leftoversRemovedAtStart()
{
    // Has a work folder of its own, because the cleanup goes through whole folders, and the
    // expected lists are exact.
    QTemporaryDir work;
    SystemPaths paths;
    paths.tempDir = work.filePath(QStringLiteral("tmp"));
    paths.pkgBuildDir = work.filePath(QStringLiteral("pkgBuild"));
    paths.downloadDir = work.filePath(QStringLiteral("dowonloadedPkg"));
    const QString prefix = PackageBuilder::stagingPrefix();
    // what a killed run left, and what a running one holds
    QVERIFY(QDir().mkpath(paths.tempDir + QLatin1Char('/') + prefix + QStringLiteral("Killed/t/sealed")));
    QVERIFY(::chmod(QFile::encodeName(paths.tempDir + QLatin1Char('/') + prefix + "Killed/t/sealed").constData(), 0)
            == 0);
    QVERIFY(QDir().mkpath(paths.tempDir + QLatin1Char('/') + prefix + QStringLiteral("Living")));
    QVERIFY(QDir().mkpath(paths.tempDir + QStringLiteral("/someone-elses-XXXXXX")));
    // Just the first of these is a leftover: a hidden package name with a suffix of six
    // characters. A finished package, an unrelated hidden file and a partial name that is no
    // package must stay.
    for (const char *name : {".zz_1.0_all.deb.AbCd12", "zz_1.0_all.deb", ".hidden", ".notes.txt.AbCd12"})
        QVERIFY(writeAll(paths.pkgBuildDir + QLatin1Char('/') + QLatin1String(name), "x"));
    // In the download folder leftovers have no leading dot, so the suffix after .deb is what marks
    // them; notes.txt.XyZ789 stays because it is no package.
    for (const char *name : {"zz_1.0_all.deb.XyZ789", "zz_2.0_all.deb", "notes.txt.XyZ789"})
        QVERIFY(writeAll(paths.downloadDir + QLatin1Char('/') + QLatin1String(name), "x"));
    // Plays the part of a build that is still running: the lock lasts as long as this object, so
    // it must be alive when the cleanup runs.
    OpenFolder living(paths.tempDir + QLatin1Char('/') + prefix + QStringLiteral("Living"));
    QVERIFY(living.lock());
    const OpenFolder buildDir(paths.pkgBuildDir);
    // A package file being written at this moment. Its name has the shape of a leftover, so the
    // cleanup has to recognise that it is in use.
    PartialFile writing;
    QString error;
    QVERIFY(writing.create(buildDir.fd(), QStringLiteral("zz_2.0_all.deb"), 0644, error));

    QStringList removed = LeftoverCleanup::run(paths);
    // Sorted because the order in which the folders are searched does not matter here; the
    // expected list is written in the order of the paths.
    removed.sort();
    QCOMPARE(removed, (QStringList{paths.downloadDir + QStringLiteral("/zz_1.0_all.deb.XyZ789"),
                                   paths.pkgBuildDir + QStringLiteral("/.zz_1.0_all.deb.AbCd12"),
                                   paths.tempDir + QLatin1Char('/') + prefix + QStringLiteral("Killed")}));
    // What stays is the locked folder and one with a foreign name: the temporary folder is shared
    // with other programs, so the prefix decides what may be touched.
    QCOMPARE(QDir(paths.tempDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
             (QStringList{"someone-elses-XXXXXX", prefix + QStringLiteral("Living")}));
    QVERIFY(QFileInfo::exists(paths.pkgBuildDir + QLatin1Char('/') + writing.name()));
}

void TestOperations::deviceNodesStaged()
{
    if (!m_tools)
        QSKIP("tar, fakeroot and dpkg-deb are needed (scripts/setup.sh installs them)");
    if (::geteuid() != 0)
        QSKIP("only root can make the device node that the fixture needs");
    // a device node as a package lists it; the user's build shows it as fakeroot's mknod would
    const QString device = m_root + QStringLiteral("/dev/zelk-null");
    QDir().mkpath(m_root + QStringLiteral("/dev"));
    QFile::remove(device);
    // Major 1 and minor 3 come back in the listing as "1, 3". Owner and mode are set in separate
    // steps, because the umask cuts down the mode given to mknod.
    QVERIFY(::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0620, makedev(1, 3)) == 0);
    QVERIFY(::chown(QFile::encodeName(device).constData(), 0, gidOf("tty")) == 0);
    QVERIFY(::chmod(QFile::encodeName(device).constData(), 0620) == 0);
    // Replaces the list of a package that otherwise has no device, so no fixture of its own is
    // needed. The parent /dev is listed because dpkg's lists name folders too.
    const ListOverride list(fixturePaths(), "zelk-plainlog", "/.\n/dev\n/dev/zelk-null\n");
    const AM::AppInfo info = fixtureRecord("zelk-plainlog", "1.0", "all");
    PackageBuilder builder(fixturePaths());
    QVERIFY2(builder.build(info), qPrintable(builder.report().reason));
    QProcess contents;
    contents.start(QStringLiteral("dpkg-deb"), {QStringLiteral("-c"), builder.report().outputFile});
    QVERIFY(contents.waitForFinished(30000));
    const QString listing = QString::fromUtf8(contents.readAllStandardOutput());
    // crw--w---- is a character device with mode 0620. The pattern allows extra blanks before the
    // minor number, since the column width is the tool's business.
    QVERIFY2(QRegularExpression(QStringLiteral("^crw--w---- root/tty +1, *3 .* \\./dev/zelk-null$"),
                                QRegularExpression::MultilineOption)
                 .match(listing)
                 .hasMatch(),
             qPrintable(listing));
    // The tree is shared with the other tests, so the node is taken out again once it has been
    // checked.
    QFile::remove(device);
}

// FIFOs and a device where dpkg's info files and the documentation lie (info files as links,
// which a folder listing lets through): the build ends without them and says why; a regular
// file beside them is staged as before.
void TestOperations::controlFilesOnlyWhenRegular()
{
    if (!m_tools)
        QSKIP("tar, fakeroot and dpkg-deb are needed (scripts/setup.sh installs them)");
    QTemporaryDir work;
    // A copy for this test alone: it replaces the documentation and the info files of a fixture
    // package, and putting each of them back would be more work than copying.
    const QString root = work.filePath(QStringLiteral("root"));
    QVERIFY(TestFiles::copyTree(fixtureDir(), root));
    QVERIFY(QDir().mkpath(root + QStringLiteral("/home/Desktop")) && QDir().mkpath(root + QStringLiteral("/tmp")));
    // Opening a FIFO for reading blocks until someone writes to it, and nobody does here. A
    // builder that opened it like a file would hang, so the type must be found out without
    // waiting.
    const QString fifo = work.filePath(QStringLiteral("fifo"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString doc = root + QStringLiteral("/usr/share/doc/zelk-plainlog/");
    QVERIFY(QFile::remove(doc + QStringLiteral("changelog.Debian.gz")));
    QVERIFY(QFile::link(fifo, doc + QStringLiteral("changelog.Debian.gz")));
    QCOMPARE(::mkfifo(QFile::encodeName(doc + QStringLiteral("copyright")).constData(), 0644), 0);
    const QString info = root + QStringLiteral("/var/lib/dpkg/info/zelk-plainlog.");
    QVERIFY(QFile::link(fifo, info + QStringLiteral("postinst")));
    // /dev/zero never comes to an end, so reading it as a control file would fill the memory. The
    // link also shows that the type of the target counts, not that of the link.
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), info + QStringLiteral("md5sums")));
    QCOMPARE(::mkfifo(QFile::encodeName(info + QStringLiteral("conffiles")).constData(), 0644), 0);
    // The one proper file among them: it shows that the odd neighbours are left out one by one and
    // do not stop the search for further control files.
    QVERIFY(TestFiles::write(info + QStringLiteral("prerm"), "#!/bin/sh\nexit 0\n"));
    QVERIFY(::chmod(QFile::encodeName(info + QStringLiteral("prerm")).constData(), 0755) == 0);

    SystemPaths paths = SystemPaths::underRoot(root);
    paths.waitStepMs = 50;
    PackageBuilder builder(paths);
    // Created before the build, so that it catches the line in which each file that was left out
    // is named with the reason.
    LogCapture log;
    QVERIFY2(builder.build(InstalledRecord::make(paths, QStringLiteral("zelk-plainlog"), QStringLiteral("1.0"),
                                                 QStringLiteral("all"))),
             qPrintable(builder.report().reason));
    // Only the control file itself and the prerm script may be in the package; the keys come from
    // a map and are therefore sorted.
    QCOMPARE(DebEntries::controlMembers(builder.report().outputFile).keys(), (QStringList{"control", "prerm"}));
    for (const QString &path :
         {doc + QStringLiteral("changelog.Debian.gz"), doc + QStringLiteral("copyright"),
          info + QStringLiteral("postinst"), info + QStringLiteral("md5sums"), info + QStringLiteral("conffiles")})
        QVERIFY2(log.contains(QRegularExpression::escape(path) + QStringLiteral(" not staged: not a regular file")),
                 qPrintable(path + QLatin1Char('\n') + log.all()));
}

// Starts the tests with a QCoreApplication, which QProcess and the signals need, and without a
// display, so they also run where there is no desktop.
QTEST_GUILESS_MAIN(TestOperations)
#include "tst_operations.moc"
