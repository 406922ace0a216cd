// SPDX-License-Identifier: GPL-3.0-or-later
// Runs its argument as a shell script the way the builder runs its tools, to end with
// all it started: the operations test kills this program and looks for what is left.
#include "io/processcommand.h"
#include "io/processrunner.h"

#include <QCoreApplication>
#include <QStringList>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (app.arguments().size() != 2)
        return 2;
    ProcessCommand command{QStringLiteral("/bin/sh"), {QStringLiteral("-c"), app.arguments().at(1)}, QString()};
    command.endsWithCaller = true;
    return ProcessRunner::run(command, 30000).exitCode;
}
