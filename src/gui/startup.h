// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// What main() settles before the window exists: the answer to --help and --version, and
// whether there is a display to show a window on.
class Startup
{
public:
    // How long an X display may take to accept the program before it counts as absent.
    static constexpr int displayAnswerMs = 5000;

    // Answers --help and --version with the application's name and version, and refuses
    // options and arguments it does not know; exits the process in those cases (0 after an
    // answer, 1 after a refusal). Qt's own options (-platform, -style, ...) are left to Qt.
    // Needs an application object (a QCoreApplication is enough). Returns the one package
    // file named, as an absolute path (a file: URL, as file managers pass one, too); empty
    // when none is.
    static QString handleCommandLine(const QStringList &arguments);

    // Returns when one of the platforms Qt will try can show a window. Qt aborts when none
    // can start, and its X plugins crash or wait forever without a display that answers;
    // instead this says why, and ends the process with status 1. Needs an application
    // object, for the folders Qt looks for its plugins in.
    static void requireDisplay(const QStringList &arguments);
};
