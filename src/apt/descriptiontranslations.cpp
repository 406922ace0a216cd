// SPDX-License-Identifier: GPL-3.0-or-later
#include "apt/descriptiontranslations.h"

#include "dpkg/controlparagraphreader.h"

#include <QBuffer>
#include <QHash>
#include <QUrl>

#include <cstring>
#include <utility>

// Gathers the package descriptions of Translation files into one hash table and finds the best
// text for a package name and digest. read() turns the language into its rank in m_languages and
// runs ControlParagraphReader over the file; this handler collects the fields of each paragraph
// and passes a complete record to add() at its end. add() and find() share slotOf(), which needs a
// table with at least one empty slot: add() grows the table first, and find() returns early while
// nothing has been added. Files may be read in any order of languages, as the rank decides between
// them.
class DescriptionTranslations::Handler : public ControlParagraphReader::Handler
{
public:
    Handler(DescriptionTranslations &translations, int index)
        : m_translations(translations)
        , m_index(index)
    {
    }

    int count() const { return m_count; }

    void field(const char *name, int nameLength, const char *value, qint64 length, const char *, qint64) override
    {
        // Each new field ends the text before it, so the continuation lines of other fields are
        // not added to the description.
        m_inText = false;
        if (ControlParagraphReader::nameIs(name, nameLength, "Package")) {
            m_name.assign(value, size_t(length));
        } else if (ControlParagraphReader::nameIs(name, nameLength, "Description-md5")) {
            // Has to be tested before the general "Description-" prefix, which this name matches
            // too: the digest would otherwise be taken for a text.
            m_md5.assign(value, size_t(length));
        } else if (nameLength > 12 && ControlParagraphReader::equalsIgnoringCase(name, "Description-", 12)) {
            // The prefix is 12 characters, and the name must be longer, so some language has to
            // follow it. Which one is not compared: the rank given to read() counts.
            m_text.assign(value, size_t(length));
            m_text += '\n';
            m_haveText = m_inText = true;
        }
    }

    void continuation(const char *line, qint64 length) override
    {
        if (m_inText)
            m_text.append(line, size_t(length));
    }

    void paragraphEnd(bool broken) override
    {
        // A record without a name, digest or text could not be found or shown, so it is dropped,
        // as is a broken one.
        if (!broken && m_haveText && !m_name.empty() && !m_md5.empty()) {
            m_translations.add(m_index, m_name, m_md5, CompactText::fromUtf8(m_text.data(), qint64(m_text.size())));
            // Counts the complete records of the file, including those that add() discards because
            // a better or earlier text is there.
            ++m_count;
        }
        // m_text is left as it is: m_haveText guards it, and the next description overwrites it.
        m_name.clear();
        m_md5.clear();
        m_haveText = m_inText = false;
    }

private:
    DescriptionTranslations &m_translations;
    const int m_index;
    // Scratch strings, which keep their room from one paragraph to the next.
    std::string m_name;
    std::string m_md5;
    std::string m_text;
    int m_count = 0;
    bool m_haveText = false;
    bool m_inText = false;
};

QStringList DescriptionTranslations::languagesFor(const QString &localeName)
{
    // "de_AT" gives de_AT, de, en; "en" gives just en, and so does "C". The order matters, as a
    // language's index here becomes its rank.
    QStringList languages;
    const QString language = localeName.section(QLatin1Char('_'), 0, 0);
    for (const QString &candidate : {localeName, language, QStringLiteral("en")}) {
        // The C and POSIX locales name no language.
        if (candidate.isEmpty() || candidate == QLatin1String("C") || candidate == QLatin1String("POSIX")
            || languages.contains(candidate))
            continue;
        languages.append(candidate);
    }
    return languages;
}

QString DescriptionTranslations::languageOfFile(const QString &fileName)
{
    static const QString marker = QStringLiteral("_i18n_Translation-");
    const int at = fileName.lastIndexOf(marker);
    if (at < 0)
        return QString();
    // APT writes the "_" of zh_CN as %5f in the file name.
    return QUrl::fromPercentEncoding(fileName.mid(at + marker.size()).toUtf8());
}

DescriptionTranslations::DescriptionTranslations(const QStringList &languages)
    : m_languages(languages)
{
}

int DescriptionTranslations::read(QIODevice &device, const QString &language, int *longLines)
{
    const int index = m_languages.indexOf(language);
    // A language not asked for is not read at all: the device stays where it is and longLines is
    // not written.
    if (index < 0)
        return 0;
    Handler handler(*this, index);
    ControlParagraphReader reader(handler);
    reader.read(device);
    if (longLines)
        *longLines = reader.longLines();
    return handler.count();
}

int DescriptionTranslations::read(const QByteArray &data, const QString &language, int *longLines)
{
    // QBuffer needs a QByteArray it may change, so it gets a copy, which shares its bytes with
    // data.
    QByteArray bytes = data;
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    return read(device, language, longLines);
}

uint DescriptionTranslations::hashOf(const char *name, size_t nameLength, const char *digest, size_t digestLength)
{
    // The name's hash seeds the digest's, so both parts count without being joined into one string
    // first.
    return qHashBits(digest, digestLength, qHashBits(name, nameLength));
}

size_t DescriptionTranslations::slotOf(uint hash, const char *name, size_t nameLength, const char *digest,
                                       size_t digestLength) const
{
    // The table's size is a power of two (1024, then doubled), so the mask stands in for a modulo.
    // An empty table would make the mask all ones and the first access out of bounds.
    const size_t mask = m_slots.size() - 1;
    // Linear probing, wrapping round at the end. It stops because the table is at most half full,
    // so an empty slot comes up sooner or later.
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const quint32 index = m_slots[slot];
        if (index == 0)
            return slot;
        const Entry &entry = m_entries[index - 1];
        // The cheap comparisons come first. Both lengths must match, since the key bytes lie
        // joined: "ab" with "c" and "a" with "bc" look alike in m_keys.
        if (entry.hash == hash && entry.nameLength == nameLength && entry.digestLength == digestLength
            && std::memcmp(m_keys.data() + entry.keyAt, name, nameLength) == 0
            && std::memcmp(m_keys.data() + entry.keyAt + nameLength, digest, digestLength) == 0)
            return slot;
    }
}

void DescriptionTranslations::grow()
{
    std::vector<quint32> table(m_slots.empty() ? 1024 : m_slots.size() * 2, 0);
    const size_t mask = table.size() - 1;
    // Places the entries again by their stored hash; the entries and their keys do not move. They
    // are all different, so the first empty slot will do without comparing.
    for (size_t i = 0; i < m_entries.size(); ++i) {
        size_t slot = m_entries[i].hash & mask;
        while (table[slot] != 0)
            slot = (slot + 1) & mask;
        table[slot] = quint32(i + 1);
    }
    m_slots = std::move(table);
}

void DescriptionTranslations::add(int index, const std::string &name, const std::string &digest, CompactText text)
{
    // Keeps the table at most half full: the first call makes 1024 slots, and with 512 entries the
    // next call makes 2048. Must come before slotOf(), because growing changes the slots.
    if (m_entries.size() * 2 >= m_slots.size())
        grow();
    const uint hash = hashOf(name.data(), name.size(), digest.data(), digest.size());
    const size_t slot = slotOf(hash, name.data(), name.size(), digest.data(), digest.size());
    if (m_slots[slot] != 0) {
        Entry &kept = m_entries[m_slots[slot] - 1];
        // Strictly less, so a second text of the same rank does not replace the first. With de at
        // 0 and en at 1, de replaces en, never the reverse.
        if (index < kept.language) {
            kept.text = std::move(text);
            kept.language = index;
        }
        return;
    }
    Entry entry;
    entry.text = std::move(text);
    // Taken before the append below, while the size of m_keys is still the offset at which this
    // key will start.
    entry.keyAt = quint32(m_keys.size());
    entry.nameLength = quint32(name.size());
    entry.digestLength = quint32(digest.size());
    entry.hash = hash;
    entry.language = index;
    m_keys.append(name).append(digest);
    m_entries.push_back(std::move(entry));
    // The size after push_back() is the entry's index plus one, which leaves 0 free to mean an
    // empty slot.
    m_slots[slot] = quint32(m_entries.size());
}

CompactText DescriptionTranslations::find(const QString &pkgName, const QByteArray &descriptionMd5) const
{
    // Also keeps slotOf() away from a table that has no slots yet.
    if (m_entries.empty())
        return {};
    // Package names are ASCII; any other name is matched by its UTF-8 bytes, as the file holds them.
    char ascii[256];
    QByteArray utf8;
    const char *name = ascii;
    const size_t nameLength = size_t(pkgName.size());
    // An ASCII name of up to 256 characters is looked up from the stack, without allocating; a
    // longer one takes the UTF-8 way below, with the same result.
    bool isAscii = nameLength <= sizeof ascii;
    for (size_t i = 0; isAscii && i < nameLength; ++i) {
        const ushort unit = pkgName.at(int(i)).unicode();
        isAscii = unit < 0x80;
        ascii[i] = char(unit);
    }
    if (!isAscii) {
        utf8 = pkgName.toUtf8();
        name = utf8.constData();
    }
    // In UTF-8 a name can have more bytes than QString units, so the length has to come from the
    // bytes actually used.
    const size_t length = isAscii ? nameLength : size_t(utf8.size());
    const auto digestLength = size_t(descriptionMd5.size());
    const uint hash = hashOf(name, length, descriptionMd5.constData(), digestLength);
    const quint32 index = m_slots[slotOf(hash, name, length, descriptionMd5.constData(), digestLength)];
    return index == 0 ? CompactText() : m_entries[index - 1].text;
}
