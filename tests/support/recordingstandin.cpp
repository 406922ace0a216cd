// SPDX-License-Identifier: GPL-3.0-or-later
#include "recordingstandin.h"

#include <QDir>
#include <QFile>

// Writes a shell script that logs its calls, and reads that log back. The script records a call
// before it waits on the hold file, so a test can see the call in calls() while the program is
// still held.
QString RecordingStandIn::write(const QString &dir, const QString &name)
{
    const QString path = dir + QLatin1Char('/') + name;
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly))
        return QString();
    script.write("#!/bin/sh\n"
                 "printf '%s|' \"$@\" >> \"$0.calls\"\n"
                 "echo >> \"$0.calls\"\n"
                 "while [ -e \"$0.hold\" ]; do sleep 0.05; done\n");
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    return path;
}

QStringList RecordingStandIn::calls(const QString &path)
{
    QFile file(path + QStringLiteral(".calls"));
    // No log yet means no call yet, hence an empty list.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString RecordingStandIn::writeOnPath(const QString &dir, const QString &name)
{
    const QString path = write(dir, name);
    const QByteArray folder = QFile::encodeName(dir);
    const QByteArray searched = qgetenv("PATH");
    // An entry already on PATH keeps its position. The change lasts for the rest of the process
    // and is inherited by children started later.
    if (!searched.split(QDir::listSeparator().toLatin1()).contains(folder))
        qputenv("PATH", folder + QDir::listSeparator().toLatin1() + searched);
    return path;
}
