// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

class QFile;

// Opens what the package database names only when it is a regular file, after following
// links: a FIFO, a device or a socket in its place would block the reader or never end.
// The file is opened without blocking and its type checked on the open descriptor, so
// nothing can be swapped in between the check and the read.
class RegularFile
{
public:
    // Opens path read-only into file. On failure file stays closed and error says why.
    static bool open(QFile &file, const QString &path, QString &error);

    // The whole file, when it is a regular file of at most maxSize bytes, read in blocks.
    static bool read(const QString &path, qint64 maxSize, QByteArray &data, QString &error);
    // Writes data as the whole of the file at path, which it creates or empties; false when
    // any of it did not reach the file.
    static bool write(const QString &path, const QByteArray &data);

    // A path through which other code can open the same file again (the descriptor's
    // entry in /proc), while file stays open.
    static QString descriptorPath(const QFile &file);
};
