// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/programcatalogues.h"

#include <QLibraryInfo>
#include <QTranslator>

void ProgramCatalogues::install(Dtk::Widget::DApplication &app, const QLocale &locale)
{
    // The sources' "%n package(s)" reads right only through a catalogue, the English one too.
    if (!app.loadTranslator(QList<QLocale>() << locale))
        app.loadTranslator(QList<QLocale>() << QLocale(QLocale::English));
    auto *qtTexts = new QTranslator(&app);
    if (qtTexts->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::location(QLibraryInfo::TranslationsPath)))
        app.installTranslator(qtTexts);
}
