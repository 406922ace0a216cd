// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// A folder held open, for calls relative to it and for its lock; closed with the object.
class OpenFolder
{
public:
    // Opened without following a link in its last part; fd() is -1 when it cannot be.
    explicit OpenFolder(const QString &path);
    ~OpenFolder();
    OpenFolder(const OpenFolder &) = delete;
    OpenFolder &operator=(const OpenFolder &) = delete;

    int fd() const { return m_fd; }
    // An exclusive flock, held while the folder is open: its user is alive.
    bool lock();

    // Removes the folder and all it holds, going down by descriptors: a staged tree may
    // hold paths longer than any that a single call may take. Links are removed, not followed.
    static bool removeTree(const QString &path);

private:
    int m_fd;
};
