// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/startup.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

#include <xcb/xcb.h>

namespace {

// Options that Qt's application object takes out of the arguments itself; with a value.
const QStringList qtOptionsWithValue{QStringLiteral("platform"),      QStringLiteral("platformpluginpath"),
                                     QStringLiteral("platformtheme"), QStringLiteral("plugin"),
                                     QStringLiteral("qmljsdebugger"), QStringLiteral("style"),
                                     QStringLiteral("stylesheet"),    QStringLiteral("session"),
                                     QStringLiteral("display"),       QStringLiteral("name"),
                                     QStringLiteral("title"),         QStringLiteral("visual"),
                                     QStringLiteral("geometry"),      QStringLiteral("qwindowgeometry"),
                                     QStringLiteral("qwindowicon"),   QStringLiteral("qwindowtitle"),
                                     QStringLiteral("dialogs")};
const QStringList qtFlags{QStringLiteral("reverse"), QStringLiteral("widgetcount"), QStringLiteral("sync"),
                          QStringLiteral("nograb"), QStringLiteral("dograb")};

// The platform Qt will load: -platform, else QT_QPA_PLATFORM, else its default (xcb here).
QString platformName(const QStringList &arguments)
{
    for (int i = 1; i + 1 < arguments.size(); ++i) {
        if (arguments.at(i) == QLatin1String("-platform") || arguments.at(i) == QLatin1String("--platform"))
            return arguments.at(i + 1);
    }
    const QString fromEnvironment = qEnvironmentVariable("QT_QPA_PLATFORM");
    return fromEnvironment.isEmpty() ? QStringLiteral("xcb") : fromEnvironment;
}

bool xDisplayReachable()
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    const bool reachable = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return reachable;
}

} // namespace

void Startup::handleCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate(
        "Startup", "Shows the installed and the available packages of this Debian system, and starts, "
                   "uninstalls, downloads or rebuilds them."));
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addHelpOption();
    parser.addVersionOption();
    for (const QString &name : qtOptionsWithValue) {
        QCommandLineOption option(name);
        option.setValueName(QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const QString &name : qtFlags) {
        QCommandLineOption option(name);
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    // Prints the help or the version and exits with 0, or names an unknown option and
    // exits with 1.
    parser.process(arguments);
    if (!parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "%s\n",
                     qPrintable(QCoreApplication::translate("Startup", "Unexpected argument: %1")
                                    .arg(parser.positionalArguments().constFirst())));
        std::exit(1);
    }
}

void Startup::requireDisplay(const QStringList &arguments)
{
    const QString platform = platformName(arguments);
    const bool needsX = platform.startsWith(QLatin1String("xcb")) || platform.startsWith(QLatin1String("dxcb"));
    if (!needsX || xDisplayReachable())
        return;
    // Qt's xcb plugin says the same and then crashes, as DTK's does.
    std::fprintf(stderr, "qt.qpa.xcb: could not connect to display %s\n", qgetenv("DISPLAY").constData());
    std::fprintf(stderr, "%s\n",
                 qPrintable(QCoreApplication::translate(
                                "Startup", "%1 needs a graphical desktop: there is no X display to show its window on.")
                                .arg(QCoreApplication::applicationName())));
    std::exit(1);
}
