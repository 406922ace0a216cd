// SPDX-License-Identifier: GPL-3.0-or-later
#include "io/partialfile.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const int kRandomLength = 6;
const char kRandomChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

PartialFile::~PartialFile()
{
    discard();
}

QString PartialFile::name() const
{
    return QFile::decodeName(m_name);
}

void PartialFile::discard()
{
    // m_fd doubles as the mark that a hidden file exists: commit() sets it to -1, so the
    // destructor leaves the renamed file alone.
    if (m_fd < 0)
        return;
    ::unlinkat(m_dirFd, m_name.constData(), 0);
    ::close(m_fd);
    m_fd = -1;
}

bool PartialFile::create(int dirFd, const QString &finalName, mode_t mode, QString &error)
{
    discard();
    m_dirFd = dirFd;
    m_finalName = QFile::encodeName(finalName);
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray name = '.' + m_finalName + '.';
        // sizeof counts the closing NUL, so 63 - 1 gives indexes 0 to 61.
        for (int i = 0; i < kRandomLength; ++i)
            name += kRandomChars[QRandomGenerator::system()->bounded(int(sizeof kRandomChars - 1))];
        m_fd = ::openat(dirFd, name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (m_fd >= 0) {
            m_name = name;
            // Held until the descriptor closes: with the writer gone, the lock is gone too.
            ::flock(m_fd, LOCK_EX);
            return true;
        }
        // Only a name already taken is worth another try; a full disk or a refused folder would
        // fail the same way again.
        if (errno != EEXIST)
            break;
    }
    error = errnoText(errno);
    return false;
}

bool PartialFile::commit(QString &error)
{
    // Data goes to the disk before the rename, so that the final name does not stand for unwritten
    // content after a crash. On failure the descriptor stays open, and discard() removes the
    // hidden file later.
    if (m_fd < 0 || ::fsync(m_fd) != 0
        || ::renameat(m_dirFd, m_name.constData(), m_dirFd, m_finalName.constData()) != 0) {
        error = errnoText(errno);
        return false;
    }
    ::fsync(m_dirFd);
    ::close(m_fd);
    m_fd = -1;
    return true;
}

bool PartialFile::isPartialName(const QByteArray &fileName)
{
    // ".", a name of at least one byte, ".", the random part
    const int dot = fileName.size() - kRandomLength - 1;
    // ".a.XXXXXX" has 9 bytes, so dot is 2, the least allowed; "..XXXXXX" gives 1 and is refused.
    if (!fileName.startsWith('.') || dot < 2 || fileName.at(dot) != '.')
        return false;
    for (int i = dot + 1; i < fileName.size(); ++i) {
        // strchr() also finds the string's closing NUL, hence the second test.
        if (!std::strchr(kRandomChars, fileName.at(i)) || fileName.at(i) == '\0')
            return false;
    }
    return true;
}
