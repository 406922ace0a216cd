// SPDX-License-Identifier: GPL-3.0-or-later
#include "builder/leftovercleanup.h"

#include "builder/packagebuilder.h"
#include "io/openfolder.h"
#include "io/partialfile.h"
#include "io/systempaths.h"
#include "text/logsignature.h"

#include <QDebug>
#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Opens the entry without following a link, when it is this user's and of the wanted type,
// and takes its lock at once: whoever holds it is alive and still writing.
bool isAbandoned(const QString &path, bool directory)
{
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; the type check below then
    // turns it down.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | (directory ? O_DIRECTORY : 0));
    if (fd < 0)
        return false;
    struct stat st;
    // Owner and type are checked before the lock is tried, and LOCK_NB makes a lock that is held
    // fail at once instead of waiting for its holder.
    const bool abandoned = ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid()
                           && (directory ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode))
                           && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return abandoned;
}

// QSaveFile's name when it cannot write an unnamed file: "<name>.deb.XXXXXX".
bool isSaveFileName(const QByteArray &name)
{
    // In "a.deb.Xy12Zw", 12 characters long, the last dot is at 5 = 12 - 7 and "a.deb" stands
    // before it. A name without a dot fails on the ".deb" test.
    const int dot = name.lastIndexOf('.');
    return dot == name.size() - 7 && name.left(dot).endsWith(".deb");
}

} // namespace

QStringList LeftoverCleanup::run(const SystemPaths &paths)
{
    QStringList removed;
    // An empty folder setting is skipped: QDir takes an empty path for the current directory,
    // whose entries are not ours to judge.
    if (!paths.tempDir.isEmpty())
        removed += removeStagingFolders(paths.tempDir, PackageBuilder::stagingPrefix());
    for (const QString &folder : {paths.pkgBuildDir, paths.downloadDir}) {
        if (!folder.isEmpty())
            removed += removePartialFiles(folder);
    }
    for (const QString &path : qAsConst(removed))
        qInfo().noquote() << AM_SIGNATURE << "removed what an ended run left:" << path;
    return removed;
}

QStringList LeftoverCleanup::removeStagingFolders(const QString &folder, const QString &prefix)
{
    QStringList removed;
    // The six question marks match the six characters that QTemporaryDir puts in place of XXXXXX;
    // a shorter or longer ending is left alone.
    const QStringList names =
        QDir(folder).entryList({prefix + QStringLiteral("??????")}, QDir::Dirs | QDir::Hidden | QDir::NoSymLinks);
    for (const QString &name : names) {
        const QString path = folder + QLatin1Char('/') + name;
        if (isAbandoned(path, true) && OpenFolder::removeTree(path))
            removed << path;
    }
    return removed;
}

QStringList LeftoverCleanup::removePartialFiles(const QString &folder)
{
    QStringList removed;
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QString &name : names) {
        const QByteArray bytes = QFile::encodeName(name);
        // A partial file counts only with ".deb." inside its name, so partial files of other kinds
        // in the same folder stay.
        const bool partial = (PartialFile::isPartialName(bytes) && bytes.contains(".deb.")) || isSaveFileName(bytes);
        const QString path = folder + QLatin1Char('/') + name;
        if (partial && isAbandoned(path, false) && QFile::remove(path))
            removed << path;
    }
    return removed;
}
