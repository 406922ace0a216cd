// SPDX-License-Identifier: GPL-3.0-or-later
#include "apt/sourcelistreader.h"

#include "apt/aptlistname.h"
#include "dpkg/controlparagraphreader.h"
#include "io/regularfile.h"
#include "io/systempaths.h"
#include "text/textlines.h"

#include <QRegularExpression>
#include <QString>
#include <QUrl>

namespace {

// Collects repository addresses from APT's source lists and turns an address into the base that
// packages are downloaded from. One-line files are taken apart word by word with nextWord(), which
// moves a position along the line; deb822 files go through ControlParagraphReader, which calls
// StanzaHandler back for each field and stanza end. Both ways give the addresses as written, in
// file order and with duplicates kept. downloadBase() is a separate step on one address, and reads
// a file only for mirror lists.
constexpr qint64 kMaxMirrorListSize = Q_INT64_C(4) * 1024 * 1024;

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// The next word from pos on: blanks inside [...] and "..." do not end it, as in
// "cdrom:[Debian GNU/Linux 12]/".
QString nextWord(const QString &line, int &pos)
{
    // pos is the caller's and is left behind the word, so that repeated calls walk the line; at
    // its end they give an empty word.
    while (pos < line.size() && isBlank(line.at(pos)))
        ++pos;
    const int start = pos;
    // The character that ends the open bracket or quotes; null outside of them.
    QChar closing;
    while (pos < line.size()) {
        const QChar c = line.at(pos);
        if (!closing.isNull()) {
            // Only the awaited character closes, so brackets do not nest and a quote inside them
            // is plain text. Left unclosed, the word runs to the end of the line.
            if (c == closing)
                closing = QChar();
        } else if (isBlank(c)) {
            break;
        } else if (c == QLatin1Char('[')) {
            closing = QLatin1Char(']');
        } else if (c == QLatin1Char('"')) {
            closing = QLatin1Char('"');
        }
        ++pos;
    }
    return line.mid(start, pos - start);
}

bool namesBinaryOrSource(const QStringList &types)
{
    return types.contains(QLatin1String("deb")) || types.contains(QLatin1String("deb-src"));
}

// Gathers the three fields of a stanza that matter and decides at its end, as they may come in any
// order. The list it adds to is the caller's and must outlive it.
class StanzaHandler : public ControlParagraphReader::Handler
{
public:
    explicit StanzaHandler(QStringList &uris)
        : m_uris(uris)
    {
    }

    void field(const char *name, int nameLength, const char *value, qint64 length, const char *, qint64) override
    {
        // Cleared first, so that the continuation lines of a field not wanted here are not added
        // to the one before it.
        m_current = nullptr;
        if (ControlParagraphReader::nameIs(name, nameLength, "Types"))
            m_current = &m_types;
        else if (ControlParagraphReader::nameIs(name, nameLength, "URIs"))
            m_current = &m_addresses;
        else if (ControlParagraphReader::nameIs(name, nameLength, "Enabled"))
            m_current = &m_enabled;
        if (m_current)
            *m_current = QString::fromUtf8(value, int(length));
    }

    void continuation(const char *line, qint64 length) override
    {
        // The space keeps addresses on separate lines apart for the later split at blanks.
        if (m_current)
            *m_current += QLatin1Char(' ') + QString::fromUtf8(line, int(length));
    }

    void paragraphEnd(bool broken) override
    {
        static const QRegularExpression blanks(QStringLiteral("\\s+"));
        const QString enabled = m_enabled.trimmed().toLower();
        // Only these words switch a stanza off; a missing Enabled field leaves it on.
        const bool disabled = enabled == QLatin1String("no") || enabled == QLatin1String("false")
                              || enabled == QLatin1String("off") || enabled == QLatin1String("0");
        if (!broken && !disabled && namesBinaryOrSource(m_types.split(blanks, Qt::SkipEmptyParts)))
            m_uris += m_addresses.split(blanks, Qt::SkipEmptyParts);
        // Emptied after every stanza, passed over or not, so that the next one does not inherit an
        // "Enabled: no" or an address.
        m_types.clear();
        m_addresses.clear();
        m_enabled.clear();
        m_current = nullptr;
    }

private:
    QStringList &m_uris;
    QString m_types;
    QString m_addresses;
    QString m_enabled;
    // Points to one of the three members above, or is null while the current field is not wanted.
    QString *m_current = nullptr;
};

} // namespace

QStringList SourceListReader::parse(const QByteArray &data)
{
    QStringList uris;
    for (QString line : TextLines::split(data)) {
        // Cut before the words are read, so a line that is all comment has no type and is passed
        // over.
        const int comment = line.indexOf(QLatin1Char('#'));
        if (comment >= 0)
            line.truncate(comment);
        int pos = 0;
        const QString type = nextWord(line, pos);
        if (type != QLatin1String("deb") && type != QLatin1String("deb-src"))
            continue;
        while (pos < line.size() && isBlank(line.at(pos)))
            ++pos;
        if (pos < line.size() && line.at(pos) == QLatin1Char('[')) {
            // Options, up to their closing bracket.
            const int close = line.indexOf(QLatin1Char(']'), pos);
            // Without the closing bracket, there is no telling where the address begins.
            if (close < 0)
                continue;
            pos = close + 1;
        }
        const QString uri = nextWord(line, pos);
        const QString suite = nextWord(line, pos);
        // An address without a suite is not a full entry; components are not asked for.
        if (!uri.isEmpty() && !suite.isEmpty())
            uris.append(uri);
    }
    return uris;
}

QStringList SourceListReader::parseDeb822(const QByteArray &data)
{
    QStringList uris;
    // The handler fills uris through its reference while read() runs.
    StanzaHandler handler(uris);
    ControlParagraphReader reader(handler, true);
    reader.read(data.constData(), data.size());
    return uris;
}

QStringList SourceListReader::parse(const QByteArray &data, const QString &fileName)
{
    return fileName.endsWith(QLatin1String(".sources")) ? parseDeb822(data) : parse(data);
}

bool SourceListReader::isSourceFileName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_.-]+\\.(list|sources)$"));
    return pattern.match(name).hasMatch();
}

QString SourceListReader::downloadBase(const QString &uri, const SystemPaths &paths)
{
    QString base;
    const QString scheme = uri.section(QLatin1Char(':'), 0, 0).toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        base = uri;
    } else if (scheme.startsWith(QLatin1String("mirror+"))) {
        // "mirror+file:/etc/mirrors" leaves "file:/etc/mirrors", the address of the list itself.
        const QString list = uri.mid(int(qstrlen("mirror+")));
        QString path;
        if (scheme == QLatin1String("mirror+file"))
            path = paths.hostPath(QUrl(list).toLocalFile());
        else if (scheme == QLatin1String("mirror+http") || scheme == QLatin1String("mirror+https"))
            path = paths.aptListsDir + QStringLiteral("/auxfiles/") + AptListName::fileNameForm(list);
        QByteArray mirrors;
        QString error;
        // The path is empty for other mirror kinds. Like a list that cannot be read, that leaves
        // the base empty.
        if (!path.isEmpty() && RegularFile::read(path, kMaxMirrorListSize, mirrors, error))
            base = firstMirror(mirrors);
    }
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

QString SourceListReader::firstMirror(const QByteArray &mirrorList)
{
    for (const QString &line : TextLines::split(mirrorList)) {
        int pos = 0;
        // The word ends at the tab, which leaves out the "key:value" parts behind the address.
        QString word = nextWord(line, pos);
        if (word.startsWith(QLatin1String("http://")) || word.startsWith(QLatin1String("https://")))
            return word;
    }
    return QString();
}
