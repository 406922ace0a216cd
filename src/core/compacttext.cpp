// SPDX-License-Identifier: GPL-3.0-or-later
#include "compacttext.h"

#include "textlines.h"

// Holds a text as UTF-8 bytes and decodes it to a QString only on request. A null text stays apart
// from an empty one: null bytes stand for a null string and come back as one, which is why the
// factories taking bytes alone turn a null array into an empty one.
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
    CompactText result;
    // Bytes that are no UTF-8 read as the string would have read them; kept as they are.
    result.m_utf8 = QByteArray(text, int(length));
    if (result.m_utf8.isNull())
        result.m_utf8 = QByteArray("");
    return result;
}

CompactText CompactText::fromUtf8(const QByteArray &utf8)
{
    CompactText result;
    result.m_utf8 = utf8.isNull() ? QByteArray("") : utf8;
    return result;
}

CompactText CompactText::fromUtf8(const QByteArray &prefix, const char *text, qint64 length)
{
    CompactText result;
    result.m_utf8.reserve(prefix.size() + int(length));
    result.m_utf8.append(prefix);
    result.m_utf8.append(text, int(length));
    return result;
}

QString CompactText::toString() const
{
    if (m_utf8.isNull())
        return QString();
    return TextLines::decode(m_utf8.constData(), m_utf8.size());
}

int CompactText::size() const
{
    // Counts UTF-16 units as QString does: in ASCII each byte is one, while other text is decoded
    // first.
    return TextLines::isAscii(m_utf8.constData(), m_utf8.size()) ? m_utf8.size() : toString().size();
}
