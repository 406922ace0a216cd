// SPDX-License-Identifier: GPL-3.0-or-later
#include "apt/controlrecordparser.h"

#include "apt/aptlistname.h"
#include "apt/descriptiontranslations.h"
#include "dpkg/controlparagraphreader.h"
#include "text/textlines.h"

#include <QHash>
#include <QIODevice>
#include <QUrl>

#include <cstring>
#include <limits>
#include <utility>

namespace {

using Reader = ControlParagraphReader;

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A decimal number as QString::toLongLong reads it (blanks around it, a sign); 0 when
// the text is no number or does not fit 64 bits.
qint64 toNumber(const char *text, qint64 length)
{
    const char *pos = text;
    const char *end = text + length;
    while (pos < end && isSpace(*pos))
        ++pos;
    while (end > pos && isSpace(end[-1]))
        --end;
    bool negative = false;
    if (pos < end && (*pos == '+' || *pos == '-'))
        negative = *pos++ == '-';
    if (pos == end)
        return 0;
    quint64 value = 0;
    const quint64 limit =
        negative ? quint64(std::numeric_limits<qint64>::max()) + 1 : quint64(std::numeric_limits<qint64>::max());
    for (; pos < end; ++pos) {
        if (*pos < '0' || *pos > '9')
            return 0;
        const unsigned digit = unsigned(*pos - '0');
        if (value > (limit - digit) / 10)
            return 0;
        value = value * 10 + digit;
    }
    return negative ? qint64(0 - value) : qint64(value);
}

// Neighbouring records (the binaries of one source package) often repeat a value, and a
// team's name or a common dependency recurs all over a part of the list; such records then
// share one string instead of each holding a copy.
template<typename Value> class RepeatedText
{
public:
    explicit RepeatedText(bool remembered = false)
        : m_remembered(remembered)
    {
        // Room for the values of a few thousand records at once.
        if (remembered)
            m_seen.reserve(2048);
        for (Slot &slot : m_slots)
            slot.bytes.reserve(64);
    }

    Value get(const char *text, qint64 length)
    {
        for (Slot &slot : m_slots) {
            if (slot.bytes.size() == length && std::memcmp(slot.bytes.constData(), text, size_t(length)) == 0)
                return slot.value;
        }
        Slot &oldest = m_slots[m_next];
        m_next = 1 - m_next;
        if (m_remembered) {
            // A value met before costs no allocation: it is looked up by the bytes where they lie.
            const auto found = m_seen.constFind(QByteArray::fromRawData(text, int(length)));
            if (found != m_seen.constEnd()) {
                oldest.bytes = found.key();
                oldest.value = found.value();
                return oldest.value;
            }
        }
        // Bytes that no value or table shares keep their room for the next one.
        if (oldest.bytes.isDetached()) {
            oldest.bytes.resize(0);
            oldest.bytes.append(text, int(length));
        } else {
            oldest.bytes = QByteArray(text, int(length));
        }
        oldest.value = valueOf(oldest.bytes);
        if (m_remembered)
            m_seen.insert(oldest.bytes, oldest.value);
        return oldest.value;
    }

private:
    static Value valueOf(const QByteArray &bytes);

    struct Slot
    {
        QByteArray bytes;
        Value value;
    };
    Slot m_slots[2];
    int m_next = 0;
    bool m_remembered;
    // Every value met so far, for the fields where values recur far apart.
    QHash<QByteArray, Value> m_seen;
};

template<> QString RepeatedText<QString>::valueOf(const QByteArray &bytes)
{
    return TextLines::decode(bytes.constData(), bytes.size());
}

// The value shares the bytes read.
template<> CompactText RepeatedText<CompactText>::valueOf(const QByteArray &bytes)
{
    return CompactText::fromUtf8(bytes);
}

enum class Status {
    Installed,
    NotInstalled,
    Invalid,
};

bool isOneOf(const QByteArray &word, std::initializer_list<const char *> words)
{
    for (const char *w : words) {
        if (word == w)
            return true;
    }
    return false;
}

// dpkg's "want flag state"; the package is on the disk unless its state says otherwise.
Status statusOf(const char *text, qint64 length)
{
    // A copy: simplified() of a temporary works in place, and raw data would be overwritten.
    const QList<QByteArray> words = QByteArray(text, int(length)).simplified().split(' ');
    if (words.size() != 3 || !isOneOf(words.at(0), {"unknown", "install", "hold", "deinstall", "purge"})
        || !isOneOf(words.at(1), {"ok", "reinstreq"})
        || !isOneOf(words.at(2), {"not-installed", "config-files", "half-installed", "unpacked", "half-configured",
                                  "triggers-awaited", "triggers-pending", "installed"}))
        return Status::Invalid;
    const QByteArray &state = words.at(2);
    return (state == "not-installed" || state == "config-files") ? Status::NotInstalled : Status::Installed;
}

class RecordHandler : public Reader::Handler
{
public:
    RecordHandler(const QString &repositoryUrl, const ControlRecordParser::Sink &sink,
                  const DescriptionTranslations *translations, ControlRecordParser::Outcome &outcome)
        : m_urlPrefix(repositoryUrl.isEmpty() ? QByteArray() : repositoryUrl.toUtf8() + '/')
        , m_sink(sink)
        , m_translations(translations)
        , m_outcome(outcome)
    {
        // Reserved room stays through resize(0): scratch arrays, not an allocation a record.
        m_description.reserve(4096);
        m_descriptionMd5.reserve(64);
    }

    void field(const char *name, int nameLength, const char *value, qint64 length, const char *, qint64) override
    {
        m_inDescription = false;
        // Most fields of a package list are not read: the first letter sorts out the few candidates.
        switch (name[0] | 0x20) {
        case 'a':
            if (Reader::nameIs(name, nameLength, "Architecture"))
                m_record.arch = m_arch.get(value, length);
            break;
        case 'd':
            if (Reader::nameIs(name, nameLength, "Depends")) {
                m_record.depends = m_depends.get(value, length);
            } else if (Reader::nameIs(name, nameLength, "Description")) {
                m_description.resize(0);
                m_description.append(value, int(length));
                m_description.append('\n');
                m_haveDescription = m_inDescription = true;
            } else if (Reader::nameIs(name, nameLength, "Description-md5")) {
                m_descriptionMd5.resize(0);
                m_descriptionMd5.append(value, int(length));
            }
            break;
        case 'e':
            if (Reader::nameIs(name, nameLength, "Essential"))
                m_record.essential = length == 3 && std::memcmp(value, "yes", 3) == 0;
            break;
        case 'f':
            if (Reader::nameIs(name, nameLength, "Filename"))
                m_filename = m_urlPrefix.isEmpty() ? CompactText() : CompactText::fromUtf8(m_urlPrefix, value, length);
            break;
        case 'h':
            if (Reader::nameIs(name, nameLength, "Homepage"))
                m_record.homepage = m_homepage.get(value, length);
            break;
        case 'i':
            if (Reader::nameIs(name, nameLength, "Installed-Size"))
                m_record.installedSize = toNumber(value, length);
            break;
        case 'm':
            if (Reader::nameIs(name, nameLength, "Maintainer"))
                m_record.maintainer = m_maintainer.get(value, length);
            else if (Reader::nameIs(name, nameLength, "MD5sum"))
                m_record.digest.offer(PackageDigest::Kind::Md5, value, length);
            break;
        case 'p':
            if (Reader::nameIs(name, nameLength, "Package"))
                m_record.pkgName = TextLines::decode(value, length);
            else if (Reader::nameIs(name, nameLength, "Priority"))
                m_record.priority = m_priority.get(value, length);
            break;
        case 's':
            if (Reader::nameIs(name, nameLength, "Size")) {
                m_record.pkgSize = toNumber(value, length);
            } else if (Reader::nameIs(name, nameLength, "SHA256") || Reader::nameIs(name, nameLength, "SHA1")) {
                m_record.digest.offer(PackageDigest::kindOfField(name, nameLength), value, length);
            } else if (Reader::nameIs(name, nameLength, "Status")) {
                m_status = statusOf(value, length);
            }
            break;
        case 'v':
            if (Reader::nameIs(name, nameLength, "Version"))
                m_record.version = m_version.get(value, length);
            break;
        default:
            break;
        }
    }

    void continuation(const char *line, qint64 length) override
    {
        // Only the description's lines are kept, each with its leading blank, joined as
        // they stand; any other field line before them ends the description.
        if (m_inDescription)
            m_description.append(line, int(length));
    }

    void paragraphEnd(bool broken) override
    {
        if (m_status == Status::Invalid && !broken)
            m_outcome.invalidStatus.append(m_record.pkgName);
        // A paragraph without a name is no package.
        if (!broken && m_status == Status::Installed && !m_record.pkgName.isEmpty()) {
            m_record.downloadUrl = m_filename;
            // A translated text takes the place of the list's own, which is then not decoded.
            if (m_translations && !m_descriptionMd5.isEmpty()) {
                const CompactText translated = m_translations->find(m_record.pkgName, m_descriptionMd5);
                if (!translated.isNull()) {
                    m_record.description = translated;
                    m_record.descriptionTranslated = true;
                }
            }
            if (m_haveDescription && !m_record.descriptionTranslated)
                m_record.description = CompactText::fromUtf8(m_description.constData(), m_description.size());
            m_sink(m_record);
        }
        m_record = AM::PkgInfo();
        m_filename = CompactText();
        m_descriptionMd5.resize(0);
        m_haveDescription = m_inDescription = false;
        m_status = Status::Installed;
    }

private:
    const QByteArray m_urlPrefix; // UTF-8
    const ControlRecordParser::Sink &m_sink;
    const DescriptionTranslations *m_translations;
    ControlRecordParser::Outcome &m_outcome;
    AM::PkgInfo m_record;
    CompactText m_filename;
    QByteArray m_description;
    QByteArray m_descriptionMd5;
    bool m_haveDescription = false;
    bool m_inDescription = false;
    Status m_status = Status::Installed;
    RepeatedText<QString> m_maintainer{true};
    RepeatedText<CompactText> m_depends;
    RepeatedText<QString> m_arch;
    RepeatedText<QString> m_priority;
    RepeatedText<QString> m_version;
    RepeatedText<CompactText> m_homepage;
};

} // namespace

ControlRecordParser::Outcome ControlRecordParser::parse(const char *data, qint64 size, const QString &repositoryUrl,
                                                        const Sink &sink, const DescriptionTranslations *translations)
{
    Outcome outcome;
    RecordHandler handler(repositoryUrl, sink, translations, outcome);
    Reader reader(handler);
    reader.read(data, size);
    outcome.longLines = reader.longLines();
    return outcome;
}

ControlRecordParser::Outcome ControlRecordParser::parse(QIODevice &device, const QString &repositoryUrl,
                                                        const Sink &sink, const DescriptionTranslations *translations,
                                                        qint64 blockSize)
{
    Outcome outcome;
    RecordHandler handler(repositoryUrl, sink, translations, outcome);
    Reader reader(handler);
    reader.read(device, blockSize);
    outcome.longLines = reader.longLines();
    return outcome;
}

QList<AM::PkgInfo> ControlRecordParser::parse(const QByteArray &data, const QString &repositoryUrl)
{
    QList<AM::PkgInfo> records;
    parse(data.constData(), data.size(), repositoryUrl, appendTo(records));
    return records;
}

QList<AM::PkgInfo> ControlRecordParser::parse(QIODevice &device, const QString &repositoryUrl)
{
    QList<AM::PkgInfo> records;
    parse(device, repositoryUrl, appendTo(records));
    return records;
}

ControlRecordParser::Sink ControlRecordParser::appendTo(QList<AM::PkgInfo> &records)
{
    return [&records](AM::PkgInfo &record) {
        records.append(AM::PkgInfo());
        std::swap(records.last(), record);
    };
}

QString ControlRecordParser::suiteOf(const QString &listPath)
{
    static const QString suffix = QStringLiteral("_Packages");
    static const QString dists = QStringLiteral("_dists_");
    const QString name = AptListName::stem(listPath);
    if (!name.endsWith(suffix))
        return QString();
    const int start = name.indexOf(dists);
    if (start < 0)
        return QString();
    const int from = start + dists.size();
    const int end = name.indexOf(QLatin1Char('_'), from);
    // APT escapes the URI's characters in the name ("_" as "%5f"), and "/" is "_".
    return QUrl::fromPercentEncoding(name.mid(from, end < 0 ? -1 : end - from).toUtf8());
}
