// SPDX-License-Identifier: GPL-3.0-or-later
#include "testfiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

// Writes, reads and copies files for tests, reporting failure through the return value rather than
// ending the test. A short write counts as a failure too.
bool TestFiles::write(const QString &path, const QByteArray &data, bool executable)
{
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size())
        return false;
    file.close();
    return !executable || file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

QByteArray TestFiles::read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool TestFiles::copyTree(const QString &from, const QString &to)
{
    // mkpath() leaves the mode to the umask, so chmod() sets it afterwards.
    if (!QDir().mkpath(to) || ::chmod(QFile::encodeName(to).constData(), 0755) != 0)
        return false;
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        // With from "/a" and to "/b", "/a/x/y" becomes "/b/x/y"; from must therefore have no
        // trailing slash.
        const QString target = to + source.mid(from.size());
        if (it.fileInfo().isDir()) {
            if (!QDir().mkpath(target) || ::chmod(QFile::encodeName(target).constData(), 0755) != 0)
                return false;
        } else if (!QFile::copy(source, target)) {
            return false;
        }
    }
    return true;
}
