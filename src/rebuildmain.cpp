// SPDX-License-Identifier: GPL-3.0-or-later
// zelk-app-manager-rebuild <name>[:<arch>] <folder>: the package builder with administrator
// rights, started by the program through pkexec.
#include "builder/rebuildcommand.h"
#include "io/groupedprocess.h"
#include "io/systempaths.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTextStream>
#include <QTranslator>

#include <algorithm>

#include <unistd.h>

int main(int argc, char **argv)
{
    // With administrator rights the staging folder goes below the system's temporary
    // folder, never below one that the user chose and could change under it.
    if (::geteuid() == 0)
        qunsetenv("TMPDIR");
    QCoreApplication app(argc, argv);
    QTranslator translator;
    const QStringList dirs{QStringLiteral(AM_TRANSLATIONS_DIR),
                           app.applicationDirPath() + QStringLiteral("/translations")};
    // A language without a catalogue of its own takes the English one, for its plurals.
    for (const QLocale &locale : {QLocale::system(), QLocale(QLocale::English)}) {
        if (std::any_of(dirs.cbegin(), dirs.cend(), [&](const QString &dir) {
                return translator.load(locale, QStringLiteral("zelk-app-manager"), QStringLiteral("_"), dir);
            })) {
            app.installTranslator(&translator);
            break;
        }
    }
    // A signal to end stops the build's tools: the build fails and removes its staging.
    GroupedProcess::stopAllOnSignals();
    QTextStream out(stdout);
    QTextStream err(stderr);
    return RebuildCommand::run(app.arguments().mid(1), SystemPaths::system(), out, err);
}
