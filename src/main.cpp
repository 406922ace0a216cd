// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/mainwindow.h"
#include "gui/programcatalogues.h"
#include "gui/programicons.h"
#include "gui/startup.h"
#include "gui/terminationsignals.h"

#include <DApplication>
#include <DWidgetUtil>

#include <QIcon>
#include <QLocale>

// Starts the program in two stages: a short-lived core application answers the command line, and
// only when a display is known to be reachable is the full desktop application built and its
// window shown. The argument list taken in the first stage is passed on to the display check. The
// order matters, since either check may end the process before any platform plugin loads.
DWIDGET_USE_NAMESPACE

int main(int argc, char **argv)
{
    QCoreApplication::setOrganizationName(QStringLiteral("zelk"));
    QCoreApplication::setApplicationName(QStringLiteral("zelk-app-manager"));
    QCoreApplication::setApplicationVersion(QStringLiteral("0.0.1"));
    QStringList arguments;
    QString packageFile;
    {
        // Enough for the answers to --help and --version, which need no display.
        int count = argc;
        const QCoreApplication commandLine(count, argv);
        arguments = QCoreApplication::arguments();
        packageFile = Startup::handleCommandLine(arguments);
        Startup::requireDisplay(arguments);
    }
    TerminationSignals::catchSignals();

    // The desktop's scale as it is, 1.5 included, and pixmaps drawn for it.
    QGuiApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    DApplication app(argc, argv);
    app.setAttribute(Qt::AA_UseHighDpiPixmaps);
    ProgramCatalogues::install(app, QLocale::system());
    app.setApplicationDisplayName(QObject::tr("App Manager"));
    app.setStyle(QStringLiteral("chameleon"));
    app.setWindowIcon(ProgramIcons::program());
    app.setProductIcon(ProgramIcons::program());
    app.setApplicationDescription(QObject::tr("app manager"));
    app.setQuitOnLastWindowClosed(false);

    MainWindow window;
    window.show();
    moveToCenter(&window);
    // Shown once the catalogue has loaded, to compare it with what is installed and offered.
    if (!packageFile.isEmpty())
        window.openPackageFile(packageFile);
    const TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received, &window, &MainWindow::close);

    return app.exec();
}
