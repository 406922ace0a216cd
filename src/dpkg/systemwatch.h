// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "io/systempaths.h"

#include <QObject>

class QFileSystemWatcher;
class QTimer;

// Tells when the package database changed: the dpkg status file (a removal, an install,
// dpkg in a terminal) or the APT lists (apt update). A run of writes gives one signal, once
// nothing changed for the settle time and dpkg no longer holds its lock. Apart from it, when
// the logs of the package history (APT's history.log, dpkg.log) were written: APT ends its
// entry after dpkg's last change to the status.
class SystemWatch : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(SystemWatch)

public:
    explicit SystemWatch(const SystemPaths &paths, QObject *parent = nullptr);
    ~SystemWatch() override;

    // A change this program made itself: report it like any other.
    void poke();
    bool isDpkgLocked() const;
    // A change waits to settle or for dpkg's lock: changed() is still to come.
    bool isSettling() const;

    // Whether procLocks (the text of /proc/locks) lists a lock on the file at path.
    static bool isLocked(const QString &path, const QByteArray &procLocks);

Q_SIGNALS:
    // The package database changed and has settled.
    void changed();
    // A settled change waits for dpkg to let go of its lock.
    void deferred();
    // The history's logs were written, and nothing for the settle time since.
    void logsChanged();

private:
    void onChange(const QString &path);
    void onSettled();
    void watchPaths();
    QStringList logPaths() const;

    SystemPaths m_paths;
    QFileSystemWatcher *m_watcher = nullptr;
    QTimer *m_settle = nullptr;
    QTimer *m_logsSettle = nullptr;
};
