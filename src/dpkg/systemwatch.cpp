// SPDX-License-Identifier: GPL-3.0-or-later
#include "dpkg/systemwatch.h"

#include "dpkg/lockholder.h"

#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

SystemWatch::SystemWatch(const SystemPaths &paths, QObject *parent)
    : QObject(parent)
    , m_paths(paths)
    , m_watcher(new QFileSystemWatcher(this))
    , m_settle(new QTimer(this))
    , m_logsSettle(new QTimer(this))
{
    for (QTimer *timer : {m_settle, m_logsSettle}) {
        timer->setSingleShot(true);
        timer->setInterval(m_paths.settleMs);
    }
    connect(m_settle, &QTimer::timeout, this, &SystemWatch::onSettled);
    connect(m_logsSettle, &QTimer::timeout, this, [this] {
        watchPaths();
        Q_EMIT logsChanged();
    });
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &SystemWatch::onChange);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &SystemWatch::onChange);
    watchPaths();
}

SystemWatch::~SystemWatch() = default;

void SystemWatch::watchPaths()
{
    // dpkg writes a new status file and renames it over the old one, which ends the watch
    // of the file: its folder is watched too, and the file again after each change.
    const QStringList wanted =
        QStringList{m_paths.dpkgStatusFile, QFileInfo(m_paths.dpkgStatusFile).path(), m_paths.aptListsDir} + logPaths();
    QStringList missing;
    const QStringList watched = m_watcher->files() + m_watcher->directories();
    for (const QString &path : wanted) {
        if (!watched.contains(path) && QFileInfo::exists(path))
            missing << path;
    }
    if (!missing.isEmpty())
        m_watcher->addPaths(missing);
}

// The logs and APT's folder of them, where a rotation or the first run makes history.log anew.
QStringList SystemWatch::logPaths() const
{
    const QString aptLogs = m_paths.logDir + QStringLiteral("/apt");
    return {aptLogs, aptLogs + QStringLiteral("/history.log"), m_paths.logDir + QStringLiteral("/dpkg.log")};
}

void SystemWatch::poke()
{
    onChange(QString());
}

void SystemWatch::onChange(const QString &path)
{
    watchPaths();
    if (logPaths().contains(path))
        m_logsSettle->start();
    else
        m_settle->start();
}

void SystemWatch::onSettled()
{
    if (isDpkgLocked()) {
        m_settle->start();
        Q_EMIT deferred();
        return;
    }
    watchPaths();
    Q_EMIT changed();
}

bool SystemWatch::isSettling() const
{
    return m_settle->isActive();
}

bool SystemWatch::isDpkgLocked() const
{
    QFile locks(m_paths.procLocks);
    return locks.open(QIODevice::ReadOnly) && isLocked(m_paths.dpkgLockFile, locks.readAll());
}

bool SystemWatch::isLocked(const QString &path, const QByteArray &procLocks)
{
    // Any mention counts, a waiter's too: a change is on its way.
    const QByteArray identity = LockHolder::lockIdentity(path);
    if (identity.isEmpty())
        return false;
    for (const QByteArray &line : procLocks.split('\n')) {
        for (const QByteArray &field : line.simplified().split(' ')) {
            if (field == identity)
                return true;
        }
    }
    return false;
}
