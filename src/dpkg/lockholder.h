// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "io/systempaths.h"

#include <QByteArray>
#include <QMetaType>
#include <QString>

// Who holds the package system's lock (apt in a terminal, unattended-upgrades): found
// from the kernel's list of file locks, without threads and without the lock file being
// readable, so the window can name the program it waits for.
struct LockHolder
{
    qint64 pid = 0;  // 0: nobody; -1: held, by a lock that names no process
    QString program; // /proc/<pid>/comm, empty when it cannot be read
    QString command; // /proc/<pid>/cmdline, its arguments joined by blanks

    bool isHeld() const { return pid != 0; }
    // "apt (1234)", or a general name when the process is not known.
    QString name() const;

    // The holder of dpkg's front-end lock, or failing that of its own lock. The process
    // files are read next to paths.procLocks.
    static LockHolder find(const SystemPaths &paths);
    // The pid that procLocks (the text of /proc/locks) names as holding the file at path:
    // 0 when none does, -1 when the lock names no process (an open file description lock).
    static qint64 holderPid(const QString &path, const QByteArray &procLocks);
    // How /proc/locks names the file at path: "MAJ:MIN:INODE", the device numbers in
    // hexadecimal; empty when there is no such file.
    static QByteArray lockIdentity(const QString &path);
};

Q_DECLARE_METATYPE(LockHolder)
