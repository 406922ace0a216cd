// SPDX-License-Identifier: GPL-3.0-or-later
#include "dpkg/controlparagraphreader.h"

#include <QIODevice>

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

ControlParagraphReader::ControlParagraphReader(Handler &handler, bool commentsAllowed, qint64 maxLineLength)
    : m_handler(handler)
    , m_commentsAllowed(commentsAllowed)
    , m_maxLineLength(maxLineLength)
{
}

void ControlParagraphReader::read(const char *data, qint64 size)
{
    const qint64 used = lines(data, size, true);
    Q_UNUSED(used)
    endParagraph();
}

void ControlParagraphReader::read(QIODevice &device, qint64 blockSize)
{
    blockSize = qMax<qint64>(blockSize, 1);
    QByteArray buffer;
    qint64 kept = 0; // the start of a line that the last block did not end
    for (;;) {
        // A kept line is at most the bound long, so the buffer is too.
        if (buffer.size() < kept + blockSize)
            buffer.resize(int(kept + blockSize));
        const qint64 got = device.read(buffer.data() + kept, blockSize);
        const bool atEnd = got <= 0;
        const qint64 filled = kept + qMax<qint64>(got, 0);
        // Only the new bytes are searched for the end of the kept line.
        const qint64 used = lines(buffer.constData(), filled, atEnd, kept);
        kept = filled - used;
        if (atEnd)
            break;
        // One more byte may be the "\r" that does not count.
        if (kept > m_maxLineLength + 1) {
            // The line is beyond the bound: it is dropped up to its line feed.
            ++m_longLines;
            m_broken = m_inParagraph = true;
            m_skippingLine = true;
            kept = 0;
            continue;
        }
        std::memmove(buffer.data(), buffer.constData() + used, size_t(kept));
    }
    endParagraph();
}

qint64 ControlParagraphReader::lines(const char *data, qint64 size, bool atEnd, qint64 searchFrom)
{
    const char *pos = data;
    const char *const end = data + size;
    const char *search = data + searchFrom;
    while (pos < end) {
        const char *newline = static_cast<const char *>(std::memchr(search, '\n', size_t(end - search)));
        if (!newline && !atEnd)
            break;
        const char *lineEnd = newline ? newline : end;
        if (m_skippingLine) {
            // The rest of a line beyond the bound.
            m_skippingLine = false;
        } else {
            const char *textEnd = (lineEnd > pos && lineEnd[-1] == '\r') ? lineEnd - 1 : lineEnd;
            if (textEnd - pos > m_maxLineLength) {
                ++m_longLines;
                m_broken = m_inParagraph = true;
            } else {
                line(pos, textEnd - pos);
            }
        }
        pos = newline ? newline + 1 : end;
        search = pos;
    }
    if (m_skippingLine) {
        // Nothing of the long line is kept, whatever comes of it.
        return size;
    }
    return pos - data;
}

void ControlParagraphReader::line(const char *text, qint64 length)
{
    qint64 blanks = 0;
    while (blanks < length && isBlank(text[blanks]))
        ++blanks;
    if (blanks == length) {
        endParagraph();
        return;
    }
    if (m_commentsAllowed && text[0] == '#')
        return;
    m_inParagraph = true;
    if (blanks > 0) {
        if (m_haveField)
            m_handler.continuation(text, length);
        return;
    }
    const char *colon = static_cast<const char *>(std::memchr(text, ':', size_t(length)));
    if (!colon || colon == text) {
        m_haveField = false;
        return;
    }
    const char *value = colon + 1;
    const char *valueEnd = text + length;
    while (value < valueEnd && isBlank(*value))
        ++value;
    while (valueEnd > value && isBlank(valueEnd[-1]))
        --valueEnd;
    m_haveField = true;
    m_handler.field(text, int(colon - text), value, valueEnd - value, text, length);
}

void ControlParagraphReader::endParagraph()
{
    if (m_inParagraph)
        m_handler.paragraphEnd(m_broken);
    m_inParagraph = m_haveField = m_broken = false;
}
