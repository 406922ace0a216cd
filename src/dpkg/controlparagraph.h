// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>

// One paragraph of Debian control data with its fields as written, read through the one
// paragraph reader: the package builder takes a package's record of dpkg's status file from it.
class ControlParagraph
{
public:
    struct Field
    {
        QByteArray name;  // as written
        QByteArray value; // of the first line, without blanks around it
        QByteArray text;  // the field's lines as written, each ended by "\n"
    };

    // The first paragraph of data whose Package is pkgName and, when arch is not empty,
    // whose Architecture is arch; an empty one when there is none.
    static ControlParagraph findPackage(const QByteArray &data, const QByteArray &pkgName, const QByteArray &arch);
    // The first whole paragraph of data, whatever its package: a package file's control file.
    static ControlParagraph first(const QByteArray &data);

    bool isEmpty() const { return m_fields.isEmpty(); }
    const QList<Field> &fields() const { return m_fields; }
    // The value of the field called name (in any case); empty when there is none.
    QByteArray value(const QByteArray &name) const;

private:
    class Finder;
    QList<Field> m_fields;
};
