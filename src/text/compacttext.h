// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// A text kept as its UTF-8 bytes and made a string when asked for. The long descriptions
// of tens of thousands of packages are nearly all plain ASCII: so kept they take half the
// room of strings, and few are ever shown.
class CompactText
{
public:
    CompactText() = default;
    CompactText(const QString &text);   // NOLINT(google-explicit-constructor): stands for the string
    CompactText(const char *) = delete; // say which encoding: fromUtf8() or a QString
    CompactText &operator=(const QString &text);

    static CompactText fromUtf8(const char *text, qint64 length);
    // Shares the bytes.
    static CompactText fromUtf8(const QByteArray &utf8);
    // prefix followed by text, in one allocation.
    static CompactText fromUtf8(const QByteArray &prefix, const char *text, qint64 length);

    QString toString() const;
    operator QString() const { return toString(); } // NOLINT(google-explicit-constructor)

    // The bytes as kept, shared.
    const QByteArray &utf8() const { return m_utf8; }
    bool isNull() const { return m_utf8.isNull(); }
    bool isEmpty() const { return m_utf8.isEmpty(); }
    // In UTF-16 units, as the string's.
    int size() const;

    bool operator==(const CompactText &other) const { return m_utf8 == other.m_utf8; }
    bool operator!=(const CompactText &other) const { return m_utf8 != other.m_utf8; }
    bool operator==(const QString &text) const { return toString() == text; }
    bool operator!=(const QString &text) const { return toString() != text; }

private:
    QByteArray m_utf8;
};
