// SPDX-License-Identifier: GPL-3.0-or-later
#include "systempaths.h"

#include <QDir>

namespace {

// Both factories build their paths here, so a path changed once changes for the real system and
// for a tree under another root alike. An empty root leaves the paths absolute as written. A root
// must not end in a slash, since each suffix begins with one.
SystemPaths layout(const QString &root, const QString &home, const QString &temp)
{
    SystemPaths p;
    p.dpkgStatusFile = root + QStringLiteral("/var/lib/dpkg/status");
    p.dpkgInfoDir = root + QStringLiteral("/var/lib/dpkg/info");
    p.aptSourcesList = root + QStringLiteral("/etc/apt/sources.list");
    p.aptSourcesListDir = root + QStringLiteral("/etc/apt/sources.list.d");
    p.aptListsDir = root + QStringLiteral("/var/lib/apt/lists");
    p.docDir = root + QStringLiteral("/usr/share/doc");
    p.dpkgDiversions = root + QStringLiteral("/var/lib/dpkg/diversions");
    p.dpkgLockFile = root + QStringLiteral("/var/lib/dpkg/lock-frontend");
    // Takes no root: /proc/locks is the running kernel's own table, whichever tree the other paths
    // point to.
    p.procLocks = QStringLiteral("/proc/locks");
    // This prefix and the pattern below carry no root either; the root is handed over separately
    // in fileRoot.
    p.desktopEntryPrefix = QStringLiteral("/usr/share/applications/");
    p.appsEntryPattern = QStringLiteral("/opt/apps/%1/entries/applications/");
    p.fileRoot = root;
    p.downloadDir = QStringLiteral("%1/Desktop/dowonloadedPkg").arg(home);
    p.pkgBuildDir = QStringLiteral("%1/Desktop/pkgBuild").arg(home);
    p.tempDir = temp;
    p.privilegedProgram = QStringLiteral("pkexec");
    p.storeProgram = QStringLiteral("qdbus");
    p.waitStepMs = 30000;
    p.settleMs = 1500;
    return p;
}

} // namespace

SystemPaths SystemPaths::system()
{
    return layout(QString(), QDir::homePath(), QDir::tempPath());
}

SystemPaths SystemPaths::underRoot(const QString &root)
{
    // Drops a trailing slash before the suffixes are added: "/srv/t/" becomes "/srv/t", and the
    // status file "/srv/t/var/lib/dpkg/status".
    const QString clean = QDir::cleanPath(root);
    return layout(clean, clean + QStringLiteral("/home"), clean + QStringLiteral("/tmp"));
}
