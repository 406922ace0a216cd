// SPDX-License-Identifier: GPL-3.0-or-later
#include "readtext.h"

// Works on a copy, since replace() changes its string in place.
QString ReadText::of(const QString &shown)
{
    QString text = shown;
    return text.replace(QChar(0x2011), QLatin1Char('-'));
}
