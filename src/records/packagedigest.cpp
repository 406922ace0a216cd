// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/packagedigest.h"

#include <cstring>

// Keeps one digest as a single text, the kind's number as a digit and then the value, so SHA1 is
// stored as "2" and its hex digits. Fields of a record can be offered in whatever order they come:
// kindOfField() names the kind and offer() keeps the strongest. An empty text means no digest.
PackageDigest::PackageDigest(Kind kind, const QString &hex)
{
    // Without a kind or a value nothing is stored, so a lone prefix digit never makes isEmpty()
    // false.
    if (kind != Kind::None && !hex.isEmpty())
        m_text = QString(QLatin1Char(char('0' + int(kind)))) + hex;
}

PackageDigest::Kind PackageDigest::kind() const
{
    return m_text.isEmpty() ? Kind::None : Kind(m_text.utf8().at(0) - '0');
}

QString PackageDigest::toString() const
{
    return QString::fromUtf8(m_text.utf8().mid(1));
}

PackageDigest::Kind PackageDigest::kindOfField(const char *name, int nameLength)
{
    // The lengths must agree before the bytes are compared, so the name needs no terminating null
    // and "SHA2567" is not taken for SHA256. Case is ignored.
    const auto is = [name, nameLength](const char *field) {
        return int(std::strlen(field)) == nameLength && qstrnicmp(name, field, uint(nameLength)) == 0;
    };
    if (is("SHA256"))
        return Kind::Sha256;
    if (is("SHA1"))
        return Kind::Sha1;
    if (is("MD5sum"))
        return Kind::Md5;
    return Kind::None;
}

QString PackageDigest::fieldName(Kind kind)
{
    switch (kind) {
    case Kind::Sha256:
        return QStringLiteral("SHA256");
    case Kind::Sha1:
        return QStringLiteral("SHA1");
    case Kind::Md5:
        return QStringLiteral("MD5sum");
    case Kind::None:
        break;
    }
    return QString();
}

int PackageDigest::hexLength(Kind kind)
{
    switch (kind) {
    case Kind::Sha256:
        return 64;
    case Kind::Sha1:
        return 40;
    case Kind::Md5:
        return 32;
    case Kind::None:
        break;
    }
    return 0;
}

// Of two values of the same kind the first stays. After SHA1 (2), an MD5sum (1) is ignored and a
// SHA256 (3) replaces it.
void PackageDigest::offer(Kind kind, const char *value, qint64 length)
{
    // An empty field gives nothing to check against: a weaker digest that is there counts.
    if (kind <= this->kind() || kind == Kind::None || length <= 0)
        return;
    const char prefix = char('0' + int(kind));
    m_text = CompactText::fromUtf8(QByteArray::fromRawData(&prefix, 1), value, length);
}

QByteArray PackageDigest::hex() const
{
    return toString().trimmed().toLower().toUtf8();
}
