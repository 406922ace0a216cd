// SPDX-License-Identifier: GPL-3.0-or-later
#include "io/openfolder.h"

#include <QFile>

#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Empties the folder open as fd, which this call closes.
bool emptyFolder(int fd)
{
    // From here the stream owns fd: closedir() closes it, so only the failure path closes it by
    // hand.
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    bool emptied = true;
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        // Taken as folders, these two would lead back into this folder or up out of the tree.
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        if (::unlinkat(fd, name, 0) == 0)
            continue;
        // Linux answers EISDIR for a folder, POSIX names EPERM. After another error the loop still
        // removes the remaining entries, and the result is false.
        if (errno != EISDIR && errno != EPERM) {
            emptied = false;
            continue;
        }
        // A folder: made open to its owner first, as a staged sealed folder is not.
        ::fchmodat(fd, name, 0700, 0);
        const int child = ::openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // The order matters: a folder can be removed only once it is empty, and emptyFolder() has
        // closed child by then.
        if (child < 0 || !emptyFolder(child) || ::unlinkat(fd, name, AT_REMOVEDIR) != 0)
            emptied = false;
    }
    ::closedir(dir);
    return emptied;
}

} // namespace

bool OpenFolder::removeTree(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // A folder that does not exist counts as removed.
    if (fd < 0)
        return errno == ENOENT;
    return emptyFolder(fd) && ::rmdir(name.constData()) == 0;
}

OpenFolder::OpenFolder(const QString &path)
    : m_fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC))
{
}

OpenFolder::~OpenFolder()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool OpenFolder::lock()
{
    // Waits until another holder lets the lock go.
    return m_fd >= 0 && ::flock(m_fd, LOCK_EX) == 0;
}
