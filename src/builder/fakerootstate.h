// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <sys/stat.h>

// The file that fakeroot's daemon saves its records in (fakeroot -s) and loads them from
// (fakeroot -i), written here: the staged copy of each installed entry, known by its
// device and inode, gets the installed entry's type, mode, owner and group. The tree is
// staged as the user without fakeroot, and the one fakeroot session that loads this file
// shows it to dpkg-deb as installed.
class FakerootState
{
public:
    void add(const struct stat &staged, const struct stat &installed);
    const QByteArray &data() const { return m_data; }

private:
    QByteArray m_data;
};
