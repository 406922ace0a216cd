// SPDX-License-Identifier: GPL-3.0-or-later
#include "io/regularfile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool RegularFile::open(QFile &file, const QString &path, QString &error)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    struct stat status;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        error = QStringLiteral("not a regular file");
        return false;
    }
    // Reads of a regular file never block; the flag only kept open() from waiting.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    file.setFileName(path);
    if (!file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        error = file.errorString();
        return false;
    }
    return true;
}

bool RegularFile::read(const QString &path, qint64 maxSize, QByteArray &data, QString &error)
{
    QFile file;
    if (!open(file, path, error))
        return false;
    // The size seen now is only a hint: the file may still grow while it is read.
    if (file.size() > maxSize) {
        error = QStringLiteral("larger than %1 bytes").arg(maxSize);
        return false;
    }
    QByteArray result;
    const qint64 block = Q_INT64_C(64) * 1024;
    // Room for the size seen and one block more, taken at once: grown block by block, a
    // file of megabytes would be copied over and over, and held twice meanwhile.
    result.reserve(int(qMin(file.size(), maxSize) + block + 1));
    for (;;) {
        const qint64 before = result.size();
        const qint64 want = qMin(block, maxSize + 1 - before);
        result.resize(int(before + want));
        const qint64 got = file.read(result.data() + before, want);
        result.resize(int(before + qMax<qint64>(got, 0)));
        if (got < 0) {
            error = file.errorString();
            return false;
        }
        if (result.size() > maxSize) {
            error = QStringLiteral("larger than %1 bytes").arg(maxSize);
            return false;
        }
        if (got == 0)
            break;
    }
    data = result;
    return true;
}

QString RegularFile::descriptorPath(const QFile &file)
{
    return QStringLiteral("/proc/self/fd/%1").arg(file.handle());
}

bool RegularFile::write(const QString &path, const QByteArray &data)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const bool written = file.write(data) == data.size();
    file.close();
    return written && file.error() == QFileDevice::NoError;
}
