// SPDX-License-Identifier: GPL-3.0-or-later
#include "dpkg/lockholder.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

// Finds the process that holds a dpkg lock by matching the lock file's device and inode against
// the kernel's lock table, then reads that process's name and command line from the same proc
// folder. The pid steers it all: find() looks up the process files only for a positive one, and
// name() words its answer by it.
QByteArray readSmallFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.read(4096);
}

} // namespace

QByteArray LockHolder::lockIdentity(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QByteArray();
    // holderPid() compares this byte for byte, so the padding matters: device 8:1 with inode 5678
    // gives "08:01:5678".
    return QByteArray::number(major(st.st_dev), 16).rightJustified(2, '0') + ':'
           + QByteArray::number(minor(st.st_dev), 16).rightJustified(2, '0') + ':'
           + QByteArray::number(quint64(st.st_ino));
}

QString LockHolder::name() const
{
    if (pid > 0 && !program.isEmpty())
        return QStringLiteral("%1 (%2)").arg(program).arg(pid);
    if (pid > 0)
        return QCoreApplication::translate("LockHolder", "Process %1").arg(pid);
    return QCoreApplication::translate("LockHolder", "Another program");
}

qint64 LockHolder::holderPid(const QString &path, const QByteArray &procLocks)
{
    const QByteArray identity = lockIdentity(path);
    if (identity.isEmpty())
        return 0;
    // "1: POSIX  ADVISORY  WRITE 1234 08:01:5678 0 EOF"; a waiter's line has "->" after the
    // number and holds nothing.
    for (const QByteArray &line : procLocks.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // In a waiter's line the "->" also moves the later fields along by one, so it is skipped
        // before the pid is read.
        if (fields.size() < 6 || fields.at(1) == "->" || fields.at(5) != identity)
            continue;
        bool ok = false;
        const qint64 pid = fields.at(4).toLongLong(&ok);
        return ok && pid > 0 ? pid : -1;
    }
    return 0;
}

LockHolder LockHolder::find(const SystemPaths &paths)
{
    LockHolder holder;
    QFile procLocks(paths.procLocks);
    const QByteArray locks = procLocks.open(QIODevice::ReadOnly) ? procLocks.readAll() : QByteArray();
    const QString ownLock = QFileInfo(paths.dpkgLockFile).path() + QStringLiteral("/lock");
    holder.pid = holderPid(paths.dpkgLockFile, locks);
    // Only 0 leads on to the second lock; -1 already means held.
    if (holder.pid == 0)
        holder.pid = holderPid(ownLock, locks);
    if (holder.pid <= 0)
        return holder;
    const QString procDir = QFileInfo(paths.procLocks).path() + QLatin1Char('/') + QString::number(holder.pid);
    holder.program = QString::fromLocal8Bit(readSmallFile(procDir + QStringLiteral("/comm"))).trimmed();
    QByteArray cmdline = readSmallFile(procDir + QStringLiteral("/cmdline"));
    // The arguments are NUL-separated: "apt\0install\0vim\0" becomes "apt install vim". A command
    // line beyond the 4096 bytes read is cut short.
    while (cmdline.endsWith('\0'))
        cmdline.chop(1);
    holder.command = QString::fromLocal8Bit(cmdline.replace('\0', ' ')).trimmed();
    return holder;
}
