// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/compacttext.h"

#include "text/textlines.h"

CompactText::CompactText(const QString &text)
    : m_utf8(text.isNull() ? QByteArray() : text.toUtf8())
{
}

CompactText &CompactText::operator=(const QString &text)
{
    m_utf8 = text.isNull() ? QByteArray() : text.toUtf8();
    return *this;
}

CompactText CompactText::fromUtf8(const char *text, qint64 length)
{
    return fromUtf8(QByteArray(text, int(length)));
}

CompactText CompactText::fromUtf8(const QByteArray &utf8)
{
    CompactText result;
    // Bytes that are no UTF-8 read as the string would have read them; kept as they are.
    // An empty value is a text still, not none.
    result.m_utf8 = utf8.isNull() ? QByteArray("") : utf8;
    return result;
}

CompactText CompactText::fromUtf8(const QByteArray &prefix, const char *text, qint64 length)
{
    QByteArray bytes;
    bytes.reserve(prefix.size() + int(length));
    bytes.append(prefix);
    bytes.append(text, int(length));
    return fromUtf8(bytes);
}

QString CompactText::toString() const
{
    if (m_utf8.isNull())
        return QString();
    return TextLines::decode(m_utf8.constData(), m_utf8.size());
}

int CompactText::size() const
{
    return TextLines::isAscii(m_utf8.constData(), m_utf8.size()) ? m_utf8.size() : toString().size();
}
