// SPDX-License-Identifier: GPL-3.0-or-later
// Package operations on the real system, as root (scripts/ci.d/30-rebuild.sh runs it): a
// throwaway package with every kind of entry is built with dpkg-deb and installed with dpkg,
// rebuilt by the job as an ordinary user (nobody), checked entry by entry and reinstalled; a
// Multi-Arch "same" package of the machine is rebuilt and compared with dpkg-repack's package;
// removals go through the privileged-command seam.
//
// With "--rebuild <name> <version> <arch>" the program rebuilds one installed package through
// the job and prints the package file's path, or the reason and the unreadable files: the
// test runs that part as nobody. "--rebuild-privileged <name> <version> <arch> <program>"
// does the same with administrator rights through <program>, pkexec's stand-in.

#include "builder/packagebuilder.h"
#include "debentries.h"
#include "installedrecord.h"
#include "io/openfolder.h"
#include "io/systempaths.h"
#include "testfiles.h"
#include "worker/appmanagerjob.h"

#include <QtTest>

#include <cerrno>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The packages named here are purged by name in purgeLeftovers, before the first test and after
// the last. A further throwaway package must be added to that list, or it stays installed on the
// machine after the run.
const char kShapes[] = "zelk-am-shapes";
const char kRemovable[] = "zelk-am-removable";
// Must stay the path of an entry of kEntries. Once diverted, the package's own file lies at this
// path with ".orig" appended, and the administrator's file takes the plain name, so two different
// contents compete for one packaged name.
const char kDiverted[] = "/usr/share/zelk-am-shapes/diverted";
// Files that only root may read; and a package left unpacked.
const char kSecret[] = "zzrb-secret";
const char kUnpacked[] = "zzrb-unpacked";
// A package one of whose files is removed by hand.
const char kGone[] = "zzrb-gone";

// An exit code of -1 stands for a program that did not start, ran out of time or crashed. Tests of
// a refused rebuild compare with exactly 1, so that a crash does not pass for a refusal.
struct Run
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Blocks until the program ends. An empty environment means that the child inherits this process's
// own, which is how most of the root-side calls work; the rebuilds as nobody pass a complete one
// instead.
Run run(const QString &program, const QStringList &args, const QProcessEnvironment &env = QProcessEnvironment())
{
    QProcess process;
    if (!env.isEmpty())
        process.setProcessEnvironment(env);
    process.start(program, args);
    Run result;
    // Thirty seconds to start and ten minutes to finish. On a timeout the result keeps its -1 and
    // empty output, and the destructor of QProcess kills the child, so no half-done program
    // outlives the call.
    if (!process.waitForStarted(30000) || !process.waitForFinished(600000))
        return result;
    // exitCode() has a meaning only after a normal exit; a program ended by a signal is mapped to
    // -1 here.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

// Keeps debconf from asking questions on a terminal, which would block an unattended dpkg. It adds
// to the system environment instead of starting afresh because dpkg needs a PATH to find its
// helpers.
QProcessEnvironment noninteractive()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DEBIAN_FRONTEND"), QStringLiteral("noninteractive"));
    return env;
}

// Gives dpkg's three status words, such as "install ok installed" or "install ok unpacked". For a
// package dpkg does not know the result is empty, as the complaint goes to standard error, so
// comparing with the full text covers that case too.
QString installedStatus(const QString &pkg)
{
    return QString::fromUtf8(
        run(QStringLiteral("dpkg-query"), {QStringLiteral("-W"), QStringLiteral("-f=${Status}"), pkg}).out);
}

// A file that cannot be opened and an empty file both give an empty array, so the tests compare
// with content that is not empty. Names pass through QString here; those that are not text are
// read with TestFiles::readBytes.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The mode is set by chmod after writing because the umask cuts the permissions of a newly created
// file. With a umask of 077, a script meant to be 0755 would otherwise be closed to nobody.
bool writeAll(const QString &path, const QByteArray &content, mode_t mode)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        return false;
    file.close();
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

// An unknown user gives 0, which is also root's id. The number is copied out at once, since
// getpwnam returns storage that the next lookup may overwrite.
uid_t uidOf(const char *user)
{
    const passwd *pw = ::getpwnam(user);
    return pw ? pw->pw_uid : 0;
}

gid_t gidOf(const char *name)
{
    const group *gr = ::getgrnam(name);
    return gr ? gr->gr_gid : 0;
}

// One entry of the throwaway package: how it is built, and how dpkg-deb -c must show it.
struct Shape
{
    // Absolute as seen in the installed package; buildDeb puts the build tree in front and the
    // listing puts a dot there. The pointers in this struct own nothing: the strings must live as
    // long as the entry is used.
    const char *path;
    char type; // 'd', '-', 'l'
    // All twelve bits, setuid and setgid included. It is not applied to links, whose permissions
    // Linux shows as 0777.
    mode_t mode;
    const char *owner;
    const char *group;
    const char *content; // link target for 'l'
};

// Serves twice: buildDeb creates these entries and rebuiltEntries_data derives the expected
// listing from them. A folder must come before what lies in it, because each one is made with a
// plain mkdir that does not create parents. The owners and groups must exist on the machine, and a
// changed mode or owner here changes the expectation along with the package.
const Shape kEntries[] = {
    {"/usr", 'd', 0755, "root", "root", nullptr},
    {"/usr/bin", 'd', 0755, "root", "root", nullptr},
    {"/usr/bin/zelk-am-shapes", '-', 0755, "root", "root", "#!/bin/sh\necho shapes\n"},
    {"/usr/bin/zelk-am-shapes-suid", '-', 04755, "root", "root", "setuid\n"},
    {"/usr/bin/zelk-am-shapes-sgid", '-', 02755, "root", "mail", "setgid, group mail\n"},
    {"/usr/bin/zelk-am-shapes-abs", 'l', 0777, "root", "root", "/usr/bin/zelk-am-shapes"},
    {"/usr/lib", 'd', 0755, "root", "root", nullptr},
    {"/usr/lib/zelk-am-shapes", 'd', 0755, "root", "root", nullptr},
    {"/usr/lib/zelk-am-shapes/libzelk.so.1.0", '-', 0644, "root", "root", "library\n"},
    {"/usr/lib/zelk-am-shapes/libzelk.so.1", 'l', 0777, "root", "root", "libzelk.so.1.0"},
    {"/usr/share", 'd', 0755, "root", "root", nullptr},
    {"/usr/share/zelk-am-shapes", 'd', 0755, "root", "root", nullptr},
    {"/usr/share/zelk-am-shapes/data", 'd', 0755, "root", "root", nullptr},
    {"/usr/share/zelk-am-shapes/data/readme", '-', 0644, "root", "root", "data\n"},
    {"/usr/share/zelk-am-shapes/current", 'l', 0777, "root", "root", "data"},
    {"/usr/share/zelk-am-shapes/dangling", 'l', 0777, "root", "root", "/nonexistent/zelk-am-target"},
    {"/usr/share/zelk-am-shapes/with space", '-', 0644, "root", "root", "blank\n"},
    {"/usr/share/zelk-am-shapes/daemon-file", '-', 0644, "daemon", "daemon", "owned by daemon\n"},
    {"/usr/share/zelk-am-shapes/diverted", '-', 0644, "root", "root", "the package's own file\n"},
    {"/usr/share/doc", 'd', 0755, "root", "root", nullptr},
    {"/usr/share/doc/zelk-am-shapes", 'd', 0755, "root", "root", nullptr},
    {"/usr/share/doc/zelk-am-shapes/copyright", '-', 0644, "root", "root", "Copyright: nobody in particular\n"},
    {"/etc", 'd', 0755, "root", "root", nullptr},
    {"/etc/zelk-am-shapes.conf", '-', 0644, "root", "root", "setting=1\n"},
    {"/var", 'd', 0755, "root", "root", nullptr},
    {"/var/lib", 'd', 0755, "root", "root", nullptr},
    {"/var/lib/zelk-am-shapes", 'd', 0755, "root", "root", nullptr},
    {"/var/lib/zelk-am-shapes/empty", 'd', 02770, "root", "mail", nullptr},
    {"/var/lib/zelk-am-shapes/owned", 'd', 0750, "daemon", "daemon", nullptr},
    // names that are bytes, not text: dpkg allows any but a line feed
    {"/opt", 'd', 0755, "root", "root", nullptr},
    {"/opt/zz", 'd', 0755, "root", "root", nullptr},
    {"/opt/zz/latin-\351.txt", '-', 0644, "root", "root", "a Latin-1 name\n"},
    {"/opt/zz/back\\slash", '-', 0644, "root", "root", "a backslash\n"},
    {"/opt/zzcr", 'd', 0755, "root", "root", nullptr},
    {"/opt/zzcr/name\r", '-', 0644, "root", "root", "the package's own\n"},
};

// The administrator's own file at the name without the carriage return, owned by no package.
const char kDecoy[] = "/opt/zzcr/name";
// A path of 4,000 bytes, in folders of their own.
const char kLongRoot[] = "/opt/zzlong";

QList<QByteArray> longPath()
{
    // Returns the folders from the outermost inwards and the file last, the order that buildDeb
    // needs. "/opt" is not among them, as kEntries already has it. Linux limits a path to 4,096
    // bytes with its closing zero, so 4,000 leaves at most 95 for the build tree that buildDeb
    // puts in front.
    QList<QByteArray> parts;
    QByteArray path = kLongRoot;
    parts << path;
    // The root has 11 bytes and each round adds 201, a slash and 200 letters, which keeps a name
    // below the usual limit of 255. After 18 rounds the path has 3,629 bytes and one more round
    // follows, giving 3,830. The file name then takes 4000 - 3830 - 1 = 169 bytes, for 4,000 in
    // total. The list has 21 parts: the root, 19 folders and the file.
    while (path.size() < 3700) {
        path += '/' + QByteArray(200, 'd');
        parts << path;
    }
    parts << path + '/' + QByteArray(4000 - path.size() - 1, 'f');
    return parts;
}

QString modeText(char type, mode_t mode)
{
    // Builds the ten characters that tar and ls print: the type, then three each for owner, group
    // and others. The mask 0400 moves right through the nine permission bits. For a folder of mode
    // 02770 the loop gives "drwxrwx---", and the setgid step turns it into "drwxrws---".
    QString text(10, QLatin1Char('-'));
    text[0] = QLatin1Char(type);
    const char *rwx = "rwxrwxrwx";
    for (int i = 0; i < 9; ++i) {
        if (mode & (0400 >> i))
            text[i + 1] = QLatin1Char(rwx[i]);
    }
    // Setuid shares the place of the owner's execute bit, setgid that of the group's. A capital
    // letter tells that the execute bit below is not set: 04755 gives "-rwsr-xr-x", while 04644
    // would give "-rwSr--r--".
    if (mode & 04000)
        text[3] = (mode & 0100) ? QLatin1Char('s') : QLatin1Char('S');
    if (mode & 02000)
        text[6] = (mode & 0010) ? QLatin1Char('s') : QLatin1Char('S');
    return text;
}

// The rebuild as the job does it, for the --rebuild modes.
int rebuild(const QString &name, const QString &version, const QString &arch, const QString &privileged)
{
    // Runs in the child process and answers through its exit code and standard output: 0 with the
    // package's path, 1 with the reason and the files, 2 when there is nothing to build from. The
    // parent parses that output, so nothing else may be printed there.
    SystemPaths paths = SystemPaths::system();
    const AM::AppInfo info = InstalledRecord::make(paths, name, version, arch);
    // A package without recorded files ends with 2 before any job exists. The separate code keeps
    // a test that expects a refusal, which is 1, from passing merely because its package was not
    // installed.
    if (info.installedPkgInfo.installedFileList.isEmpty())
        return 2;
    if (!privileged.isEmpty()) {
        paths.privilegedProgram = privileged;
        paths.rebuildProgram = QStringLiteral(AM_REBUILD_PROGRAM);
    }

    // Both results are collected by lambdas that write into the locals below. There is no event
    // loop in this mode: the variables are read as soon as the start call returns, so the task has
    // to finish and emit its signals within that call.
    AppManagerJob job(paths);
    bool built = false;
    int signals_ = 0;
    BuildReport report;
    QObject::connect(&job, &AppManagerJob::buildPkgReported,
                     [&](const QString &, const BuildReport &r) { report = r; });
    QObject::connect(&job, &AppManagerJob::buildPkgTaskFinished, [&](bool successed, const AM::AppInfo &echoed) {
        // Success counts only if the job also hands back the package it was asked to build. The
        // counter beside it exposes a job that finishes twice or not at all; either is reported as
        // a failure even when a package was made.
        built = successed && echoed.pkgName == name && echoed.installedPkgInfo.version == version;
        ++signals_;
    });
    if (privileged.isEmpty())
        job.startBuildPkgTask(info);
    else
        job.startPrivilegedBuildPkgTask(info);
    QTextStream out(stdout);
    // A build with administrator rights ends in a private folder below the usual one, because its
    // package may hold files that other users must not read.
    const QString folder =
        privileged.isEmpty() ? job.getPkgBuildDirPath() : PackageBuilder::privateFolder(job.getPkgBuildDirPath());
    // The reported path has to equal the one PackageBuilder computes from the same record. A
    // package that was built but reported at another place is a failure here.
    if (built && signals_ == 1 && report.outputFile == PackageBuilder::outputFilePath(folder, info)) {
        // Printed without a line feed: the callers take the whole output as the path.
        out << report.outputFile;
        return 0;
    }
    out << report.reason << '\n';
    for (const QString &path : report.unreadableFiles + report.missingFiles)
        out << path << '\n';
    return 1;
}

} // namespace

// Qt Test runs the slots in the order of their declaration, and the tests lean on it.
// installThrowawayPackage must come first, rebuildAsOrdinaryUser fills m_rebuilt and m_entries for
// the checks after it, and reinstallRebuilt leaves the package installed for the full-disk and
// killed-build tests. A test whose groundwork is missing skips itself, so one broken step does not
// show up as many failures. This process stays root throughout; the rebuilds as nobody run in
// child processes.
class TestOperationsSystem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void installThrowawayPackage();
    void rebuildAsOrdinaryUser();
    void rebuiltEntries_data();
    void rebuiltEntries();
    void rebuiltNamesAsBytes();
    void rebuiltLikeTheOriginal();
    void rebuiltControl();
    void rebuiltContents();
    void reinstallRebuilt();

    void multiArchSamePackage();

    void uninstallThroughPrivilegedSeam();
    void uninstallUnknownPackage();

    void unreadableFilesFailTheBuild();
    void privilegedBuildIsWhole();
    void goneFileFailsTheBuild();
    void fullDiskSaidAsSuch();
    void killedBuildLeavesNothing();
    void unpackedPackageRefused();

private:
    // Runs --rebuild as nobody; the package file's path, empty on failure.
    QString rebuildAsNobody(const QString &name, const QString &version, const QString &arch);
    QProcessEnvironment nobodysEnvironment(const QString &path) const;
    // setpriv's arguments that run this program as nobody
    QStringList nobody() const;
    static QStringList nobodysProcesses(const char *program);
    // The same, and what it printed; with privileged, through that stand-in.
    Run runRebuildAsNobody(const QString &name, const QString &version, const QString &arch,
                           const QString &privileged = QString());
    QString installSecretPackage();
    // The entries of dpkg-repack's package of pkg (as root); empty when it failed.
    QMap<QString, DebEntries::Entry> repackedEntries(const QString &pkg);
    QString buildDeb(const QString &name, const QList<Shape> &entries, const QMap<QString, QByteArray> &control);
    void purgeLeftovers();

    // Holds the build trees, the packages, nobody's home and the copied program. It is opened to
    // other users in initTestCase.
    QTemporaryDir m_work;
    QString m_home; // nobody's home, with its temporary folder
    QString m_self; // a copy of this program that nobody can run
    // The package as dpkg-deb built it from the table, which the rebuilt one is measured against.
    // Its file stays in m_work for the whole run.
    QString m_original;
    // Stays empty unless the rebuild succeeded, and is what the later checks test before they
    // skip.
    QString m_rebuilt;
    // The listing of m_rebuilt, keyed by the name in the archive, such as "./usr/bin".
    QMap<QString, DebEntries::Entry> m_entries;
    // Owns the bytes that the last entries of the throwaway package point to, and gives
    // rebuiltNamesAsBytes the path of the long file.
    QList<QByteArray> m_longPath;
};

void TestOperationsSystem::initTestCase()
{
    // A skip in initTestCase skips the whole class, so running the program as an ordinary user
    // changes nothing on the machine. cleanupTestCase is still called, hence its own check for
    // root.
    if (::geteuid() != 0)
        QSKIP("needs root: installs throwaway packages with dpkg (scripts/ci.d/30-rebuild.sh runs it as root)");
    for (const char *tool :
         {"dpkg", "dpkg-deb", "dpkg-divert", "dpkg-query", "apt-get", "fakeroot", "tar", "setpriv"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            QSKIP(qPrintable(QStringLiteral("%1 is missing (scripts/setup.sh installs it)").arg(QLatin1String(tool))));
    }
    qRegisterMetaType<AM::AppInfo>("AM::AppInfo");
    QVERIFY(m_work.isValid());
    // QTemporaryDir creates its folder with mode 0700. Without the wider mode nobody could reach
    // neither the copied program nor its own home inside.
    QVERIFY(::chmod(QFile::encodeName(m_work.path()).constData(), 0755) == 0);
    m_home = m_work.filePath(QStringLiteral("home"));
    QVERIFY(QDir().mkpath(m_home + QStringLiteral("/tmp")));
    // The folders were just made by root. Nobody must own them to create the Desktop folder and
    // the staging folders there.
    for (const QString &dir : {m_home, m_home + QStringLiteral("/tmp")})
        QVERIFY(::chown(QFile::encodeName(dir).constData(), uidOf("nobody"), gidOf("nogroup")) == 0);
    m_self = m_work.filePath(QStringLiteral("tst_operations_system"));
    // The copy keeps the permissions of the program, so it stays executable. It lies in a folder
    // nobody can enter, which need not be true of the build folder.
    QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), m_self));
    // A run that was broken off may have left packages or the diversion behind, and either would
    // upset the installation in the first test.
    purgeLeftovers();
}

void TestOperationsSystem::cleanupTestCase()
{
    if (::geteuid() == 0)
        purgeLeftovers();
    // names that are no UTF-8 are beyond Qt's own removal
    OpenFolder::removeTree(m_work.path());
}

void TestOperationsSystem::purgeLeftovers()
{
    // The administrator's files go first. While one occupies the diverted name, dpkg-divert could
    // not rename a file back to it, and the decoy would keep its folder from being removed. The
    // results of these steps are not checked, because on a fresh machine there is nothing to
    // remove.
    QFile::remove(QLatin1String(kDiverted));
    QFile::remove(QLatin1String(kDecoy));
    run(QStringLiteral("dpkg"),
        {QStringLiteral("--purge"), QLatin1String(kShapes), QLatin1String(kRemovable), QLatin1String(kSecret),
         QLatin1String(kUnpacked), QLatin1String(kGone)},
        noninteractive());
    // Asked after the purge, so that dpkg still knows during it that the package's file lies under
    // the ".orig" name. The listing is empty without a diversion, and then there is nothing to
    // undo.
    if (QString::fromUtf8(run(QStringLiteral("dpkg-divert"), {QStringLiteral("--list"), QLatin1String(kDiverted)}).out)
            .contains(QLatin1String(kDiverted)))
        run(QStringLiteral("dpkg-divert"), {QStringLiteral("--local"), QStringLiteral("--rename"),
                                            QStringLiteral("--remove"), QLatin1String(kDiverted)});
    // dpkg leaves a folder that still held a file it does not own
    for (const char *folder : {"/opt/zzcr", "/opt/zz", kLongRoot})
        ::rmdir(folder);
}

QString TestOperationsSystem::buildDeb(const QString &name, const QList<Shape> &entries,
                                       const QMap<QString, QByteArray> &control)
{
    // Builds the tree as root directly on disk, so the ownership in the package comes from real
    // files and no fakeroot is needed. Returns the package's path, or an empty string as soon as
    // one step fails.
    const QString tree = m_work.filePath(QStringLiteral("src-") + name);
    if (!QDir().mkpath(tree + QStringLiteral("/DEBIAN")))
        return QString();
    // Entries are made in list order and the loop stops at the first failure. Since root does the
    // work, a folder closed to others, such as one of mode 0700, does not hinder the entries that
    // follow inside it.
    for (const Shape &shape : entries) {
        // by the bytes of the name, which need not be text
        const QByteArray native = QFile::encodeName(tree) + shape.path;
        // Ownership is set with lchown so that a link itself is changed and not its target. chmod
        // follows links and is therefore left out for them: with an absolute link it would reach
        // out of the build tree to a file of the machine, and with a dangling one it would fail.
        bool made = false;
        // An existing folder is accepted, which allows a second build in the same tree. The mode
        // is given by chmod and not by mkdir, because the umask would cut it and a setgid bit
        // would not be dependably taken over.
        if (shape.type == 'd')
            made = (::mkdir(native.constData(), 0755) == 0 || errno == EEXIST)
                   && ::chmod(native.constData(), shape.mode) == 0;
        else if (shape.type == 'l')
            made = ::symlink(shape.content, native.constData()) == 0;
        else
            made = TestFiles::writeBytes(native, shape.content, shape.mode & 0777);
        // chown clears setuid and setgid: set the mode again afterwards
        made = made && ::lchown(native.constData(), uidOf(shape.owner), gidOf(shape.group)) == 0
               && (shape.type == 'l' || ::chmod(native.constData(), shape.mode) == 0);
        if (!made)
            return QString();
    }
    for (auto it = control.cbegin(); it != control.cend(); ++it) {
        // dpkg-deb refuses maintainer scripts that are not executable. The endings cover preinst,
        // postinst, prerm and postrm; config is named on its own. Files such as conffiles and
        // templates match none of these and get 0644.
        const bool script = it.key().endsWith(QLatin1String("inst")) || it.key().endsWith(QLatin1String("rm"))
                            || it.key() == QLatin1String("config");
        if (!writeAll(tree + QStringLiteral("/DEBIAN/") + it.key(), it.value(), script ? 0755 : 0644))
            return QString();
    }
    const QString deb = m_work.filePath(name + QStringLiteral(".deb"));
    const Run built = run(QStringLiteral("dpkg-deb"), {QStringLiteral("--build"), tree, deb});
    if (built.exitCode != 0)
        qWarning().noquote() << built.err;
    return built.exitCode == 0 ? deb : QString();
}

QProcessEnvironment TestOperationsSystem::nobodysEnvironment(const QString &path) const
{
    // Starts empty, so nothing of root's environment reaches the child. HOME decides where the
    // package lands and TMPDIR where the staging happens; the tests look in both. The fixed locale
    // keeps the messages in English and UTF-8, as the comparisons expect. PATH is left to the
    // caller, which lets killedBuildLeavesNothing slip in its own dpkg-deb.
    QProcessEnvironment env;
    env.insert(QStringLiteral("HOME"), m_home);
    env.insert(QStringLiteral("TMPDIR"), m_home + QStringLiteral("/tmp"));
    env.insert(QStringLiteral("PATH"), path);
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    return env;
}

QStringList TestOperationsSystem::nobody() const
{
    // Dropping the supplementary groups matters: with root's groups kept, files readable by such a
    // group would still open. The double dash ends setpriv's options, so the arguments a caller
    // appends go to this program.
    return {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"), QStringLiteral("--clear-groups"),
            QStringLiteral("--"), m_self};
}

// The command lines of nobody's processes that run program.
QStringList TestOperationsSystem::nobodysProcesses(const char *program)
{
    // Goes through the numbered folders of /proc and compares the owner and the first word of the
    // command line. The answer is a snapshot, so callers ask again until the wanted state is
    // reached.
    QStringList found;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList({QStringLiteral("[0-9]*")}, QDir::Dirs);
    for (const QString &pid : pids) {
        struct stat st;
        // A process may end between the listing and this call; stat then fails and it is passed
        // over. The owner of a process's folder in /proc is normally its effective user.
        if (::stat(QFile::encodeName(QStringLiteral("/proc/") + pid).constData(), &st) != 0
            || st.st_uid != uidOf("nobody"))
            continue;
        const QByteArray cmdline = readAll(QStringLiteral("/proc/%1/cmdline").arg(pid));
        // The arguments are separated by zero bytes, so the part before the first one is the
        // program. A kernel thread has an empty command line, which matches no program name.
        const QByteArray name = cmdline.left(cmdline.indexOf('\0'));
        // Compared at the end, so that "sleep" also finds "/usr/bin/sleep". The state letter
        // follows the closing parenthesis in the stat file; a zombie has already ended and waits
        // to be reaped, so it does not count as running.
        if (name.endsWith(program) && !readAll(QStringLiteral("/proc/%1/stat").arg(pid)).contains(") Z "))
            found << QString::fromUtf8(cmdline).replace(QLatin1Char('\0'), QLatin1Char(' '));
    }
    return found;
}

Run TestOperationsSystem::runRebuildAsNobody(const QString &name, const QString &version, const QString &arch,
                                             const QString &privileged)
{
    // The rebuild gets a process of its own because root's rights, once dropped, could not be
    // taken back for the dpkg calls of later tests. setpriv replaces itself with the program, so
    // the exit code is the one that rebuild() returned.
    const QProcessEnvironment env = nobodysEnvironment(QStringLiteral("/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin"));
    QStringList args = nobody();
    if (privileged.isEmpty())
        args << QStringLiteral("--rebuild") << name << version << arch;
    else
        args << QStringLiteral("--rebuild-privileged") << name << version << arch << privileged;
    return run(QStringLiteral("setpriv"), args, env);
}

QString TestOperationsSystem::rebuildAsNobody(const QString &name, const QString &version, const QString &arch)
{
    // For tests that expect success: the child's whole output is the path. On failure the reason
    // and the files appear as a warning, since the caller sees just an empty string.
    const Run rebuilt = runRebuildAsNobody(name, version, arch);
    if (rebuilt.exitCode != 0) {
        qWarning().noquote() << "rebuild of" << name << "as nobody failed:" << rebuilt.exitCode << rebuilt.out
                             << rebuilt.err;
        return QString();
    }
    return QString::fromUtf8(rebuilt.out);
}

void TestOperationsSystem::installThrowawayPackage()
{
    // The scripts form a chain that shows whether a package is complete. The config script asks
    // the question defined in templates, and postinst writes its default answer into a file. If a
    // rebuilt package loses the templates, the installation itself fails; postrm removes the file
    // so that a second installation starts without it.
    QMap<QString, QByteArray> control{
        {"control", "Package: zelk-am-shapes\nVersion: 1.0-1\nArchitecture: all\nMaintainer: Zelk Tester "
                    "<tester@example.org>\nPriority: optional\nSection: misc\nDepends: debconf\nDescription: "
                    "throwaway package with every kind of entry\n Built and removed by the tests.\n"},
        {"conffiles", "/etc/zelk-am-shapes.conf\n"},
        {"templates", "Template: zelk-am-shapes/greeting\nType: string\nDefault: hello from the templates\n"
                      "Description: a greeting\n"},
        {"config", "#!/bin/sh\nset -e\n. /usr/share/debconf/confmodule\ndb_input low zelk-am-shapes/greeting || true\n"
                   "db_go || true\n"},
        {"preinst", "#!/bin/sh\nset -e\nexit 0\n"},
        // fails without the templates: db_get knows no such question
        {"postinst", "#!/bin/sh\nset -e\n. /usr/share/debconf/confmodule\ndb_get zelk-am-shapes/greeting\n"
                     "printf '%s\\n' \"$RET\" > /var/lib/zelk-am-shapes/greeting\n"},
        {"postrm", "#!/bin/sh\nset -e\nrm -f /var/lib/zelk-am-shapes/greeting\n"
                   "if [ \"$1\" = purge ] && [ -e /usr/share/debconf/confmodule ]; then\n"
                   "  . /usr/share/debconf/confmodule\n  db_purge\nfi\n"},
    };
    QList<Shape> entries(std::begin(kEntries), std::end(kEntries));
    // Kept in a member because the entries store bare pointers into these arrays. A temporary list
    // would be gone before buildDeb reads the names.
    m_longPath = longPath();
    for (int i = 0; i < m_longPath.size(); ++i) {
        // The last part is the file; those before it are the folders leading to it.
        const bool file = i + 1 == m_longPath.size();
        entries << Shape{m_longPath.at(i).constData(),
                         file ? '-' : 'd',
                         mode_t(file ? 0644 : 0755),
                         "root",
                         "root",
                         file ? "at the end of a long path\n" : nullptr};
    }
    m_original = buildDeb(QLatin1String(kShapes), entries, control);
    QVERIFY(!m_original.isEmpty());

    // the package's own file goes aside; the administrator's takes its place
    const Run divert =
        run(QStringLiteral("dpkg-divert"),
            {QStringLiteral("--local"), QStringLiteral("--rename"), QStringLiteral("--divert"),
             QLatin1String(kDiverted) + QStringLiteral(".orig"), QStringLiteral("--add"), QLatin1String(kDiverted)});
    QVERIFY2(divert.exitCode == 0, divert.err.constData());
    // Installed after the diversion is in force, so dpkg puts the package's file under the ".orig"
    // name from the start. The administrator's file is written later, at a name that dpkg no
    // longer touches.
    const Run installed = run(QStringLiteral("dpkg"), {QStringLiteral("-i"), m_original}, noninteractive());
    QVERIFY2(installed.exitCode == 0, installed.err.constData());
    QCOMPARE(installedStatus(QLatin1String(kShapes)), QStringLiteral("install ok installed"));
    QVERIFY(writeAll(QLatin1String(kDiverted), "the administrator's file\n", 0644));
    // Differs from a packaged name by just the carriage return at its end. It has other content
    // and is closed to nobody, so a rebuild that trims the name either stumbles over it or packs
    // the wrong bytes.
    QVERIFY(TestFiles::writeBytes(kDecoy, "the administrator's own\n", 0600));
}

void TestOperationsSystem::rebuildAsOrdinaryUser()
{
    if (installedStatus(QLatin1String(kShapes)) != QLatin1String("install ok installed"))
        QSKIP("the throwaway package is not installed");
    // Stored before it is checked: when the rebuild fails the member is empty and the tests that
    // need the package skip.
    m_rebuilt = rebuildAsNobody(QLatin1String(kShapes), QStringLiteral("1.0-1"), QStringLiteral("all"));
    QVERIFY(!m_rebuilt.isEmpty());
    QCOMPARE(m_rebuilt, m_home + QStringLiteral("/Desktop/pkgBuild/zelk-am-shapes_1.0-1_all.deb"));
    QCOMPARE(QFileInfo(m_rebuilt).owner(), QStringLiteral("nobody"));
    QString error;
    // Listed once and kept, since rebuiltEntries runs for each row of its table and would
    // otherwise start the listing anew for each of them.
    m_entries = DebEntries::list(m_rebuilt, &error);
    QVERIFY2(!m_entries.isEmpty(), qPrintable(error));
    // the staging folder went with the job
    QCOMPARE(QDir(m_home + QStringLiteral("/tmp")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

void TestOperationsSystem::rebuiltEntries_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("entry"); // "<type><mode> <owner>/<group>[ -> target]"

    // The top folder of the archive is not in kEntries: it is the build tree itself, made by
    // mkpath. It still has to come back as root's with mode 0755.
    QTest::newRow("./") << "./"
                        << "drwxr-xr-x root/root";
    for (const Shape &shape : kEntries) {
        // tar escapes these names in its listing: rebuiltLikeTheOriginal and
        // rebuiltNamesAsBytes compare them
        const QByteArray name(shape.path);
        // Leaves out the backslash, control characters and bytes from 0x80 up: "latin-\351.txt"
        // for its 0xE9 byte, "name\r" for its 0x0D. A blank is 0x20 and stays in, so "with space"
        // is checked in this table.
        if (std::any_of(name.cbegin(), name.cend(),
                        [](char c) { return c == '\\' || uchar(c) < 0x20 || uchar(c) >= 0x80; }))
            continue;
        // The expectation for the setgid program, for example, is "-rwxr-sr-x root/mail". A link
        // adds its target after an arrow, which must come back exactly as stored, relative or
        // dangling as it may be.
        QString entry = modeText(shape.type, shape.type == 'l' ? 0777 : shape.mode)
                        + QStringLiteral(" %1/%2").arg(QLatin1String(shape.owner), QLatin1String(shape.group));
        if (shape.type == 'l')
            entry += QStringLiteral(" -> ") + QLatin1String(shape.content);
        const QByteArray tag = QByteArray(shape.path);
        QTest::newRow(tag.constData()) << QLatin1Char('.') + QLatin1String(shape.path) << entry;
    }
}

void TestOperationsSystem::rebuiltEntries()
{
    if (m_entries.isEmpty())
        QSKIP("no rebuilt package");
    QFETCH(QString, path);
    QFETCH(QString, entry);
    // Asked first, because value() gives a default entry for an absent path and the failure would
    // then not tell that the entry is missing.
    QVERIFY2(m_entries.contains(path), qPrintable(path));
    QCOMPARE(m_entries.value(path).toString(), entry);
}

void TestOperationsSystem::rebuiltNamesAsBytes()
{
    if (m_rebuilt.isEmpty())
        QSKIP("no rebuilt package");
    const QString unpacked = m_work.filePath(QStringLiteral("rebuilt-bytes"));
    // Unpacks without installing, so the machine's own files stay out of the comparison. Reading
    // by bytes is needed because a Latin-1 name does not survive the way through QString.
    QCOMPARE(run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), m_rebuilt, unpacked}).exitCode, 0);
    const QByteArray root = QFile::encodeName(unpacked);
    QCOMPARE(TestFiles::readBytes(root + "/opt/zz/latin-\351.txt"), QByteArray("a Latin-1 name\n"));
    QCOMPARE(TestFiles::readBytes(root + "/opt/zz/back\\slash"), QByteArray("a backslash\n"));
    // the package's own file, never the administrator's at the name without the CR
    QCOMPARE(TestFiles::readBytes(root + "/opt/zzcr/name\r"), QByteArray("the package's own\n"));
    // readBytes answers "<missing>" for an absent file. This tells apart a decoy that was not
    // packed from one that was packed empty.
    QCOMPARE(TestFiles::readBytes(root + kDecoy), QByteArray("<missing>"));
    QCOMPARE(TestFiles::readBytes(root + m_longPath.constLast()), QByteArray("at the end of a long path\n"));
    // The general removal of Qt cannot delete the Latin-1 name, so the tree is removed by bytes.
    QVERIFY(OpenFolder::removeTree(unpacked));
}

void TestOperationsSystem::rebuiltLikeTheOriginal()
{
    if (m_entries.isEmpty())
        QSKIP("no rebuilt package");
    // Compares in both listings the entries that the table had to leave out, whose names tar
    // escapes in the same manner on either side. It also covers the long path, which is not in
    // kEntries.
    const QStringList differences = DebEntries::differences(m_entries, DebEntries::list(m_original));
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QLatin1Char('\n'))));
}

void TestOperationsSystem::rebuiltControl()
{
    if (m_rebuilt.isEmpty())
        QSKIP("no rebuilt package");
    // installed, the status record now has Status and Conffiles
    const QString status =
        QString::fromUtf8(run(QStringLiteral("dpkg-query"), {QStringLiteral("-s"), QLatin1String(kShapes)}).out);
    // Makes sure that the installed record really has a field that must not reach the package.
    // Without this, the check that Conffiles is absent below could pass for want of anything to
    // strip.
    QVERIFY(status.contains(QLatin1String("\nConffiles:")));

    // These fields belong to dpkg's record of an installed package and have no place in a package
    // file. The rebuild starts from that record, so it has to drop them while keeping the ones
    // compared next.
    const QStringList fields = DebEntries::fieldNames(m_rebuilt);
    for (const char *statusOnly : {"Status", "Conffiles", "Config-Version", "Triggers-Pending", "Triggers-Awaited"})
        QVERIFY2(!fields.contains(QLatin1String(statusOnly)), statusOnly);
    for (const char *field :
         {"Package", "Version", "Architecture", "Maintainer", "Priority", "Section", "Depends", "Description"})
        QCOMPARE(DebEntries::field(m_rebuilt, QLatin1String(field)),
                 DebEntries::field(m_original, QLatin1String(field)));

    const QStringList members = DebEntries::controlMembers(m_rebuilt).keys();
    QCOMPARE(members, (QStringList{"conffiles", "config", "control", "copyright", "md5sums", "postinst", "postrm",
                                   "preinst", "templates"}));
}

void TestOperationsSystem::rebuiltContents()
{
    if (m_rebuilt.isEmpty())
        QSKIP("no rebuilt package");
    const QString unpacked = m_work.filePath(QStringLiteral("rebuilt-data"));
    QCOMPARE(run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), m_rebuilt, unpacked}).exitCode, 0);
    // On the machine this path holds the administrator's text at the time of the rebuild. The
    // package's own text can only come from the ".orig" file, stored again under its packaged
    // name.
    QCOMPARE(readAll(unpacked + QLatin1String(kDiverted)), QByteArray("the package's own file\n"));
    QCOMPARE(readAll(unpacked + QStringLiteral("/usr/share/zelk-am-shapes/daemon-file")),
             QByteArray("owned by daemon\n"));
}

void TestOperationsSystem::reinstallRebuilt()
{
    if (m_rebuilt.isEmpty())
        QSKIP("no rebuilt package");
    // purged first, so that nothing of the first install (debconf's questions among it) is left
    const Run purged =
        run(QStringLiteral("dpkg"), {QStringLiteral("--purge"), QLatin1String(kShapes)}, noninteractive());
    QVERIFY2(purged.exitCode == 0, purged.err.constData());
    // Proves that the purge took the answer away, so the file found further down was written by
    // the rebuilt package and is no remnant of the first.
    QVERIFY(!QFileInfo::exists(QStringLiteral("/var/lib/zelk-am-shapes/greeting")));
    const Run installed = run(QStringLiteral("dpkg"), {QStringLiteral("-i"), m_rebuilt}, noninteractive());
    QVERIFY2(installed.exitCode == 0, installed.err.constData());
    QCOMPARE(installedStatus(QLatin1String(kShapes)), QStringLiteral("install ok installed"));
    // configured again: the templates and the config script came along
    QCOMPARE(readAll(QStringLiteral("/var/lib/zelk-am-shapes/greeting")), QByteArray("hello from the templates\n"));
    struct stat st;
    // Checked on the installed files, not in the listing: it shows that the special bits and the
    // group survive the whole way from the installed file through the package and back.
    QVERIFY(::stat("/usr/bin/zelk-am-shapes-suid", &st) == 0);
    QCOMPARE(int(st.st_mode & 07777), 04755);
    QCOMPARE(int(st.st_uid), 0);
    QVERIFY(::stat("/usr/bin/zelk-am-shapes-sgid", &st) == 0);
    QCOMPARE(int(st.st_mode & 07777), 02755);
    QCOMPARE(st.st_gid, gidOf("mail"));
    // still diverted: the package's file went aside again
    QCOMPARE(readAll(QLatin1String(kDiverted) + QStringLiteral(".orig")), QByteArray("the package's own file\n"));
    // Neither the purge nor the new installation may touch the file that stands at the diverted
    // name.
    QCOMPARE(readAll(QLatin1String(kDiverted)), QByteArray("the administrator's file\n"));
}

void TestOperationsSystem::multiArchSamePackage()
{
    if (QStandardPaths::findExecutable(QStringLiteral("dpkg-repack")).isEmpty())
        QSKIP("dpkg-repack is missing (scripts/setup.sh installs it)");
    // the smallest Multi-Arch "same" package of the machine that is not essential and whose
    // files an ordinary user may read (what nobody cannot read is left out)
    const Run query =
        run(QStringLiteral("dpkg-query"),
            {QStringLiteral("-W"), QStringLiteral("-f=${Installed-Size}\\t${Package}\\t${Architecture}"
                                                  "\\t${Version}\\t${Multi-Arch}\\t${Status}\\t${Essential}"
                                                  "\\t${Priority}\\n")});
    // Pairs of installed size and the fields name, architecture and version, in that order. Note
    // that the version comes last here but before the architecture in the calls that use it.
    QList<QPair<qint64, QStringList>> candidates;
    for (const QString &line : QString::fromUtf8(query.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Empty fields are kept in this split, as Essential is empty for most packages; dropping
        // them would shift the later columns and spoil the test for eight fields. A size that is
        // missing or no number becomes 0 and is turned down.
        const QStringList f = line.split(QLatin1Char('\t'));
        if (f.size() == 8 && f.at(4) == QLatin1String("same") && f.at(5) == QLatin1String("install ok installed")
            && f.at(6) != QLatin1String("yes") && f.at(7) != QLatin1String("required") && f.at(0).toLongLong() > 0)
            candidates << qMakePair(f.at(0).toLongLong(), f.mid(1, 3));
    }
    // Smallest first, so the search below can stop at the first fit and the rebuild stays short.
    std::sort(
        candidates.begin(), candidates.end(),
        [](const QPair<qint64, QStringList> &a, const QPair<qint64, QStringList> &b) { return a.first < b.first; });
    QString name, arch, version;
    for (const auto &candidate : qAsConst(candidates)) {
        const AM::AppInfo info = InstalledRecord::make(SystemPaths::system(), candidate.second.at(0),
                                                       candidate.second.at(2), candidate.second.at(1));
        const QStringList &files = info.installedPkgInfo.installedFileList;
        // Looks at the permission bits for others instead of trying to open the files, because
        // this process is root and could open nearly anything. For a folder the bit to enter it is
        // what counts, for a file the bit to read it. One path that fails, or is gone, rules the
        // package out.
        const bool readable = !files.isEmpty() && std::all_of(files.cbegin(), files.cend(), [](const QString &path) {
            struct stat st;
            return ::stat(QFile::encodeName(path).constData(), &st) == 0
                   && (st.st_mode & (S_ISDIR(st.st_mode) ? S_IXOTH : S_IROTH));
        });
        if (readable) {
            name = candidate.second.at(0);
            arch = candidate.second.at(1);
            version = candidate.second.at(2);
            break;
        }
    }
    if (name.isEmpty())
        QSKIP("no Multi-Arch \"same\" package on this machine");
    qInfo().noquote() << "Multi-Arch same package:" << name + QLatin1Char(':') + arch << version;

    const QString rebuilt = rebuildAsNobody(name, version, arch);
    QVERIFY(!rebuilt.isEmpty());
    QCOMPARE(DebEntries::field(rebuilt, QStringLiteral("Multi-Arch")), QStringLiteral("same"));
    QCOMPARE(DebEntries::field(rebuilt, QStringLiteral("Architecture")), arch);
    const auto entries = DebEntries::list(rebuilt);
    // Folders alone would make the comparison with dpkg-repack say very little, so at least one
    // other entry is demanded.
    const int files = int(std::count_if(entries.cbegin(), entries.cend(),
                                        [](const DebEntries::Entry &e) { return e.type != QLatin1Char('d'); }));
    QVERIFY(files > 0);

    // The architecture is part of the name because several architectures of such a package may be
    // installed side by side, and the bare name would then be ambiguous.
    const auto repacked = repackedEntries(name + QLatin1Char(':') + arch);
    QVERIFY(!repacked.isEmpty());
    // dpkg-repack copies each name of a hard link on its own, the builder keeps the link
    const QStringList differences = DebEntries::differences(entries, repacked, true);
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QLatin1Char('\n'))));

    // Installs the rebuilt package over the one already on the machine, with the same version and
    // architecture. The package is in real use there, so it has to end up fully installed.
    const Run installed = run(QStringLiteral("dpkg"), {QStringLiteral("-i"), rebuilt}, noninteractive());
    QVERIFY2(installed.exitCode == 0, installed.err.constData());
    QCOMPARE(installedStatus(name + QLatin1Char(':') + arch), QStringLiteral("install ok installed"));
}

void TestOperationsSystem::uninstallThroughPrivilegedSeam()
{
    const QString deb =
        buildDeb(QLatin1String(kRemovable),
                 {{"/usr", 'd', 0755, "root", "root", nullptr},
                  {"/usr/share", 'd', 0755, "root", "root", nullptr},
                  {"/usr/share/zelk-am-removable", '-', 0644, "root", "root", "removable\n"}},
                 {{"control", "Package: zelk-am-removable\nVersion: 1\nArchitecture: all\nMaintainer: "
                              "Zelk Tester <tester@example.org>\nDescription: removed by the tests\n"}});
    QVERIFY(!deb.isEmpty());
    const Run installed = run(QStringLiteral("dpkg"), {QStringLiteral("-i"), deb}, noninteractive());
    QVERIFY2(installed.exitCode == 0, installed.err.constData());
    QCOMPARE(installedStatus(QLatin1String(kRemovable)), QStringLiteral("install ok installed"));

    // pkexec's stand-in: authorised at once, runs apt-get as root
    const QString privileged = m_work.filePath(QStringLiteral("privileged"));
    // Replaces itself with the command it is given. Quoting "$@" keeps each argument whole, and
    // the command's exit code reaches the job unchanged.
    QVERIFY(writeAll(privileged, "#!/bin/sh\nexec \"$@\"\n", 0755));
    SystemPaths paths = SystemPaths::system();
    paths.privilegedProgram = privileged;
    // The job starts its own processes, which inherit this process's environment; the one from
    // noninteractive() serves just the calls of run(). The setting stays for the rest of the run.
    qputenv("DEBIAN_FRONTEND", "noninteractive");
    // QSignalSpy stores signal arguments as QVariant and needs the types to be known before the
    // signals are recorded.
    qRegisterMetaType<AptTask>();
    qRegisterMetaType<AptPlan>();
    qRegisterMetaType<AptOutcome>();
    AppManagerJob job(paths);
    QSignalSpy planned(&job, &AppManagerJob::aptTaskPlanned);
    QSignalSpy finished(&job, &AppManagerJob::aptTaskFinished);
    const AptTask task = AptTask::remove(QLatin1String(kRemovable));
    // The first of two steps: planning asks APT what would happen, and the plan it reports is
    // handed on to runAptTask. No event loop runs in between, so the signal must have arrived when
    // the call returns.
    job.planAptTask(task);
    QCOMPARE(planned.count(), 1);
    const AptPlan plan = planned.first().at(1).value<AptPlan>();
    // As APT lists it, with its version.
    QCOMPARE(plan.listing().removed, QStringList{QStringLiteral("%1 (1)").arg(QLatin1String(kRemovable))});
    job.runAptTask(task, plan);
    QCOMPARE(finished.count(), 1);
    const AptOutcome outcome = finished.first().at(1).value<AptOutcome>();
    QVERIFY2(outcome.kind == AptOutcome::Kind::Done, qPrintable(outcome.message));
    // The blank before "installed" matters: a removed package may be reported as "not-installed",
    // which ends with the same letters. An empty status, for a package dpkg has forgotten, passes
    // as well.
    QVERIFY(!installedStatus(QLatin1String(kRemovable)).endsWith(QLatin1String(" installed")));
    QVERIFY(!QFileInfo::exists(QStringLiteral("/usr/share/zelk-am-removable")));
}

void TestOperationsSystem::uninstallUnknownPackage()
{
    const QString privileged = m_work.filePath(QStringLiteral("privileged"));
    // Written again so that this test also works when it is run on its own.
    QVERIFY(writeAll(privileged, "#!/bin/sh\nexec \"$@\"\n", 0755));
    SystemPaths paths = SystemPaths::system();
    paths.privilegedProgram = privileged;
    qRegisterMetaType<AptTask>();
    qRegisterMetaType<AptPlan>();
    AppManagerJob job(paths);
    QSignalSpy planned(&job, &AppManagerJob::aptTaskPlanned);
    // Must be set before the call. It also acts as a check: Qt Test fails the test if the
    // announced message does not appear.
    QTest::ignoreMessage(QtDebugMsg,
                         QRegularExpression(QStringLiteral("planAptTask.*remove zelk-am-no-such-package.*"
                                                           "Unable to locate package zelk-am-no-such-package")));
    job.planAptTask(AptTask::remove(QStringLiteral("zelk-am-no-such-package")));
    QCOMPARE(planned.count(), 1);
    const AptPlan plan = planned.first().at(1).value<AptPlan>();
    // APT's complaint has to come through in the plan, and a plan with such an error must not be
    // offered for confirmation. Nothing is run here, so the privileged program is not needed
    // beyond the planning.
    QVERIFY(!plan.isConfirmable());
    QVERIFY2(plan.error.contains(QLatin1String("Unable to locate package zelk-am-no-such-package")),
             qPrintable(plan.error));
}

QMap<QString, DebEntries::Entry> TestOperationsSystem::repackedEntries(const QString &pkg)
{
    // dpkg-repack writes into its working directory, which is why this does not go through run().
    // The folder is emptied first, so that the one package found afterwards is certain to be the
    // new one; none or several count as a failure.
    const QString repackDir = m_work.filePath(QStringLiteral("repack-") + pkg);
    QDir(repackDir).removeRecursively();
    QDir().mkpath(repackDir);
    QProcess repack;
    repack.setWorkingDirectory(repackDir);
    repack.start(QStringLiteral("dpkg-repack"), {pkg});
    const QStringList repacked = repack.waitForFinished(600000) && repack.exitCode() == 0
                                     ? QDir(repackDir).entryList({QStringLiteral("*.deb")})
                                     : QStringList();
    return repacked.size() == 1 ? DebEntries::list(repackDir + QLatin1Char('/') + repacked.first())
                                : QMap<QString, DebEntries::Entry>();
}

QString TestOperationsSystem::installSecretPackage()
{
    // Returns the problem as text and an empty string for success. Two tests need this package,
    // and either can come first or run alone; the second finds it installed and builds nothing.
    if (installedStatus(QLatin1String(kSecret)) == QLatin1String("install ok installed"))
        return QString();
    // Two kinds of unreadable file: "private" is closed by its own mode, while "inside" is open to
    // everyone but lies in a folder of mode 0700. The version has an epoch, "2:", which the name
    // of the package file leaves out: zzrb-secret_1.0-1_all.deb.
    const QString deb = buildDeb(QLatin1String(kSecret),
                                 {{"/usr", 'd', 0755, "root", "root", nullptr},
                                  {"/usr/share", 'd', 0755, "root", "root", nullptr},
                                  {"/usr/share/zzrb-secret", 'd', 0755, "root", "root", nullptr},
                                  {"/usr/share/zzrb-secret/open", '-', 0644, "root", "root", "for everyone\n"},
                                  {"/usr/share/zzrb-secret/private", '-', 0600, "root", "root", "root's only\n"},
                                  {"/var", 'd', 0755, "root", "root", nullptr},
                                  {"/var/lib", 'd', 0755, "root", "root", nullptr},
                                  {"/var/lib/zzrb-secret", 'd', 0700, "root", "root", nullptr},
                                  {"/var/lib/zzrb-secret/inside", '-', 0644, "root", "root", "behind a folder\n"}},
                                 {{"control", "Package: zzrb-secret\nVersion: 2:1.0-1\nArchitecture: all\nMaintainer: "
                                              "Zelk Tester <tester@example.org>\nDescription: files only root may "
                                              "read\n"}});
    if (deb.isEmpty())
        return QStringLiteral("the package could not be built");
    const Run installed = run(QStringLiteral("dpkg"), {QStringLiteral("-i"), deb}, noninteractive());
    return installed.exitCode == 0 ? QString() : QString::fromUtf8(installed.err);
}

void TestOperationsSystem::unreadableFilesFailTheBuild()
{
    const QString problem = installSecretPackage();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    const QString folder = m_home + QStringLiteral("/Desktop/pkgBuild");
    const Run rebuilt = runRebuildAsNobody(QLatin1String(kSecret), QStringLiteral("2:1.0-1"), QStringLiteral("all"));
    QCOMPARE(rebuilt.exitCode, 1);
    const QStringList lines = QString::fromUtf8(rebuilt.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Counts files, not folders: the closed folder itself is not among the paths, but the file
    // behind it is.
    QVERIFY2(lines.value(0).startsWith(QStringLiteral("2 of the package's files cannot be read")),
             rebuilt.out.constData());
    QCOMPARE(lines.mid(1), (QStringList{"/usr/share/zzrb-secret/private", "/var/lib/zzrb-secret/inside"}));
    QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/zzrb-secret_1.0-1_all.deb")));
    // Partial packages have names that begin with a dot, so hidden files must be listed as well.
    // Neither a finished nor a partial package may remain.
    QCOMPARE(QDir(folder).entryList({QStringLiteral("*zzrb-secret*")}, QDir::Files | QDir::Hidden), QStringList());
}

void TestOperationsSystem::privilegedBuildIsWhole()
{
    const QString problem = installSecretPackage();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // pkexec's stand-in: setuid root, in a folder that only root may change
    const QString standIn = m_work.filePath(QStringLiteral("pkexec-standin"));
    // QFile::copy does not overwrite an existing file, so an earlier copy has to go first.
    QFile::remove(standIn);
    QVERIFY(QFile::copy(QStringLiteral(AM_SETUID_STANDIN), standIn));
    QVERIFY(::chown(QFile::encodeName(standIn).constData(), 0, 0) == 0);
    QVERIFY(::chmod(QFile::encodeName(standIn).constData(), 04755) == 0);

    const QString deb = m_home + QStringLiteral("/Desktop/pkgBuild/private/zzrb-secret_1.0-1_all.deb");
    // It holds what only root may read: the user's alone, whatever the umask.
    for (const mode_t mask : {mode_t(022), mode_t(077)}) {
        // Removed before each pass, so that the second one cannot succeed on the package of the
        // first.
        QFile::remove(deb);
        // The child inherits the umask. It is put back right after the run, before the checks,
        // since a failing check leaves the function at once. With 022 a new file would commonly be
        // 0644, so the strict mode has to come from the program.
        const mode_t before = ::umask(mask);
        const Run rebuilt =
            runRebuildAsNobody(QLatin1String(kSecret), QStringLiteral("2:1.0-1"), QStringLiteral("all"), standIn);
        ::umask(before);
        QVERIFY2(rebuilt.exitCode == 0, rebuilt.out.constData());
        QCOMPARE(QString::fromUtf8(rebuilt.out), deb);
        struct stat file;
        struct stat folder;
        QVERIFY(::stat(QFile::encodeName(deb).constData(), &file) == 0);
        QVERIFY(::stat(QFile::encodeName(QFileInfo(deb).path()).constData(), &folder) == 0);
        QCOMPARE(file.st_uid, uidOf("nobody"));
        QCOMPARE(file.st_mode & 07777, mode_t(0600));
        QCOMPARE(folder.st_uid, uidOf("nobody"));
        // The folder is closed as well as the file, so other users cannot even look up the names
        // in it.
        QCOMPARE(folder.st_mode & 07777, mode_t(0700));
        // another user cannot read it
        const Run other = run(QStringLiteral("setpriv"),
                              {QStringLiteral("--reuid=daemon"), QStringLiteral("--regid=daemon"),
                               QStringLiteral("--clear-groups"), QStringLiteral("--"), QStringLiteral("cat"), deb});
        QVERIFY(other.exitCode != 0);
        QVERIFY(other.out.isEmpty());
    }
    // beside no partial one
    QCOMPARE(QDir(QFileInfo(deb).path()).entryList({QStringLiteral("*zzrb-secret*")}, QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("zzrb-secret_1.0-1_all.deb")});
    // The mode of the package file protects its contents from outside; inside, the entries must
    // keep root as owner and their original modes, although the file itself belongs to nobody.
    const auto entries = DebEntries::list(deb);
    QCOMPARE(entries.value(QStringLiteral("./usr/share/zzrb-secret/private")).toString(),
             QStringLiteral("-rw------- root/root"));
    QCOMPARE(entries.value(QStringLiteral("./var/lib/zzrb-secret")).toString(), QStringLiteral("drwx------ root/root"));
    QCOMPARE(entries.value(QStringLiteral("./var/lib/zzrb-secret/inside")).toString(),
             QStringLiteral("-rw-r--r-- root/root"));
    const QString unpacked = m_work.filePath(QStringLiteral("secret-data"));
    QCOMPARE(run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), deb, unpacked}).exitCode, 0);
    QCOMPARE(readAll(unpacked + QStringLiteral("/usr/share/zzrb-secret/private")), QByteArray("root's only\n"));
    QCOMPARE(readAll(unpacked + QStringLiteral("/var/lib/zzrb-secret/inside")), QByteArray("behind a folder\n"));
    // the whole package, as dpkg-repack makes it
    if (!QStandardPaths::findExecutable(QStringLiteral("dpkg-repack")).isEmpty()) {
        const auto repacked = repackedEntries(QLatin1String(kSecret));
        QVERIFY(!repacked.isEmpty());
        const QStringList differences = DebEntries::differences(entries, repacked);
        QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QLatin1Char('\n'))));
    }
}

void TestOperationsSystem::goneFileFailsTheBuild()
{
    const QString deb = buildDeb(QLatin1String(kGone),
                                 {{"/usr", 'd', 0755, "root", "root", nullptr},
                                  {"/usr/share", 'd', 0755, "root", "root", nullptr},
                                  {"/usr/share/zzrb-gone", 'd', 0755, "root", "root", nullptr},
                                  {"/usr/share/zzrb-gone/kept", '-', 0644, "root", "root", "kept\n"},
                                  {"/usr/share/zzrb-gone/removed", '-', 0644, "root", "root", "removed\n"}},
                                 {{"control", "Package: zzrb-gone\nVersion: 1\nArchitecture: all\nMaintainer: "
                                              "Zelk Tester <tester@example.org>\nDescription: a file removed by "
                                              "hand\n"}});
    QVERIFY(!deb.isEmpty());
    const Run installed = run(QStringLiteral("dpkg"), {QStringLiteral("-i"), deb}, noninteractive());
    QVERIFY2(installed.exitCode == 0, installed.err.constData());
    // dpkg does not notice this and goes on listing the file, which is just the state wanted: a
    // recorded path with nothing at it.
    QVERIFY(QFile::remove(QStringLiteral("/usr/share/zzrb-gone/removed")));
    const Run rebuilt = runRebuildAsNobody(QLatin1String(kGone), QStringLiteral("1"), QStringLiteral("all"));
    QCOMPARE(rebuilt.exitCode, 1);
    const QStringList lines = QString::fromUtf8(rebuilt.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY2(lines.value(0).startsWith(QStringLiteral("1 of the files that dpkg lists for the package are gone")),
             rebuilt.out.constData());
    // Named exactly, so the file that was kept must not appear. The build is refused as a whole
    // and no package without the file is left behind.
    QCOMPARE(lines.mid(1), QStringList{"/usr/share/zzrb-gone/removed"});
    QCOMPARE(QDir(m_home + QStringLiteral("/Desktop/pkgBuild"))
                 .entryList({QStringLiteral("*zzrb-gone*")}, QDir::Files | QDir::Hidden),
             QStringList());
}

void TestOperationsSystem::fullDiskSaidAsSuch()
{
    if (installedStatus(QLatin1String(kShapes)) != QLatin1String("install ok installed"))
        QSKIP("the throwaway package is not installed");
    // nobody's temporary folder on a file system with next to no room, for this test only
    const QString tmp = m_home + QStringLiteral("/tmp");
    // The 16 KiB are four pages of 4 KiB, far too few for staging this package. The mount hides
    // the folder that nobody owns, so its own top folder needs mode 1777 for nobody to write
    // there.
    const Run mounted =
        run(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                      QStringLiteral("size=16k,mode=1777"), QStringLiteral("tmpfs"), tmp});
    QVERIFY2(mounted.exitCode == 0, mounted.err.constData());
    const Run rebuilt = runRebuildAsNobody(QLatin1String(kShapes), QStringLiteral("1.0-1"), QStringLiteral("all"));
    // Looked at before unmounting, since the content of a tmpfs is gone with the mount. The checks
    // wait until after the umount, because a failing one returns at once and would leave the full
    // file system in place for later tests.
    const QStringList left = QDir(tmp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    QCOMPARE(run(QStringLiteral("umount"), {tmp}).exitCode, 0);
    QCOMPARE(rebuilt.exitCode, 1);
    QVERIFY2(rebuilt.out.startsWith("The disk is full: there is no room left in " + QFile::encodeName(tmp) + '.'),
             rebuilt.out.constData());
    // and the failed build does not keep it full
    QCOMPARE(left, QStringList());
}

void TestOperationsSystem::killedBuildLeavesNothing()
{
    if (installedStatus(QLatin1String(kShapes)) != QLatin1String("install ok installed"))
        QSKIP("the throwaway package is not installed");
    // A dpkg-deb that writes part of the package and then takes its time, for the kill to
    // come in the middle of the build.
    const QString bin = m_work.filePath(QStringLiteral("slow-bin"));
    QVERIFY(QDir().mkpath(bin));
    // The third argument is taken as the package to write. exec turns the shell into sleep, which
    // gives the process the name searched for below. Its 300 seconds exceed the waits of 60 and 10
    // seconds, so it cannot end by itself and make the test pass.
    QVERIFY(writeAll(bin + QStringLiteral("/dpkg-deb"), "#!/bin/sh\nprintf 'part' > \"$3\"\nexec sleep 300\n", 0755));
    QVERIFY(::chmod(QFile::encodeName(m_work.path()).constData(), 0755) == 0);
    QProcess program;
    program.setProcessEnvironment(nobodysEnvironment(bin + QStringLiteral(":/usr/bin:/bin")));
    // setpriv replaces itself with the program, so the kill further down hits the rebuilding
    // process and not a wrapper around it.
    program.start(QStringLiteral("setpriv"), nobody() << QStringLiteral("--rebuild") << QLatin1String(kShapes)
                                                      << QStringLiteral("1.0-1") << QStringLiteral("all"));
    QVERIFY(program.waitForStarted());
    const QString folder = m_home + QStringLiteral("/Desktop/pkgBuild");
    const auto partials = [&] {
        return QDir(folder).entryList({QStringLiteral(".zelk-am-shapes*")}, QDir::Files | QDir::Hidden);
    };
    // Waits for both signs of a build in progress: the partial file exists and the slow dpkg-deb
    // has reached its sleep. Killing earlier could find nothing to leave behind.
    QTRY_VERIFY_WITH_TIMEOUT(!partials().isEmpty() && !nobodysProcesses("sleep").isEmpty(), 60000);
    QVERIFY(!QDir(m_home + QStringLiteral("/tmp")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
    // SIGKILL cannot be handled, so no destructor or clean-up of the program runs. Whatever stops
    // its children has to work without it, and its files stay until the next start.
    program.kill();
    QVERIFY(program.waitForFinished());
    // no fakeroot, daemon or dpkg-deb finishes the package of a dead program
    QTRY_COMPARE_WITH_TIMEOUT(nobodysProcesses("sleep") + nobodysProcesses("faked") + nobodysProcesses("fakeroot"),
                              QStringList(), 10000);

    // the next start removes what the killed run left
    QProcess next;
    next.setProcessEnvironment(nobodysEnvironment(QStringLiteral("/usr/bin:/bin")));
    next.start(QStringLiteral("setpriv"), nobody() << QStringLiteral("--start"));
    QVERIFY(next.waitForFinished(120000));
    QCOMPARE(next.exitCode(), 0);
    // Both places must be empty again: the package folder of hidden partial files and the
    // temporary folder of the staging.
    QCOMPARE(partials(), QStringList());
    QCOMPARE(QDir(m_home + QStringLiteral("/tmp")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

void TestOperationsSystem::unpackedPackageRefused()
{
    const QString deb =
        buildDeb(QLatin1String(kUnpacked),
                 {{"/usr", 'd', 0755, "root", "root", nullptr},
                  {"/usr/share", 'd', 0755, "root", "root", nullptr},
                  {"/usr/share/zzrb-unpacked", '-', 0644, "root", "root", "unpacked only\n"}},
                 {{"control", "Package: zzrb-unpacked\nVersion: 1\nArchitecture: all\nMaintainer: "
                              "Zelk Tester <tester@example.org>\nDescription: unpacked, never configured\n"}});
    QVERIFY(!deb.isEmpty());
    // Unpacks the files without running the configuration step. The files and their list are
    // present, but the status stays "install ok unpacked", which is what the job must refuse.
    const Run unpacked = run(QStringLiteral("dpkg"), {QStringLiteral("--unpack"), deb}, noninteractive());
    QVERIFY2(unpacked.exitCode == 0, unpacked.err.constData());
    QCOMPARE(installedStatus(QLatin1String(kUnpacked)), QStringLiteral("install ok unpacked"));
    const Run rebuilt = runRebuildAsNobody(QLatin1String(kUnpacked), QStringLiteral("1"), QStringLiteral("all"));
    QCOMPARE(rebuilt.exitCode, 1);
    QVERIFY2(rebuilt.out.startsWith("zzrb-unpacked is not fully installed (dpkg reports “install ok unpacked”)"),
             rebuilt.out.constData());
    QCOMPARE(QDir(m_home + QStringLiteral("/Desktop/pkgBuild"))
                 .entryList({QStringLiteral("*zzrb-unpacked*")}, QDir::Files | QDir::Hidden),
             QStringList());
}

int main(int argc, char **argv)
{
    if ((argc == 5 && qstrcmp(argv[1], "--rebuild") == 0)
        || (argc == 6 && qstrcmp(argv[1], "--rebuild-privileged") == 0)) {
        QCoreApplication app(argc, argv);
        return rebuild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                       QString::fromLocal8Bit(argv[4]), argc == 6 ? QString::fromLocal8Bit(argv[5]) : QString());
    }
    if (argc == 2 && qstrcmp(argv[1], "--start") == 0) {
        // the program's start on its worker: the first reload, and the start-up cleanup
        QCoreApplication app(argc, argv);
        // No event loop follows, so the clean-up that killedBuildLeavesNothing checks has to be
        // done by the time init() returns.
        AppManagerJob job(SystemPaths::system());
        job.init();
        return 0;
    }
    QCoreApplication app(argc, argv);
    TestOperationsSystem test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_operations_system.moc"
