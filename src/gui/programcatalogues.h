// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <DApplication>

#include <QLocale>

// The catalogues of the window's texts for the user's language: the program's own and Qt's.
class ProgramCatalogues
{
public:
    // Installs on app the program's catalogue for locale, found where DTK looks for it; for
    // a language without one (C and POSIX among them) the English catalogue, which holds
    // the singular and plural forms of the texts with a count. Qt's own dialogs (the file
    // dialog, the standard buttons) get Qt's catalogue for locale.
    static void install(Dtk::Widget::DApplication &app, const QLocale &locale);
};
