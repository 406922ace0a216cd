// SPDX-License-Identifier: GPL-3.0-or-later
#include "localaptrepo.h"

#include "testfiles.h"
#include "toolrun.h"

#include "io/systempaths.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace {

// Builds Debian packages, indexes them and has the system's apt-get read them from a local nginx.
// The order of calls is add() for each package, publish(), enable(), then programPaths() or
// listFiles(); packages added later need publish() and refresh(). The files live under the nginx
// document root in a temporary folder, while the sources file and APT's lists lie outside it and
// are taken away by disable(). Steps that fail return false and leave their reason in m_error.
const char kListsDir[] = "/var/lib/apt/lists";

} // namespace

// m_dir is declared before m_nginx, so the temporary folder exists when its path is handed over.
// m_arch stays empty if dpkg cannot be run.
LocalAptRepo::LocalAptRepo(const QString &suite)
    : m_nginx(m_dir.path())
    , m_suite(suite)
{
    QDir().mkpath(root());
    const ToolRun arch = ToolRun::run(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")});
    if (arch.ok())
        m_arch = QString::fromLatin1(arch.output().trimmed());
}

// Runs before the members are destroyed, while m_nginx can still tell the port that disable()
// needs to find the lists.
LocalAptRepo::~LocalAptRepo()
{
    disable();
}

QString LocalAptRepo::debFile(const Package &package) const
{
    return QStringLiteral("%1/pool/%2_%3_all.deb").arg(root(), package.name, package.version);
}

// Lays out a tree under build/ (control record, files, maintainer scripts, list of configuration
// files) and packs it with dpkg-deb. It stops at the first write that fails, before anything is
// packed.
bool LocalAptRepo::add(const Package &package, const Contents &contents)
{
    const QString tree = QStringLiteral("%1/build/%2_%3").arg(root(), package.name, package.version);
    QByteArray control = "Package: " + package.name.toUtf8() + "\nVersion: " + package.version.toUtf8()
                         + "\nArchitecture: all\nMaintainer: Zelk Tests <tests@example.org>\n"
                           "Priority: optional\nSection: misc\n";
    if (!package.depends.isEmpty())
        control += "Depends: " + package.depends.toUtf8() + '\n';
    if (!package.conflicts.isEmpty())
        control += "Conflicts: " + package.conflicts.toUtf8() + '\n';
    control += "Description: throwaway package of the install tests\n";
    // Names the version, so the installed file, and the configuration file that reuses this line,
    // differ from one version to the next.
    const QByteArray doc = package.name.toUtf8() + ' ' + package.version.toUtf8() + '\n';
    if (!TestFiles::write(tree + QStringLiteral("/DEBIAN/control"), control)
        || !TestFiles::write(QStringLiteral("%1/usr/share/doc/%2/version").arg(tree, package.name), doc)) {
        m_error = QStringLiteral("cannot write the tree of %1").arg(package.name);
        return false;
    }
    // Gathers the paths dpkg is to treat as configuration files: package.conffile wherever it
    // lies, and from contents.files those under /etc/.
    QByteArray conffiles;
    if (!package.conffile.isEmpty()) {
        conffiles += package.conffile.toUtf8() + '\n';
        if (!TestFiles::write(tree + package.conffile, "# " + doc)) {
            m_error = QStringLiteral("cannot write the configuration file of %1").arg(package.name);
            return false;
        }
    }
    for (auto file = contents.files.cbegin(); file != contents.files.cend(); ++file) {
        if (file.key().startsWith(QLatin1String("/etc/")))
            conffiles += file.key().toUtf8() + '\n';
        if (!TestFiles::write(tree + file.key(), file.value())) {
            m_error = QStringLiteral("cannot write %1 of %2").arg(file.key(), package.name);
            return false;
        }
    }
    for (auto script = contents.scripts.cbegin(); script != contents.scripts.cend(); ++script) {
        const QString path = tree + QStringLiteral("/DEBIAN/") + script.key();
        // dpkg-deb wants maintainer scripts that everyone may run
        if (!TestFiles::write(path, script.value())
            || !QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeGroup
                                                | QFileDevice::ExeOther)) {
            m_error = QStringLiteral("cannot write the %1 of %2").arg(script.key(), package.name);
            return false;
        }
    }
    // Written after the loops above, when the list is complete, and left out when it is empty.
    if (!conffiles.isEmpty() && !TestFiles::write(tree + QStringLiteral("/DEBIAN/conffiles"), conffiles)) {
        m_error = QStringLiteral("cannot write the conffiles of %1").arg(package.name);
        return false;
    }
    // dpkg-deb does not make the folder of its output file. --root-owner-group records root as the
    // owner whoever runs the build.
    QDir().mkpath(root() + QStringLiteral("/pool"));
    return succeeded(ToolRun::run(QStringLiteral("dpkg-deb"), {QStringLiteral("--root-owner-group"),
                                                               QStringLiteral("-b"), tree, debFile(package)}));
}

// Indexes the whole pool, then writes a Release file that vouches for the index. With -m several
// versions of one package are all listed, as an upgrade test needs; /dev/null stands for an empty
// override file.
bool LocalAptRepo::publish()
{
    // dpkg-scanpackages names the files relative to the folder it runs in.
    const ToolRun scan =
        ToolRun::run(QStringLiteral("dpkg-scanpackages"),
                     {QStringLiteral("-m"), QStringLiteral("pool"), QStringLiteral("/dev/null")}, root());
    if (!succeeded(scan))
        return false;
    const QByteArray packages = scan.output();
    // Relative to dists/<suite>, because the Release file has to name the index in that form.
    const QString index = QStringLiteral("main/binary-%1/Packages").arg(m_arch);
    const QString dists = QStringLiteral("%1/dists/%2").arg(root(), m_suite);
    // The C locale gives English day and month names, which the Release format requires whatever
    // the locale of the test run.
    const QByteArray date =
        QLocale::c().toString(QDateTime::currentDateTimeUtc(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss")).toLatin1()
        + " UTC";
    // The hash and size are taken from the very bytes written as Packages below; APT refuses an
    // index that does not match them. The space after "SHA256:\n" marks the entry as a
    // continuation line.
    const QByteArray release = "Origin: Zelk Tests\nLabel: Zelk Tests\nSuite: " + m_suite.toUtf8()
                               + "\nCodename: " + m_suite.toUtf8() + "\nDate: " + date
                               + "\nArchitectures: " + m_arch.toLatin1() + "\nComponents: main\nSHA256:\n "
                               + QCryptographicHash::hash(packages, QCryptographicHash::Sha256).toHex() + ' '
                               + QByteArray::number(packages.size()) + ' ' + index.toUtf8() + '\n';
    if (!TestFiles::write(dists + QLatin1Char('/') + index, packages)
        || !TestFiles::write(dists + QStringLiteral("/Release"), release)) {
        m_error = QStringLiteral("cannot write the indexes");
        return false;
    }
    return true;
}

bool LocalAptRepo::enable(const QString &sourcesListFile)
{
    // Comes first, since the source line needs the server's port. If it fails, m_sourcesListFile
    // is not set and disable() has nothing to undo.
    if (!m_nginx.start(QString())) {
        m_error = QStringLiteral("nginx: ") + m_nginx.errorText();
        return false;
    }
    // Remembered before the write, so that disable() also removes a file that was written only in
    // part.
    m_sourcesListFile = sourcesListFile;
    const QByteArray line = "deb [trusted=yes] " + m_nginx.url(QString()).toUtf8() + ' ' + m_suite.toUtf8() + " main\n";
    if (!TestFiles::write(sourcesListFile, line)) {
        m_error = QStringLiteral("cannot write ") + sourcesListFile;
        return false;
    }
    return refresh();
}

// Needs the path that enable() stored. The two Dir::Etc options narrow the update to that one
// file, List-Cleanup=0 keeps APT from deleting the lists of the sources it then does not see, and
// GzipIndexes=false keeps the name ending in _Packages, which listFiles() looks for.
bool LocalAptRepo::refresh()
{
    // This repository's list only, uncompressed, and every other list left as it is.
    return succeeded(
        ToolRun::run(QStringLiteral("apt-get"), {QStringLiteral("update"), QStringLiteral("-o"),
                                                 QStringLiteral("Dir::Etc::sourcelist=") + m_sourcesListFile,
                                                 QStringLiteral("-o"), QStringLiteral("Dir::Etc::sourceparts=-"),
                                                 QStringLiteral("-o"), QStringLiteral("APT::Get::List-Cleanup=0"),
                                                 QStringLiteral("-o"), QStringLiteral("Acquire::GzipIndexes=false")}));
}

// Matches by port: with 8080 and the default suite on amd64 the name ends in
// :8080_dists_zz-install_main_binary-amd64_Packages.
QStringList LocalAptRepo::listFiles() const
{
    const QDir lists(QString::fromLatin1(kListsDir));
    QStringList files;
    for (const QString &name :
         lists.entryList({QStringLiteral("127.0.0.1:%1_*_Packages").arg(m_nginx.port())}, QDir::Files))
        files << lists.filePath(name);
    return files;
}

void LocalAptRepo::disable()
{
    // An empty path means never enabled or already disabled, so a second call, such as the
    // destructor's, does nothing.
    if (m_sourcesListFile.isEmpty())
        return;
    QFile::remove(m_sourcesListFile);
    m_sourcesListFile.clear();
    // APT names its lists after the URI without its scheme, "/" written as "_".
    const QString prefix = QStringLiteral("127.0.0.1:%1").arg(m_nginx.port());
    const QDir lists(QString::fromLatin1(kListsDir));
    // Wider than the pattern of listFiles(), to take the Release files as well. The underscore
    // ends the port number: without it port 3456 would also match 34560.
    for (const QString &name : lists.entryList({prefix + QStringLiteral("_*")}, QDir::Files))
        QFile::remove(lists.filePath(name));
}

// A success leaves m_error as it was, so the text means something only after a call that returned
// false.
bool LocalAptRepo::succeeded(const ToolRun &run)
{
    if (!run.ok())
        m_error = run.failureText();
    return run.ok();
}

// Starts from the system's paths and replaces five of them with places in dir. The lists are
// copies, which a later refresh() does not update.
bool LocalAptRepo::programPaths(const QString &dir, SystemPaths &paths)
{
    paths = SystemPaths::system();
    paths.aptListsDir = dir + QStringLiteral("/lists");
    paths.downloadDir = dir + QStringLiteral("/downloads");
    paths.pkgBuildDir = dir + QStringLiteral("/builds");
    paths.privilegedProgram = dir + QStringLiteral("/as-root");
    const QStringList lists = listFiles();
    if (lists.isEmpty() || !QDir().mkpath(paths.aptListsDir)) {
        m_error = QStringLiteral("no lists of the repository to copy into %1").arg(paths.aptListsDir);
        return false;
    }
    for (const QString &list : lists) {
        // QFile::copy does not overwrite, so a dir that already holds these lists makes the call
        // fail.
        if (!QFile::copy(list, paths.aptListsDir + QLatin1Char('/') + QFileInfo(list).fileName())) {
            m_error = QStringLiteral("%1 could not be copied into %2").arg(list, paths.aptListsDir);
            return false;
        }
    }
    // The script appends its arguments as one line to as-root.calls, then exec hands over to the
    // command, whose exit status the caller gets. The file is closed on return, before anyone runs
    // it; Linux does not execute a file still open for writing.
    QFile standIn(paths.privilegedProgram);
    if (!standIn.open(QIODevice::WriteOnly)
        || standIn.write("#!/bin/sh\necho \"$*\" >> \"$0.calls\"\nexec \"$@\"\n") < 0
        || !standIn.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        m_error = QStringLiteral("%1: %2").arg(paths.privilegedProgram, standIn.errorString());
        return false;
    }
    return true;
}
