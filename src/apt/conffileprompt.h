// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "records/conffilequestion.h"

#include <QByteArray>
#include <QString>

// dpkg's prompt for a changed configuration file, which it writes to its standard output and
// answers from its standard input while APT runs it (through a terminal of APT's, so that
// its lines end in "\r\n"):
//   Configuration file '/etc/zz-conf.conf'
//    ==> Modified (by you or by a script) since installation.
//    ...
//   *** zz-conf.conf (Y/I/N/O/D/Z) [default=N] ?
class ConffilePrompt
{
public:
    // Whether output ends with the prompt; the question names both files then.
    static bool parse(const QString &output, ConffileQuestion *question);
    // The difference of the two files, read as the program's user, each of at most maxBytes.
    static void compare(ConffileQuestion *question, qint64 maxBytes = 1 << 20);
    // What dpkg is told: "Y" installs the package's version, "N" keeps the system's.
    static QByteArray answer(bool installPackageVersion);
};
