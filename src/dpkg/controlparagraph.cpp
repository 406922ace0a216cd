// SPDX-License-Identifier: GPL-3.0-or-later
#include "dpkg/controlparagraph.h"

#include "dpkg/controlparagraphreader.h"

// Picks one paragraph out of control data. findPackage() and first() put a Finder behind a
// ControlParagraphReader, which reports fields, continuation lines and paragraph ends in input
// order. The Finder gathers a paragraph in m_current and judges it at its end, since Package and
// Architecture may stand anywhere in it; the first match is copied to result and later ones are
// ignored.
class ControlParagraph::Finder : public ControlParagraphReader::Handler
{
public:
    Finder(const QByteArray &pkgName, const QByteArray &arch, bool anyPackage = false)
        : m_pkgName(pkgName)
        , m_arch(arch)
        , m_anyPackage(anyPackage)
    {
    }

    void field(const char *name, int nameLength, const char *value, qint64 valueLength, const char *line,
               qint64 lineLength) override
    {
        // The reader has no way to stop early, so after a match the rest of the data is still
        // parsed but not stored.
        if (m_found)
            return;
        m_current.m_fields.append({QByteArray(name, nameLength), QByteArray(value, int(valueLength)),
                                   QByteArray(line, int(lineLength)) + '\n'});
    }

    void continuation(const char *line, qint64 length) override
    {
        if (!m_found && !m_current.m_fields.isEmpty())
            m_current.m_fields.last().text += QByteArray(line, int(length)) + '\n';
    }

    void paragraphEnd(bool broken) override
    {
        // A broken paragraph lacks a line, so even one that matches is passed over and the search
        // goes on.
        if (!m_found && !broken && (m_anyPackage || m_current.value("Package") == m_pkgName)
            && (m_arch.isEmpty() || m_current.value("Architecture") == m_arch)) {
            m_found = true;
            result = m_current;
        }
        m_current = ControlParagraph();
    }

    ControlParagraph result;

private:
    const QByteArray m_pkgName;
    const QByteArray m_arch;
    const bool m_anyPackage;
    ControlParagraph m_current;
    bool m_found = false;
};

ControlParagraph ControlParagraph::findPackage(const QByteArray &data, const QByteArray &pkgName,
                                               const QByteArray &arch)
{
    Finder finder(pkgName, arch);
    ControlParagraphReader reader(finder);
    reader.read(data.constData(), data.size());
    return finder.result;
}

ControlParagraph ControlParagraph::first(const QByteArray &data)
{
    Finder finder(QByteArray(), QByteArray(), true);
    ControlParagraphReader reader(finder);
    reader.read(data.constData(), data.size());
    return finder.result;
}

// Where a name is repeated, the first field wins. Sizes are compared first because
// equalsIgnoringCase() reads the same number of bytes from both names.
QByteArray ControlParagraph::value(const QByteArray &name) const
{
    for (const Field &field : m_fields) {
        if (field.name.size() == name.size()
            && ControlParagraphReader::equalsIgnoringCase(field.name.constData(), name.constData(), name.size()))
            return field.value;
    }
    return QByteArray();
}
