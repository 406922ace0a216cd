// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// Every fixed place of the system that the job reads or writes, and the other side
// effects that tests stand in for (the privileged command, the store client, the waits).
// The program always uses system(); tests build one over a fixture tree with underRoot().
struct SystemPaths
{
    QString dpkgStatusFile;    // /var/lib/dpkg/status
    QString dpkgInfoDir;       // /var/lib/dpkg/info
    QString aptSourcesList;    // /etc/apt/sources.list
    QString aptSourcesListDir; // /etc/apt/sources.list.d
    QString aptListsDir;       // /var/lib/apt/lists
    QString aptExtendedStates; // /var/lib/apt/extended_states: which packages APT installed automatically
    // The configuration whose proxy settings the program's own transfers follow: empty for
    // APT's own (apt.conf, apt.conf.d, APT_CONFIG, as libapt-pkg finds it); a fixture file.
    QString aptConfigFile;
    QString docDir;         // /usr/share/doc
    QString dpkgDiversions; // /var/lib/dpkg/diversions
    QString dpkgLockFile;   // /var/lib/dpkg/lock-frontend: held by apt and dpkg while they change the system
    QString procLocks;      // /proc/locks: the kernel's list of file locks, which anyone may read
    QString logDir;         // /var/log: APT's history (apt/history.log*) and dpkg's log (dpkg.log*)
    // Desktop entries are looked for below these prefixes of the installed-file list;
    // the files themselves are opened under fileRoot.
    QString desktopEntryPrefix; // /usr/share/applications/
    QString appsEntryPattern;   // /opt/apps/%1/entries/applications/
    QString fileRoot;           // "" on the real system: installed paths are used as they stand

    // Below the desktop folder that the user's XDG settings name (~/Desktop, ~/桌面...);
    // both empty when there is no usable home folder: nothing may be written elsewhere.
    QString downloadDir; // <desktop>/dowonloadedPkg
    QString pkgBuildDir; // <desktop>/pkgBuild
    QString tempDir;     // where the private build staging folder is created

    QString privilegedProgram; // pkexec
    // The builder's command-line entry, run through the privileged program for a package
    // that the user may not read in full; an absolute path, as pkexec wants.
    QString rebuildProgram; // /usr/libexec/zelk-app-manager/zelk-app-manager-rebuild
    QString storeProgram;   // qdbus
    int waitStepMs = 30000; // the system's wait step for child processes and network waits
    // The most bytes a download may bring when neither its record nor the server gives its
    // size: far above any Debian package, so that only an endless body meets it.
    static constexpr qint64 unsizedDownloadLimit = qint64(4) << 30;
    qint64 unsizedDownloadBytes = unsizedDownloadLimit;
    int settleMs = 1500; // quiet time after a change to the package database before the view reloads

    // The real system, with the home directory as it is now.
    static SystemPaths system();
    // The user's desktop folder as the XDG settings name it; empty when HOME is unset or
    // names no folder.
    static QString desktopDir();
    // The same layout under a fixture tree; download, build and temp folders under root too.
    static SystemPaths underRoot(const QString &root);

    // An installed path as it is found on this file system.
    QString hostPath(const QString &installedPath) const { return fileRoot + installedPath; }
};
