// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

// What main() settles before the window exists: the answer to --help and --version, and
// whether there is a display to show a window on.
class Startup
{
public:
    // Answers --help and --version with the application's name and version, and refuses
    // options and arguments it does not know; exits the process in those cases (0 after an
    // answer, 1 after a refusal). Qt's own options (-platform, -style, ...) are left to Qt.
    // Needs an application object (a QCoreApplication is enough).
    static void handleCommandLine(const QStringList &arguments);

    // Returns when the platform Qt will use can show a window. Without an X display Qt's
    // and DTK's platform plugins crash; instead this says so, as Qt does, and ends the
    // process with status 1.
    static void requireDisplay(const QStringList &arguments);
};
