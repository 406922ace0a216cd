// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// Fixture files and trees that a test makes for itself.
class TestFiles
{
public:
    // Writes data to path, making its folders; executable: also for its owner to run.
    static bool write(const QString &path, const QByteArray &data, bool executable = false);
    // The whole file, or empty when it cannot be read.
    static QByteArray read(const QString &path);
    // Copies the tree at from (hidden entries too) to to; folders get mode 0755 whatever
    // the umask, as a package's tree needs.
    static bool copyTree(const QString &from, const QString &to);
    // By the bytes of the name, which need not be text (dpkg allows any but a line feed).
    static bool writeBytes(const QByteArray &path, const QByteArray &data, int mode = 0644);
    // "<missing>" when the file cannot be read.
    static QByteArray readBytes(const QByteArray &path);
};
