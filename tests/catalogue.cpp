// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue.h"

#include <QCoreApplication>
#include <QTranslator>

namespace {

// Both functions hand Qt the same function-local translator, loaded from the build tree on first
// use, so removal takes out the very object that was installed.
QTranslator &chinese()
{
    static QTranslator translator;
    if (translator.isEmpty()
        && !translator.load(QStringLiteral(AM_BINARY_DIR "/src/translations/zelk-app-manager_zh_CN.qm")))
        qFatal("the zh_CN catalogue of the build tree is missing");
    return translator;
}

} // namespace

void Catalogue::installChinese()
{
    QCoreApplication::installTranslator(&chinese());
}

void Catalogue::removeChinese()
{
    QCoreApplication::removeTranslator(&chinese());
}
