// SPDX-License-Identifier: GPL-3.0-or-later
#include "testfiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Writes, reads and copies files for tests, through Qt for ordinary names and through system calls
// for names given as raw bytes. Failures are returned, not reported.
bool TestFiles::write(const QString &path, const QByteArray &data, bool executable)
{
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    QFile file(path);
    // A short write counts as a failure.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size())
        return false;
    file.close();
    return !executable || file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

QByteArray TestFiles::read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool TestFiles::copyTree(const QString &from, const QString &to)
{
    if (!QDir().mkpath(to) || ::chmod(QFile::encodeName(to).constData(), 0755) != 0)
        return false;
    // Links to folders are not followed into.
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        // Cuts off the leading from, which must have no trailing slash: /a/src/etc/x under /a/src
        // becomes to + "/etc/x".
        const QString target = to + source.mid(from.size());
        if (it.fileInfo().isDir()) {
            if (!QDir().mkpath(target) || ::chmod(QFile::encodeName(target).constData(), 0755) != 0)
                return false;
        } else if (!QFile::copy(source, target)) {
            return false;
        }
    }
    return true;
}

bool TestFiles::writeBytes(const QByteArray &path, const QByteArray &data, int mode)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode_t(mode));
    if (fd < 0)
        return false;
    const bool written = ::write(fd, data.constData(), size_t(data.size())) == data.size();
    // close() stands first so that it runs even after a failed write. The chmod is needed because
    // open() applies the umask and leaves the mode of an existing file alone.
    return ::close(fd) == 0 && written && ::chmod(path.constData(), mode_t(mode)) == 0;
}

QByteArray TestFiles::readBytes(const QByteArray &path)
{
    QFile file;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    // AutoCloseHandle makes the QFile close the descriptor. The marker text sets a missing file
    // apart from an empty one, which read() cannot do.
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return QByteArray("<missing>");
    return file.readAll();
}
