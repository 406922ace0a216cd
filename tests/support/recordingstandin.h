// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// A stand-in for a program the system would run (pkexec, qdbus): a script that records each
// call's arguments as one line "arg1|arg2|...|" in "<path>.calls", and holds on while the
// file "<path>.hold" exists.
class RecordingStandIn
{
public:
    // Writes the script <dir>/<name>; returns its path, empty on failure.
    static QString write(const QString &dir, const QString &name);
    // The same, and dir put first on PATH unless it is there, so that programs find it by name.
    static QString writeOnPath(const QString &dir, const QString &name);
    static QStringList calls(const QString &path);
    static QString holdFile(const QString &path) { return path + QStringLiteral(".hold"); }
};
