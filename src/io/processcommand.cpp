// SPDX-License-Identifier: GPL-3.0-or-later
#include "io/processcommand.h"

#include "io/systempaths.h"
#include "records/apttask.h"

QString ProcessCommand::commandLine() const
{
    return (QStringList{program} + arguments).join(QLatin1Char(' '));
}

namespace {

// pkexec keeps LC_ALL for the program it runs.
const QStringList kCLocale{QStringLiteral("LC_ALL=C")};

// What apt.conf could change of how apt-get talks, put back: it asks before it changes
// anything (quiet level 2 and Assume-Yes would let it go on unasked, Assume-No would answer
// for the user) and lists everything with its versions, so that the run is held to the
// confirmed versions and not only to the names.
const QStringList kAptBehaviour{
    QStringLiteral("-o"), QStringLiteral("APT::Get::Assume-Yes=false"),
    QStringLiteral("-o"), QStringLiteral("APT::Get::Assume-No=false"),
    QStringLiteral("-o"), QStringLiteral("quiet=0"),
    QStringLiteral("-o"), QStringLiteral("APT::Get::Show-Upgraded=true"),
    QStringLiteral("-o"), QStringLiteral("APT::Get::Show-Versions=true"),
};

QStringList aptArguments(const QStringList &mode, const AptTask &task)
{
    return QStringList{QStringLiteral("apt-get")} + kAptBehaviour + mode + task.aptArguments();
}

} // namespace

ProcessCommand ProcessCommand::aptPrivileged(const SystemPaths &paths, const AptTask &task)
{
    // The steps of the run on the error stream: pkexec closes every descriptor above it,
    // and the question on standard output stays as the answer check reads it.
    return {paths.privilegedProgram, aptArguments({QStringLiteral("-o"), QStringLiteral("APT::Status-Fd=2")}, task),
            QString(), kCLocale};
}

ProcessCommand ProcessCommand::aptSimulate(const AptTask &task)
{
    const QStringList arguments = aptArguments({QStringLiteral("-s")}, task);
    return {arguments.first(), arguments.mid(1), QString(), kCLocale};
}

ProcessCommand ProcessCommand::aptPrintUris(const AptTask &task)
{
    const QStringList arguments = aptArguments({QStringLiteral("--print-uris")}, task);
    return {arguments.first(), arguments.mid(1), QString(), kCLocale};
}

ProcessCommand ProcessCommand::aptMark(const SystemPaths &paths, const QString &mark, const QStringList &pkgNames)
{
    return {paths.privilegedProgram, QStringList{QStringLiteral("apt-mark"), mark, QStringLiteral("--")} + pkgNames,
            QString(), kCLocale};
}

ProcessCommand ProcessCommand::dpkgConfigurePending(const SystemPaths &paths)
{
    return {paths.privilegedProgram,
            {QStringLiteral("dpkg"), QStringLiteral("--configure"), QStringLiteral("-a")},
            QString(),
            kCLocale};
}

ProcessCommand ProcessCommand::aptDownload(const QString &pkgName, const QString &downloadDir)
{
    return {QStringLiteral("apt-get"), {QStringLiteral("download"), pkgName}, downloadDir};
}

ProcessCommand ProcessCommand::tarCreate(const QString &tar, const QString &root, const QString &listFile,
                                         const QString &namePrefix)
{
    QStringList args{QStringLiteral("--create"), QStringLiteral("--file=-"), QStringLiteral("--directory=") + root,
                     // a file that cannot be read fails the stream: no package lacks it unseen
                     QStringLiteral("--no-recursion"), QStringLiteral("--numeric-owner")};
    // S: link targets stay as they are; names and hard-link targets get the prefix
    args << QStringLiteral("--transform=s,^,%1,S").arg(namePrefix);
    // names from dpkg's lists as they stand: no options, no escapes, blanks and newlines allowed
    args << QStringLiteral("--null") << QStringLiteral("--no-unquote") << QStringLiteral("--verbatim-files-from")
         << QStringLiteral("--files-from=") + listFile;
    ProcessCommand command{tar, args, QString()};
    command.endsWithCaller = true;
    return command;
}

ProcessCommand ProcessCommand::tarExtract(const QString &tar, const QString &destDir)
{
    ProcessCommand command{
        tar,
        {QStringLiteral("--extract"), QStringLiteral("--file=-"), QStringLiteral("--directory=") + destDir,
         // the streams follow each other, each with its own end-of-archive blocks
         QStringLiteral("--ignore-zeros"), QStringLiteral("--no-same-owner"), QStringLiteral("--no-same-permissions"),
         // one line per entry written: the count of files staged
         QStringLiteral("--verbose")},
        QString()};
    command.endsWithCaller = true;
    return command;
}

ProcessCommand ProcessCommand::dpkgDebBuild(const QString &fakeroot, const QString &dpkgDeb, const QString &stateFile,
                                            const QString &treeDir, const QString &outputFile)
{
    ProcessCommand command{fakeroot,
                           {QStringLiteral("-i"), stateFile, QStringLiteral("--"), dpkgDeb, QStringLiteral("--build"),
                            treeDir, outputFile},
                           QString()};
    command.endsWithCaller = true;
    return command;
}

ProcessCommand ProcessCommand::privilegedRebuild(const SystemPaths &paths, const QString &pkgName,
                                                 const QString &folder)
{
    return {paths.privilegedProgram, {paths.rebuildProgram, pkgName, folder}, QString()};
}
