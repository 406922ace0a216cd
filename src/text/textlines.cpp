// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/textlines.h"

#include <QString>

#include <cstring>

// Finds each line feed with memchr, drops one carriage return before it, and hands the bytes to
// decode(). Pure ASCII reads the same as Latin-1, so isAscii() decides whether the UTF-8 decoder
// is needed.
QStringList TextLines::split(const QByteArray &data)
{
    QStringList lines;
    const char *pos = data.constData();
    const char *const end = pos + data.size();
    while (pos < end) {
        const char *newline = static_cast<const char *>(std::memchr(pos, '\n', size_t(end - pos)));
        const char *lineEnd = newline ? newline : end;
        const char *textEnd = (lineEnd > pos && lineEnd[-1] == '\r') ? lineEnd - 1 : lineEnd;
        lines.append(decode(pos, textEnd - pos));
        pos = newline ? newline + 1 : end;
    }
    return lines;
}

QString TextLines::decode(const char *text, qint64 length)
{
    return isAscii(text, length) ? QString::fromLatin1(text, int(length)) : QString::fromUtf8(text, int(length));
}

bool TextLines::isAscii(const char *text, qint64 length)
{
    qint64 i = 0;
    for (; i + 8 <= length; i += 8) {
        quint64 word;
        std::memcpy(&word, text + i, sizeof word);
        // The mask takes the top bit of all eight bytes at once, so byte order does not matter.
        if (word & 0x8080808080808080ULL)
            return false;
    }
    for (; i < length; ++i) {
        if (uchar(text[i]) >= 0x80)
            return false;
    }
    return true;
}
