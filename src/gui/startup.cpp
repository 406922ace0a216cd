// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/startup.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QPluginLoader>
#include <QUrl>

#include <cstdio>
#include <cstdlib>

#include <csignal>
#include <ctime>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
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
// These take no value: handleCommandLine registers them without a value name, or the parser would
// swallow the argument that follows.
const QStringList qtFlags{QStringLiteral("reverse"), QStringLiteral("widgetcount"), QStringLiteral("sync"),
                          QStringLiteral("nograb"), QStringLiteral("dograb")};

// The value of a Qt option given as -name value or --name value; empty without one.
QString qtOption(const QStringList &arguments, const QString &name)
{
    // Starts behind the program's name at index 0 and stops one short of the end, so an option
    // that comes last, without a value, yields nothing.
    for (int i = 1; i + 1 < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1Char('-') + name || argument == QStringLiteral("--") + name)
            return arguments.at(i + 1);
    }
    return {};
}

// The platforms Qt will try, in order, without their options ("xcb:x=y"): -platform, else
// QT_QPA_PLATFORM, else its default (xcb here); several are parted by ";".
QStringList platformNames(const QStringList &arguments)
{
    QString names = qtOption(arguments, QStringLiteral("platform"));
    if (names.isEmpty())
        names = qEnvironmentVariable("QT_QPA_PLATFORM");
    QStringList platforms;
    // "wayland;xcb:x=y" becomes wayland and xcb: the section from 0 to 0 is the text before the
    // first colon.
    for (const QString &entry : names.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        platforms << entry.section(QLatin1Char(':'), 0, 0);
    // A setting made of separators alone, such as ";", leaves no entry and gets the default too,
    // so the list returned is never empty.
    return platforms.isEmpty() ? QStringList{QStringLiteral("xcb")} : platforms;
}

// Whether a platform plugin with this key lies where Qt looks for one. The keys are read from
// the plugins' metadata, which Qt reads without loading them.
bool platformPluginPresent(const QStringList &arguments, const QString &key)
{
    QStringList folders =
        qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    const QString fromArguments = qtOption(arguments, QStringLiteral("platformpluginpath"));
    if (!fromArguments.isEmpty())
        folders << fromArguments;
    for (const QString &path : QCoreApplication::libraryPaths())
        folders << path + QStringLiteral("/platforms");
    // Only presence is asked for, so the order of the folders does not matter; one that does not
    // exist lists no files and is passed over.
    for (const QString &folder : folders) {
        const QDir dir(folder);
        for (const QString &file : dir.entryList({QStringLiteral("*.so")}, QDir::Files)) {
            const QPluginLoader loader(dir.filePath(file));
            // A library that is no Qt plugin has empty metadata, which ends here as an empty array
            // and matches nothing.
            const QJsonArray keys =
                loader.metaData().value(QStringLiteral("MetaData")).toObject().value(QStringLiteral("Keys")).toArray();
            for (const QJsonValue &value : keys) {
                if (value.toString().compare(key, Qt::CaseInsensitive) == 0)
                    return true;
            }
        }
    }
    return false;
}

// Silent is kept apart from Refused because the user is told something else: the server gave no
// answer in time, rather than that the connection failed.
enum class DisplayAnswer { Accepted, Refused, Silent };

// xcb_connect waits for the server's greeting without a time limit, and so would Qt's xcb
// plugin: a child process connects, and is given up on after a while.
DisplayAnswer probeXDisplay(const QByteArray &display)
{
    // A null name makes xcb_connect take the display from DISPLAY itself.
    const char *name = display.isEmpty() ? nullptr : display.constData();
    const pid_t child = fork();
    if (child == 0) {
        xcb_connection_t *connection = xcb_connect(name, nullptr);
        // _exit skips the exit handlers and stdio buffers copied from the parent, which must not
        // run or be flushed twice. The status, 0 or 1, is all the parent learns.
        _exit(xcb_connection_has_error(connection) == 0 ? 0 : 1);
    }
    // Without a child the connection is tried in this process, and then the time limit does not
    // apply.
    if (child < 0) {
        xcb_connection_t *connection = xcb_connect(name, nullptr);
        const bool accepted = xcb_connection_has_error(connection) == 0;
        xcb_disconnect(connection);
        return accepted ? DisplayAnswer::Accepted : DisplayAnswer::Refused;
    }
    const timespec step{0, 10L * 1000 * 1000};
    // Polls in steps of 10 ms: with displayAnswerMs at 5000 that is up to 500 turns. The count
    // adds up the sleeps and not the clock, so the real wait is a little longer.
    for (int waited = 0; waited < Startup::displayAnswerMs; waited += 10) {
        int status = 0;
        // WNOHANG returns 0 while the child still runs. A child ended by a signal fails WIFEXITED
        // and counts as Refused.
        if (waitpid(child, &status, WNOHANG) == child)
            return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? DisplayAnswer::Accepted : DisplayAnswer::Refused;
        nanosleep(&step, nullptr);
    }
    // SIGKILL cannot be caught or ignored, so the blocking waitpid after it comes back; it also
    // reaps the child, which would otherwise stay as a zombie.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return DisplayAnswer::Silent;
}

// A Wayland compositor's socket: WAYLAND_DISPLAY (wayland-0 when unset), an absolute path or
// a name in XDG_RUNTIME_DIR, as libwayland-client finds it.
bool waylandSocketPresent()
{
    QString name = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (name.isEmpty())
        name = QStringLiteral("wayland-0");
    // With XDG_RUNTIME_DIR at /run/user/1000, "wayland-1" becomes /run/user/1000/wayland-1.
    // Without that variable a relative name leads nowhere, and the answer is no.
    if (!name.startsWith(QLatin1Char('/'))) {
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (runtime.isEmpty())
            return false;
        name = runtime + QLatin1Char('/') + name;
    }
    // Looks at the file's type and opens no connection, so unlike the X probe this needs no child
    // process and no time limit.
    struct stat info = {};
    return stat(QFile::encodeName(name).constData(), &info) == 0 && S_ISSOCK(info.st_mode);
}

// Why the platform cannot start; empty when it can.
QString platformProblem(const QStringList &arguments, const QString &platform)
{
    // Comes before the display checks, so a missing plugin is reported without waiting for an X
    // server.
    if (!platformPluginPresent(arguments, platform))
        return QCoreApplication::translate("Startup", "The Qt platform plugin \"%1\" is not installed.").arg(platform);
    // "dxcb" does not begin with "xcb" and has to be named separately; both need an X display.
    const bool x = platform.startsWith(QLatin1String("xcb"), Qt::CaseInsensitive)
                   || platform.compare(QLatin1String("dxcb"), Qt::CaseInsensitive) == 0;
    if (x) {
        // The -display argument outranks the DISPLAY variable, and the messages below name
        // whichever was used.
        QByteArray display = qtOption(arguments, QStringLiteral("display")).toLocal8Bit();
        if (display.isEmpty())
            display = qgetenv("DISPLAY");
        switch (probeXDisplay(display)) {
        case DisplayAnswer::Accepted:
            return {};
        case DisplayAnswer::Refused:
            // Qt's xcb plugin says the same before it crashes.
            return QStringLiteral("qt.qpa.xcb: could not connect to display %1").arg(QString::fromLocal8Bit(display));
        case DisplayAnswer::Silent:
            // An integer division: 5000 ms reads as 5 seconds, and a limit that is not in whole
            // seconds would be rounded down in the message.
            return QCoreApplication::translate("Startup", "The X display %1 did not answer within %2 seconds.")
                .arg(QString::fromLocal8Bit(display))
                .arg(Startup::displayAnswerMs / 1000);
        }
    }
    if (platform.startsWith(QLatin1String("wayland"), Qt::CaseInsensitive) && !waylandSocketPresent())
        return QCoreApplication::translate("Startup", "There is no Wayland compositor to connect to.");
    // Any other platform needs no more than its plugin.
    return {};
}

} // namespace

QString Startup::handleCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate(
        "Startup", "Shows the installed and the available packages of this Debian system, and starts, "
                   "uninstalls, downloads or rebuilds them."));
    // By default the parser would read -platform as the single letters p, l, a and so on, and
    // refuse it.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addHelpOption();
    parser.addVersionOption();
    // Only a GUI application object takes these out of the arguments; with a plain
    // QCoreApplication they are still there, and the parser would refuse them as unknown.
    for (const QString &name : qtOptionsWithValue) {
        QCommandLineOption option(name);
        // The value name is what makes the option take a value; without it the "xcb" of "-platform
        // xcb" would count as a package file.
        option.setValueName(QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const QString &name : qtFlags) {
        QCommandLineOption option(name);
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    parser.addPositionalArgument(QStringLiteral("file.deb"),
                                 QCoreApplication::translate("Startup", "A package file to install."),
                                 QStringLiteral("[file.deb]"));
    // Prints the help or the version and exits with 0, or names an unknown option and
    // exits with 1.
    parser.process(arguments);
    const QStringList files = parser.positionalArguments();
    // For "a.deb b.deb c.deb" the message names b.deb, the first one too many.
    if (files.size() > 1) {
        std::fprintf(stderr, "%s\n",
                     qPrintable(QCoreApplication::translate("Startup", "Unexpected argument: %1").arg(files.at(1))));
        std::exit(1);
    }
    if (files.isEmpty())
        return QString();
    const QUrl url(files.constFirst());
    return QFileInfo(url.isLocalFile() ? url.toLocalFile() : files.constFirst()).absoluteFilePath();
}

// Goes through the platforms in order and returns at the first without a problem, dropping what
// was noted about earlier ones. With "wayland;xcb", no Wayland socket and an X display that
// answers, nothing is printed.
void Startup::requireDisplay(const QStringList &arguments)
{
    QStringList problems;
    for (const QString &platform : platformNames(arguments)) {
        const QString problem = platformProblem(arguments, platform);
        if (problem.isEmpty())
            return;
        problems << problem;
    }
    // Reached only when every platform failed; each has left its own reason, printed in the order
    // they were tried.
    for (const QString &problem : qAsConst(problems))
        std::fprintf(stderr, "%s\n", qPrintable(problem));
    std::fprintf(stderr, "%s\n",
                 qPrintable(QCoreApplication::translate(
                                "Startup", "%1 needs a graphical desktop: there is no X display to show its window on.")
                                .arg(QCoreApplication::applicationName())));
    std::exit(1);
}
