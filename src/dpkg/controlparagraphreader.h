// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <cstring>

class QIODevice;

// The one reader of Debian control data: dpkg's status file, APT's package lists and
// Translation files, deb822 source lists and a package's control record. It cuts the bytes
// into paragraphs of fields as dpkg does:
// - paragraphs are separated by lines that are empty or hold only blanks and tabs;
// - a field line is a name, a colon and the value; names compare without regard to case,
//   and blanks around the value do not count;
// - a line that starts with a blank or a tab continues the field before it;
// - "\r" before a line feed is dropped; a line without a colon is passed over;
// - where comments are allowed (source lists), a line that starts with "#" is one.
// A line longer than the bound is not kept: the paragraph that holds it is handed over as
// broken. Input is read in blocks and each byte looked at once, however long a line is.
class ControlParagraphReader
{
public:
    static constexpr qint64 kMaxLineLength = 1 << 20;

    class Handler
    {
    public:
        virtual ~Handler() = default;
        // A field's first line. line is the whole line as written (without its line feed).
        virtual void field(const char *name, int nameLength, const char *value, qint64 valueLength, const char *line,
                           qint64 lineLength) = 0;
        // A continuation line of the last field, as written, its leading blank included.
        virtual void continuation(const char *line, qint64 length) = 0;
        // The end of a paragraph that held at least one line. broken: one of its lines was
        // beyond the bound and has been left out.
        virtual void paragraphEnd(bool broken) = 0;
    };

    explicit ControlParagraphReader(Handler &handler, bool commentsAllowed = false,
                                    qint64 maxLineLength = kMaxLineLength);

    // All of data, as one whole input.
    void read(const char *data, qint64 size);
    // The device to its end, in blocks of blockSize bytes.
    void read(QIODevice &device, qint64 blockSize = 1 << 20);

    // Lines beyond the bound, in all input read so far.
    int longLines() const { return m_longLines; }

    // Whether a field name is key, without regard to case.
    template<int N> static bool nameIs(const char *name, int length, const char (&key)[N])
    {
        return length == N - 1 && equalsIgnoringCase(name, key, N - 1);
    }
    // Inline: the parsers ask it for nearly every field of tens of thousands of records.
    static bool equalsIgnoringCase(const char *a, const char *b, int length)
    {
        // Names are nearly always written as the key is.
        if (std::memcmp(a, b, size_t(length)) == 0)
            return true;
        for (int i = 0; i < length; ++i) {
            if (lower(a[i]) != lower(b[i]))
                return false;
        }
        return true;
    }

private:
    static char lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c | 0x20) : c; }
    // The complete lines of [data, data + size); returns how many bytes they took. At the
    // end of the input a last line without line feed counts too. The first searchFrom bytes
    // are known to hold no line feed.
    qint64 lines(const char *data, qint64 size, bool atEnd, qint64 searchFrom = 0);
    void line(const char *text, qint64 length);
    void endParagraph();

    Handler &m_handler;
    const bool m_commentsAllowed;
    const qint64 m_maxLineLength;
    bool m_inParagraph = false;
    bool m_haveField = false;
    bool m_broken = false;
    bool m_skippingLine = false; // within a line beyond the bound
    int m_longLines = 0;
};
