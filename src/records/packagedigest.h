// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "text/compacttext.h"

#include <QByteArray>
#include <QString>

// The digest a package record gives for its file: the strongest of its SHA256, SHA1 and
// MD5sum fields, as APT picks it. Kept as one text, its kind in the first byte and then
// the hex digits, so that a record pays no more for it than for the text alone.
class PackageDigest
{
public:
    // Weakest first, so that a greater kind is a stronger one.
    enum class Kind : quint8 { None, Md5, Sha1, Sha256 };

    PackageDigest() = default;
    PackageDigest(Kind kind, const QString &hex);

    // The kind a control field names ("SHA256", "SHA1", "MD5sum"), None for any other field.
    static Kind kindOfField(const char *name, int nameLength);
    // The field's name, as a record writes it.
    static QString fieldName(Kind kind);
    // The hex digits of a digest of this kind.
    static int hexLength(Kind kind);

    // Takes the field's value when it is stronger than the one kept.
    void offer(Kind kind, const char *value, qint64 length);

    Kind kind() const;
    bool isEmpty() const { return m_text.isEmpty(); }
    // In lower case; a value that is no such digest stays as it was written and matches nothing.
    QByteArray hex() const;
    // The value as the record wrote it.
    QString toString() const;
    // Another text for the same kind (a shortened one to show).
    void setText(const QString &text) { *this = PackageDigest(kind(), text); }

    bool operator==(const PackageDigest &other) const { return m_text == other.m_text; }
    bool operator!=(const PackageDigest &other) const { return !(*this == other); }

private:
    CompactText m_text; // empty, or the kind's digit followed by the value
};
