// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Debian's package-name syntax. Whatever reaches apt-get, pkexec, qdbus or the package
// builder as a package name is checked here first, so that an option ("-o...") or a path
// can never take a name's place on a command line.
class PackageName
{
public:
    enum class Arch {
        Refused, // the bare name only, as in a status record's Package field
        Allowed, // "name:arch" too, as dpkg and apt-get take it
    };

    // Lower-case letters, digits, '+', '-' and '.', two to 200 characters, starting with a
    // letter or a digit; with Arch::Allowed an optional ":arch" suffix.
    static bool isValid(const QString &name, Arch arch = Arch::Allowed);
};
