// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

struct AptTask;
struct SystemPaths;

// One child process: a program and its argument list, never a command string that
// something splits. The factories are pure so that each argument list can be checked.
struct ProcessCommand
{
    QString program; // a name looked up in PATH, or an absolute path
    QStringList arguments;
    QString workingDirectory;     // empty: the caller's
    QStringList environment = {}; // "NAME=value" entries set over the caller's environment

    // Program and arguments joined by blanks, for log lines only.
    QString commandLine() const;

    // apt-get with the task's arguments through the privileged-command program (pkexec),
    // in the C locale so that its lists and its question can be read.
    static ProcessCommand aptPrivileged(const SystemPaths &paths, const AptTask &task);
    // The same task as APT's simulation (-s), which needs no privileges.
    static ProcessCommand aptSimulate(const AptTask &task);
    // What the task would fetch: apt-get --print-uris lists each package file with its size
    // and prints "Need to get ..." and "After this operation, ...", which a simulation does
    // not; it needs no privileges and changes nothing.
    static ProcessCommand aptPrintUris(const AptTask &task);
    // apt-get download, which writes the package file into its working directory.
    static ProcessCommand aptDownload(const QString &pkgName, const QString &downloadDir);

    // The builder's copy, which keeps owners, modes and links: tar writes the listed paths
    // (NUL-separated, taken verbatim, relative to root, no recursion) to its standard output,
    // each name after namePrefix ("pkg/").
    static ProcessCommand tarCreate(const QString &tar, const QString &root, const QString &listFile,
                                    const QString &namePrefix);
    // One tar reads those streams back, one after the other, under fakeroot, which records
    // the owners in stateFile while the files stay the caller's.
    static ProcessCommand tarExtract(const QString &fakeroot, const QString &tar, const QString &stateFile,
                                     const QString &destDir);
    // dpkg-deb -b under the same fakeroot state, so the package carries the recorded owners.
    static ProcessCommand dpkgDebBuild(const QString &fakeroot, const QString &dpkgDeb, const QString &stateFile,
                                       const QString &treeDir, const QString &outputFile);
};
