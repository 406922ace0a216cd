// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// Stand-ins for apt-get and pkexec over a fixture tree. apt-get takes the "-o" options
// before the rest and lists each package with its version, as Show-Versions has it; it answers a simulation ("-s")
// with the plan the test set ("name version" lines) and a real run with the plan at run time
// (the same unless the test set another), asks APT's question, records the answer and, on
// "Y", removes the planned packages' paragraphs from the fixture's status file, as dpkg would.
// It holds on before removing while the hold file exists, and asks dpkg's question of a
// configuration file when the conffile file names one. "update" says it fetches on its
// status stream, holds on likewise, then prints what setUpdate() gave and exits with its code.
// dpkg takes "--configure -a" alone and marks every unfinished package of the status file
// installed, or fails as a maintainer script does while the dpkg-fails file exists.
class AptStandIn
{
public:
    // Writes <dir>/bin/apt-get and the privileged stand-ins into dir; false on failure.
    static bool write(const QString &dir, const QString &statusFile);
    static QString binDir(const QString &dir) { return dir + QStringLiteral("/bin"); }
    // Runs its arguments, as an authorised pkexec does; records each call.
    static QString authorised(const QString &dir) { return dir + QStringLiteral("/authorised"); }
    // Exits as pkexec does when its prompt was dismissed.
    static QString dismissed(const QString &dir) { return dir + QStringLiteral("/dismissed"); }

    static bool setPlan(const QString &dir, const QStringList &packages);
    static bool setPlanAtRun(const QString &dir, const QStringList &packages);
    static bool setUpdate(const QString &dir, const QByteArray &output, const QByteArray &errors, int exitCode);
    static QString holdFile(const QString &dir) { return dir + QStringLiteral("/hold"); }
    static QString dpkgFailsFile(const QString &dir) { return dir + QStringLiteral("/dpkg-fails"); }
    // After "Y", dpkg's prompt of the configuration file this file names; its answer is recorded.
    static QString conffileFile(const QString &dir) { return dir + QStringLiteral("/conffile"); }
    // After "Y", debconf asks zz-ask's question (zz-ask/enable) through its passthrough front end,
    // with a database in dir, and writes the answer into debconfAnswer().
    static bool setDebconf(const QString &dir);
    static QString debconfAnswer(const QString &dir) { return dir + QStringLiteral("/debconf"); }
    // The privileged calls, one "arg|arg|" line each (from apt-get on, without debconf's
    // front end that env sets before it), and the answers apt-get was given.
    static QStringList privilegedCalls(const QString &dir);
    static QStringList answers(const QString &dir);
    // The privileged call of "apt-get remove <name>" as it is recorded, with its options.
    static QString removalCall(const QString &name);
};
