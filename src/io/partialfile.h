// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

// A file written under a hidden name beside the name it is to take, ".<name>.XXXXXX", and
// renamed once it is complete and on the disk. It is locked (flock) while its writer lives,
// so that the start-up cleanup can tell what a killed run left from a file being written.
// Goes when the object goes, unless it was committed.
class PartialFile
{
public:
    PartialFile() = default;
    ~PartialFile();
    PartialFile(const PartialFile &) = delete;
    PartialFile &operator=(const PartialFile &) = delete;

    // Created in the folder open as dirFd, with mode (less the umask, as open() does).
    bool create(int dirFd, const QString &finalName, mode_t mode, QString &error);
    int fd() const { return m_fd; }
    // The hidden name, in the folder.
    QString name() const;
    // The file's data and then its new name on the disk; false with error (errno's text).
    bool commit(QString &error);

    // Whether a file name is one that create() gives.
    static bool isPartialName(const QByteArray &fileName);

private:
    void discard();

    int m_dirFd = -1;
    int m_fd = -1;
    QByteArray m_name;
    QByteArray m_finalName;
};
