// SPDX-License-Identifier: GPL-3.0-or-later
#include "installedfiles.h"

#include "textlines.h"

#include <cstring>

// Keeps a list of lines either as raw text in m_text or already split in m_lines. Readers use
// m_text whenever it is not empty, so whatever changes m_lines must also clear m_text, or the
// change would not show.
InstalledFiles &InstalledFiles::operator=(const QStringList &lines)
{
    m_text.clear();
    m_lines = lines;
    return *this;
}

InstalledFiles InstalledFiles::fromText(const QByteArray &text)
{
    InstalledFiles files;
    files.m_text = text;
    // A file read in blocks leaves room behind its end; kept for long, it is given back.
    files.m_text.squeeze();
    return files;
}

QStringList InstalledFiles::toList() const
{
    return m_text.isEmpty() ? m_lines : TextLines::split(m_text);
}

QStringList InstalledFiles::linesEndingWith(const QByteArray &suffix) const
{
    if (m_text.isEmpty()) {
        QStringList found;
        const QString text = QString::fromLatin1(suffix);
        for (const QString &line : m_lines) {
            if (line.endsWith(text))
                found.append(line);
        }
        return found;
    }
    // Lines are compared as bytes and only matches are decoded, which spares building a string for
    // each line.
    QStringList found;
    const char *pos = m_text.constData();
    const char *const end = pos + m_text.size();
    const auto length = size_t(suffix.size());
    while (pos < end) {
        const char *newline = static_cast<const char *>(std::memchr(pos, '\n', size_t(end - pos)));
        const char *lineEnd = newline ? newline : end;
        const char *textEnd = (lineEnd > pos && lineEnd[-1] == '\r') ? lineEnd - 1 : lineEnd;
        // The length test comes first: on a line shorter than the suffix, textEnd - length would
        // point before the line.
        if (size_t(textEnd - pos) >= length && std::memcmp(textEnd - length, suffix.constData(), length) == 0)
            found.append(TextLines::decode(pos, textEnd - pos));
        pos = newline ? newline + 1 : end;
    }
    return found;
}

int InstalledFiles::size() const
{
    if (m_text.isEmpty())
        return m_lines.size();
    // As TextLines cuts them: every line feed ends one, and text after the last is one more.
    const int feeds = m_text.count('\n');
    // "a\nb" has one line feed and two lines; "a\nb\n" has two of each.
    return m_text.endsWith('\n') ? feeds : feeds + 1;
}

void InstalledFiles::append(const QString &line)
{
    // The lines must be taken before m_text is cleared.
    m_lines = toList();
    m_text.clear();
    m_lines.append(line);
}

void InstalledFiles::clear()
{
    m_text.clear();
    m_lines.clear();
}
