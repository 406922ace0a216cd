// SPDX-License-Identifier: GPL-3.0-or-later
#include "builder/rebuildcommand.h"

#include "apt/controlrecordparser.h"
#include "builder/leftovercleanup.h"
#include "builder/packagebuilder.h"
#include "dpkg/dpkginfofiles.h"
#include "dpkg/installedfilelist.h"
#include "io/openfolder.h"
#include "io/partialfile.h"
#include "io/regularfile.h"
#include "records/packagename.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Recipient
{
    uid_t uid = 0;
    gid_t gid = 0;
};

// pkexec names the user who asked; run otherwise (sudo, a shell of root), the caller.
Recipient recipient()
{
    Recipient who{::getuid(), ::getgid()};
    bool valid = false;
    const uint uid = qEnvironmentVariable("PKEXEC_UID").toUInt(&valid);
    if (valid) {
        who.uid = uid_t(uid);
        const passwd *pw = ::getpwuid(who.uid);
        who.gid = pw ? pw->pw_gid : gid_t(uid);
    }
    return who;
}

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

bool copyAll(int from, int to)
{
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const ssize_t count = ::read(from, buffer.data(), size_t(buffer.size()));
        if (count == 0)
            return true;
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        for (ssize_t written = 0; written < count;) {
            const ssize_t n = ::write(to, buffer.constData() + written, size_t(count - written));
            if (n < 0 && errno != EINTR)
                return false;
            written += qMax<ssize_t>(n, 0);
        }
    }
}

// Copies the package file into the open folder under a hidden name, gives it to the user,
// and renames it once complete. Nothing follows a link the user may have put in its place.
// The package holds what only the administrator may read: 0600, whatever the umask says,
// and the folder must be closed to others. written: the file's path, or why it is not there.
bool handOver(const QString &source, int dirFd, const QString &folder, const Recipient &who, QString &written)
{
    const QString name = QFileInfo(source).fileName();
    PartialFile partial;
    QString error;
    const int in = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    bool done = in >= 0 && partial.create(dirFd, name, 0600, error);
    if (done
        && !(::fchown(partial.fd(), who.uid, who.gid) == 0 && ::fchmod(partial.fd(), 0600) == 0
             && copyAll(in, partial.fd())))
        done = false;
    if (!done && error.isEmpty())
        error = errnoText(errno);
    if (in >= 0)
        ::close(in);
    if (done && partial.commit(error)) {
        written = folder + QLatin1Char('/') + name;
        return true;
    }
    written = RebuildCommand::tr("The package file cannot be written in %1: %2").arg(folder, error);
    return false;
}

int statusOf(BuildReport::Outcome outcome)
{
    switch (outcome) {
    case BuildReport::Built:
        return RebuildCommand::Built;
    case BuildReport::Refused:
        return RebuildCommand::Refused;
    case BuildReport::Unreadable:
        return RebuildCommand::Unreadable;
    case BuildReport::Failed:
        break;
    }
    return RebuildCommand::Failed;
}

} // namespace

BuildReport::Outcome RebuildCommand::outcomeOf(int status)
{
    switch (status) {
    case Built:
        return BuildReport::Built;
    case Refused:
        return BuildReport::Refused;
    case Unreadable:
        return BuildReport::Unreadable;
    default:
        return BuildReport::Failed;
    }
}

AM::AppInfo RebuildCommand::installedPackage(const SystemPaths &paths, const QString &pkgName, const QString &arch)
{
    AM::AppInfo info;
    info.pkgName = pkgName;
    info.installedPkgInfo.pkgName = pkgName;
    info.installedPkgInfo.arch = arch;
    // Only regular files are read, as by the window's reload: nothing else in their place may
    // hold a command that runs with administrator rights.
    QFile status;
    QString error;
    if (RegularFile::open(status, paths.dpkgStatusFile, error)) {
        bool found = false;
        ControlRecordParser::parse(status, QString(), [&](AM::PkgInfo &record) {
            if (found || record.pkgName != pkgName || (!arch.isEmpty() && record.arch != arch))
                return;
            found = true;
            info.isInstalled = true;
            info.installedPkgInfo.version = record.version;
            info.installedPkgInfo.arch = record.arch;
        });
    }
    if (!info.isInstalled)
        return info;
    QByteArray list;
    if (RegularFile::read(DpkgInfoFiles::path(paths, pkgName, info.installedPkgInfo.arch, QStringLiteral("list")),
                          DpkgInfoFiles::maxListSize, list, error))
        info.installedPkgInfo.installedFileList = InstalledFileList::parse(list);
    return info;
}

int RebuildCommand::run(const QStringList &arguments, const SystemPaths &paths, QTextStream &out, QTextStream &err)
{
    if (arguments.size() != 2 || !PackageName::isValid(arguments.at(0), PackageName::Arch::Allowed)
        || !QFileInfo(arguments.at(1)).isAbsolute()) {
        err << tr("usage: zelk-app-manager-rebuild <package>[:<architecture>] <absolute folder>") << '\n';
        return Usage;
    }
    const QString pkgName = arguments.at(0).section(QLatin1Char(':'), 0, 0);
    const QString arch = arguments.at(0).section(QLatin1Char(':'), 1);
    const QString folder = QFileInfo(arguments.at(1)).absoluteFilePath();

    // The user's folder is checked before anything is built, and written through this
    // descriptor only.
    const Recipient who = recipient();
    const int dirFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st;
    if (dirFd < 0 || ::fstat(dirFd, &st) != 0 || st.st_uid != who.uid || (st.st_mode & 077) != 0) {
        const int error = errno;
        err << (dirFd < 0 ? tr("The folder %1 cannot be opened: %2").arg(folder, errnoText(error))
                : st.st_uid != who.uid
                    ? tr("The folder %1 does not belong to the user who asked for the package.").arg(folder)
                    : tr("The folder %1 is open to other users; a package with files that only "
                         "the administrator may read is written only into a private folder.")
                          .arg(folder))
            << '\n';
        if (dirFd >= 0)
            ::close(dirFd);
        return Refused;
    }

    // What a killed run of the administrator's left; then built into a private folder of
    // the administrator's, locked as a staging folder, and handed over.
    LeftoverCleanup::removeStagingFolders(paths.tempDir, PackageBuilder::stagingPrefix());
    QTemporaryDir outputDir(paths.tempDir + QLatin1Char('/') + PackageBuilder::stagingPrefix()
                            + QStringLiteral("XXXXXX"));
    if (!outputDir.isValid()) {
        err << tr("No folder can be made in %1: %2").arg(paths.tempDir, outputDir.errorString()) << '\n';
        ::close(dirFd);
        return Failed;
    }
    OpenFolder outputLock(outputDir.path());
    outputLock.lock();
    SystemPaths buildPaths = paths;
    buildPaths.pkgBuildDir = outputDir.path();
    PackageBuilder builder(buildPaths);
    const bool built = builder.build(installedPackage(paths, pkgName, arch));
    const BuildReport &report = builder.report();
    if (!built) {
        err << report.reason << '\n';
        for (const QStringList *paths : {&report.unreadableFiles, &report.missingFiles}) {
            for (const QString &path : *paths)
                err << path << '\n';
        }
        ::close(dirFd);
        return statusOf(report.outcome);
    }
    QString written;
    const bool handed = handOver(report.outputFile, dirFd, folder, who, written);
    ::close(dirFd);
    if (!handed) {
        err << written << '\n';
        return Failed;
    }
    out << written << '\n';
    return Built;
}
