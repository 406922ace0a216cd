// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// One run of a system tool (dpkg, dpkg-deb, apt-get, ...) by a test that drives the real
// system: in the C locale, so that its output reads the same everywhere, and with no
// question asked, within five minutes.
class ToolRun
{
public:
    static ToolRun run(const QString &program, const QStringList &arguments,
                       const QString &workingDirectory = QString());
    // dpkg changing the package database behind APT's back: APT's binary caches go with it,
    // since APT trusts them while the status file keeps its size and the second of its mtime
    // (a purge and an install of another version of the same length, within one second).
    static ToolRun dpkg(const QStringList &arguments);
    // The version dpkg has installed of the package ("1.0"), held or not; empty when none.
    static QString installedVersion(const QString &name);

    // 0 on success; -1 when the tool did not start, crashed or ran out of time.
    int exitCode() const { return m_exitCode; }
    bool ok() const { return m_exitCode == 0; }
    QByteArray output() const { return m_output; }
    // "<program> <arguments>: <stderr><stdout>", for a failure message.
    QString failureText() const;

private:
    QString m_command;
    int m_exitCode = -1;
    QByteArray m_output;
    QByteArray m_errors;
};
