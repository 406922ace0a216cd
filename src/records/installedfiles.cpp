// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/installedfiles.h"

#include "text/textlines.h"

#include <cstring>

// Holds a package's file list in one shared block, either as the raw bytes of dpkg's list or as
// strings, and null when there are no files. An empty text field is what marks the string form, so
// the readers test it before choosing a branch. Strings are made from the bytes anew at each call
// and not kept.
InstalledFiles::InstalledFiles(const QStringList &lines)
{
    *this = lines;
}

InstalledFiles &InstalledFiles::operator=(const QStringList &lines)
{
    if (lines.isEmpty()) {
        d = nullptr;
        return *this;
    }
    // A new block instead of a change to the old one: copies that share the old block keep their
    // lines.
    d = new Data;
    d->lines = lines;
    return *this;
}

InstalledFiles InstalledFiles::fromText(const QByteArray &text)
{
    InstalledFiles files;
    if (text.isEmpty())
        return files;
    files.d = new Data;
    files.d->text = text;
    // A file read in blocks leaves room behind its end; kept for long, it is given back.
    files.d->text.squeeze();
    return files;
}

QStringList InstalledFiles::toList() const
{
    if (!d)
        return {};
    return d->text.isEmpty() ? d->lines : TextLines::split(d->text);
}

QStringList InstalledFiles::linesEndingWith(const QByteArray &suffix) const
{
    QStringList found;
    if (!d)
        return found;
    if (d->text.isEmpty()) {
        const QString text = QString::fromLatin1(suffix);
        for (const QString &line : d->lines) {
            if (line.endsWith(text))
                found.append(line);
        }
        return found;
    }
    // The raw bytes are searched directly, and only a line that matches is decoded into a string.
    const char *pos = d->text.constData();
    const char *const end = pos + d->text.size();
    const auto length = size_t(suffix.size());
    while (pos < end) {
        const char *newline = static_cast<const char *>(std::memchr(pos, '\n', size_t(end - pos)));
        const char *lineEnd = newline ? newline : end;
        // A carriage return before the line feed is not part of the line, so "a.desktop\r\n" still
        // ends with ".desktop".
        const char *textEnd = (lineEnd > pos && lineEnd[-1] == '\r') ? lineEnd - 1 : lineEnd;
        // The length test comes first; without it a line shorter than the suffix would be compared
        // from before its start.
        if (size_t(textEnd - pos) >= length && std::memcmp(textEnd - length, suffix.constData(), length) == 0)
            found.append(TextLines::decode(pos, textEnd - pos));
        pos = newline ? newline + 1 : end;
    }
    return found;
}

int InstalledFiles::size() const
{
    if (!d)
        return 0;
    if (d->text.isEmpty())
        return d->lines.size();
    // As TextLines cuts them: every line feed ends one, and text after the last is one more.
    const int feeds = d->text.count('\n');
    // "a\nb" has one feed and two lines, "a\nb\n" two feeds and two lines.
    return d->text.endsWith('\n') ? feeds : feeds + 1;
}

void InstalledFiles::append(const QString &line)
{
    // Appending moves the list to the string form, so text() is empty from then on.
    QStringList lines = toList();
    lines.append(line);
    *this = lines;
}

void InstalledFiles::clear()
{
    d = nullptr;
}
