// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

// The program and arguments that a desktop entry's Exec value starts, with the field codes
// removed: the application is started without files, URLs or an icon.
class ExecCommand
{
public:
    // Splits as the Desktop Entry rules say: blanks separate arguments, double quotes group
    // them and a backslash inside quotes takes the next character literally. Returns the
    // program first; an empty list when there is nothing to start.
    static QStringList arguments(const QString &exec);
};
