// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QString>

#include <sys/types.h>

// Whether a settings file may be opened by a process of a user. QSettings opens and replaces
// the file itself: it would wait forever on a pipe, write through a link onto what the link
// names, and, run as root with another user's HOME, leave root's files in that user's home.
class SettingsFileCheck
{
    Q_DECLARE_TR_FUNCTIONS(SettingsFileCheck)

public:
    // Empty when the file at path (absolute) may be read and written as user: it is absent or a
    // regular file of that user, and each existing folder from its own up to configFolder (or,
    // when none of those exists yet, the nearest existing folder above) belongs to that user
    // or to root and is not writable by others. Otherwise why not, as a sentence.
    static QString problem(const QString &path, const QString &configFolder, uid_t user);
};
