// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow.h"

#include <DApplication>
#include <DWidgetUtil>

#include <QIcon>
#include <QLocale>

DWIDGET_USE_NAMESPACE

int main(int argc, char **argv)
{
    DApplication app(argc, argv);
    app.setAttribute(Qt::AA_UseHighDpiPixmaps);
    app.setOrganizationName(QStringLiteral("zelk"));
    app.setApplicationName(QStringLiteral("zelk-app-manager"));
    app.setApplicationVersion(QStringLiteral("0.0.1"));
    app.loadTranslator(QList<QLocale>() << QLocale::system());
    app.setApplicationDisplayName(QObject::tr("App Manager"));
    app.setStyle(QStringLiteral("chameleon"));
    app.setWindowIcon(QIcon::fromTheme(QStringLiteral("chromium-app-list")));
    app.setProductIcon(QIcon::fromTheme(QStringLiteral("chromium-app-list")));
    app.setApplicationDescription(QObject::tr("app manager"));
    app.setQuitOnLastWindowClosed(false);

    MainWindow window;
    window.show();
    moveToCenter(&window);

    return app.exec();
}
