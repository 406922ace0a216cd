// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

#include <functional>

// The program and arguments that a desktop entry's Exec value starts, with the field codes
// removed: the application is started without files, URLs or an icon.
class ExecCommand
{
public:
    // Splits as the Desktop Entry rules say: blanks separate arguments, double quotes group
    // them and a backslash inside quotes takes the next character literally. Returns the
    // program first; an empty list when there is nothing to start.
    static QStringList arguments(const QString &exec);

    // The desktop's terminal emulator: the Deepin terminal on Deepin, Debian's
    // x-terminal-emulator elsewhere; empty when none is installed. currentDesktop is
    // $XDG_CURRENT_DESKTOP, installed tells whether a program can be found.
    static QString terminalEmulator(const QString &currentDesktop,
                                    const std::function<bool(const QString &)> &installed);
    // What starts an entry: its arguments, behind "<terminal> -e" for a terminal program.
    // Empty when there is nothing to start or no terminal to start it in.
    static QStringList launchArguments(const QString &exec, bool terminal, const QString &terminalEmulator);
};
