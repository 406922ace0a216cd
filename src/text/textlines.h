// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QStringList>

// UTF-8 text cut into lines as a text stream reads them: "\n" or "\r\n" ends a line,
// and a final line feed opens no further empty line.
class TextLines
{
public:
    static QStringList split(const QByteArray &data);

    // UTF-8 to a string; plain ASCII, by far the most common text here, takes the fast road.
    static QString decode(const char *text, qint64 length);
    static bool isAscii(const char *text, qint64 length);
};
