// SPDX-License-Identifier: GPL-3.0-or-later
#include "sourcelistreader.h"

#include "textlines.h"

#include <QString>
#include <QVector>

QStringList SourceListReader::parse(const QByteArray &data)
{
    QStringList urls;
    for (const QString &line : TextLines::split(data)) {
        if (line.startsWith(QLatin1Char('#')))
            continue;
        // Only single blanks separate words here; a tab stays inside its word.
        const QVector<QStringRef> words = line.splitRef(QLatin1Char(' '));
        for (const QStringRef &word : words) {
            if (word.startsWith(QLatin1String("http"))) {
                urls.append(word.toString());
                break;
            }
        }
    }
    return urls;
}
