// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow.h"
#include "programicons.h"

#include <DApplication>
#include <DWidgetUtil>

#include <QIcon>
#include <QLocale>

DWIDGET_USE_NAMESPACE

int main(int argc, char **argv)
{
    // The desktop's scale as it is, 1.5 included, and pixmaps drawn for it.
    QGuiApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    DApplication app(argc, argv);
    app.setAttribute(Qt::AA_UseHighDpiPixmaps);
    app.setOrganizationName(QStringLiteral("zelk"));
    app.setApplicationName(QStringLiteral("zelk-app-manager"));
    app.setApplicationVersion(QStringLiteral("0.0.1"));
    app.loadTranslator(QList<QLocale>() << QLocale::system());
    app.setApplicationDisplayName(QObject::tr("App Manager"));
    app.setStyle(QStringLiteral("chameleon"));
    app.setWindowIcon(ProgramIcons::program());
    app.setProductIcon(ProgramIcons::program());
    app.setApplicationDescription(QObject::tr("app manager"));
    app.setQuitOnLastWindowClosed(false);

    MainWindow window;
    window.show();
    moveToCenter(&window);

    return app.exec();
}
