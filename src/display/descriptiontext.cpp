// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/descriptiontext.h"

#include <QStringList>

QString DescriptionText::readable(const QString &stored)
{
    const QStringList lines = stored.split(QLatin1Char('\n'));
    QString text = lines.constFirst();
    // Whether the last line written is a paragraph's text, which the next such line joins.
    bool joining = false;
    for (int i = 1; i < lines.size(); ++i) {
        // One leading blank marks a continuation line; a line without it (a stored record
        // that a reader has already trimmed) is read the same.
        const QString line = lines.at(i).startsWith(QLatin1Char(' ')) ? lines.at(i).mid(1) : lines.at(i);
        if (line.trimmed() == QLatin1String(".")) {
            text += QLatin1Char('\n');
            joining = false;
        } else if (line.startsWith(QLatin1Char(' ')) || line.startsWith(QLatin1Char('\t'))) {
            text += QLatin1Char('\n') + line;
            joining = false;
        } else if (line.isEmpty()) {
            continue;
        } else if (joining) {
            text += QLatin1Char(' ') + line;
        } else {
            text += QLatin1Char('\n') + line;
            joining = true;
        }
    }
    return text;
}
