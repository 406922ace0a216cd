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
    // Ends, with all it started, when the caller ends or dies: for work whose result only
    // the caller would use (a build), never for one that must not stop half-way (APT).
    bool endsWithCaller = false;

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
    // apt-mark through the privileged-command program ("hold", "auto"): the marks of packages
    // put back after a confirmed change to them.
    static ProcessCommand aptMark(const SystemPaths &paths, const QString &mark, const QStringList &pkgNames);
    // dpkg --configure -a through the privileged-command program: the configuration of every
    // package an interrupted run left unfinished, and the triggers it left pending.
    static ProcessCommand dpkgConfigurePending(const SystemPaths &paths);
    // apt-get download, which writes the package file into its working directory.
    static ProcessCommand aptDownload(const QString &pkgName, const QString &downloadDir);

    // The builder's copy, which keeps owners, modes and links: tar writes the listed paths
    // (NUL-separated, taken verbatim, relative to root, no recursion) to its standard output,
    // each name after namePrefix ("pkg/").
    static ProcessCommand tarCreate(const QString &tar, const QString &root, const QString &listFile,
                                    const QString &namePrefix);
    // One tar reads those streams back, one after the other, as the caller: the owners and
    // modes come from the state file that fakeroot loads for dpkg-deb.
    static ProcessCommand tarExtract(const QString &tar, const QString &destDir);
    // dpkg-deb -b in the one fakeroot session of a build, loaded with the state file, so
    // that the package carries the installed owners, groups and modes.
    static ProcessCommand dpkgDebBuild(const QString &fakeroot, const QString &dpkgDeb, const QString &stateFile,
                                       const QString &treeDir, const QString &outputFile);
    // The builder's command-line entry through the privileged-command program: the package
    // (name or name:arch) rebuilt with administrator rights into folder.
    static ProcessCommand privilegedRebuild(const SystemPaths &paths, const QString &pkgName, const QString &folder);
};
