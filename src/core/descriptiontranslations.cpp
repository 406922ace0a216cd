// SPDX-License-Identifier: GPL-3.0-or-later
#include "descriptiontranslations.h"

#include "controlparagraphreader.h"
#include "paragraphchunks.h"

#include <QBuffer>
#include <QUrl>

#include <future>
#include <system_error>
#include <utility>
#include <vector>

// Gathers translated package descriptions per language and looks them up by package name and
// description MD5. read() has the input parsed in chunks, where a Handler turns paragraphs into
// entries, and merges these into the tables; find() goes through the languages in the order given
// to the constructor and returns the first hit. The tables form one flat list with m_shards of
// them per language, and the key's hash picks the shard, so reading and lookup must build keys
// alike: name, blank, MD5.
class DescriptionTranslations::Handler : public ControlParagraphReader::Handler
{
public:
    using Entries = std::vector<std::pair<QByteArray, CompactText>>;

    explicit Handler(Entries &entries)
        : m_entries(entries)
    {
    }

    void field(const char *name, int nameLength, const char *value, qint64 length, const char *, qint64) override
    {
        // A new field ends the text before it, so continuation lines of other fields stay out of
        // m_text.
        m_inText = false;
        if (ControlParagraphReader::nameIs(name, nameLength, "Package")) {
            m_name = QByteArray(value, int(length));
        } else if (ControlParagraphReader::nameIs(name, nameLength, "Description-md5")) {
            // This name also starts with "Description-", so it has to be tested before the general
            // case below.
            m_md5 = QByteArray(value, int(length));
        } else if (nameLength > 12 && ControlParagraphReader::equalsIgnoringCase(name, "Description-", 12)) {
            // The prefix has 12 characters, so at least one more must follow it. A second such
            // field in the paragraph replaces the first one's text.
            m_text.clear();
            m_text.append(value, int(length));
            m_text.append('\n');
            m_haveText = m_inText = true;
        }
    }

    void continuation(const char *line, qint64 length) override
    {
        if (m_inText)
            m_text.append(line, int(length));
    }

    void paragraphEnd(bool broken) override
    {
        // Without both halves of the key an entry could not be found again, so it is dropped.
        if (!broken && m_haveText && !m_name.isEmpty() && !m_md5.isEmpty())
            m_entries.emplace_back(m_name + ' ' + m_md5, CompactText::fromUtf8(m_text.constData(), m_text.size()));
        // m_text may stay: m_haveText keeps it out of the next paragraph, and the next text field
        // clears it.
        m_name.clear();
        m_md5.clear();
        m_haveText = m_inText = false;
    }

private:
    Entries &m_entries;
    QByteArray m_name;
    QByteArray m_md5;
    QByteArray m_text;
    bool m_haveText = false;
    bool m_inText = false;
};

QStringList DescriptionTranslations::languagesFor(const QString &localeName)
{
    // Best first and without repeats: "zh_CN" gives zh_CN, zh, en; "en_US" gives en_US, en; "C"
    // gives en alone.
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

// There is one shard more than threads, and at least one, because table() divides by m_shards.
// Three languages and 4 threads make 3 * 5 = 15 tables.
DescriptionTranslations::DescriptionTranslations(const QStringList &languages, int threads)
    : m_languages(languages)
    , m_threads(threads)
    , m_shards(qMax(1, threads + 1))
    , m_texts(languages.size() * m_shards)
{
}

DescriptionTranslations::~DescriptionTranslations()
{
    // A future from std::async waits in its destructor, so leaving this function waits until all
    // tables are freed.
    std::vector<std::future<void>> freed;
    for (Table &texts : m_texts) {
        if (texts.isEmpty())
            continue;
        try {
            freed.push_back(std::async(std::launch::async, [texts = std::move(texts)]() mutable { texts.clear(); }));
        } catch (const std::system_error &) {
            // No thread to be had: the table goes here, with the moved-out copy.
        }
    }
}

int DescriptionTranslations::read(QIODevice &device, const QString &language, int *longLines)
{
    const int index = indexOf(language);
    // A language without tables is not read at all, and *longLines keeps its old value.
    if (index < 0)
        return 0;
    struct Chunk
    {
        Handler::Entries entries;
        int longLines = 0;
    };
    int count = 0;
    int tooLong = 0;
    // Translation-en runs to tens of megabytes: its parts are parsed on several cores.
    ParagraphChunks::run(
        device, m_threads, 1 << 20,
        [](const QByteArray &bytes) {
            // Each chunk has its own handler and reader, so parsing shares no state between
            // threads. The handler writes into chunk.entries by reference, so the chunk is
            // declared first.
            Chunk chunk;
            Handler handler(chunk.entries);
            ControlParagraphReader reader(handler);
            reader.read(bytes.constData(), bytes.size());
            chunk.longLines = reader.longLines();
            return chunk;
        },
        [&](Chunk &chunk) {
            tooLong += chunk.longLines;
            // Counts the parsed entries, including those the loop below skips.
            count += int(chunk.entries.size());
            // Of two entries for one description the first stays, as APT keeps it. A text
            // is never null (it ends in a line feed at least): a null one is a new slot.
            // A description that a better language has is never looked up in a worse one:
            // it is not kept there.
            for (auto &entry : chunk.entries) {
                // Languages may be read in any order: this test covers a better one read earlier,
                // the removal below a better one read later. With zh_CN, zh, en, an entry for zh
                // is skipped if zh_CN has it, and otherwise removed from en.
                if (inBetterLanguage(index, entry.first))
                    continue;
                CompactText &text = table(index, entry.first)[entry.first];
                if (!text.isNull())
                    continue;
                text = std::move(entry.second);
                for (int worse = index + 1; worse < m_languages.size(); ++worse) {
                    if (!isEmpty(worse))
                        table(worse, entry.first).remove(entry.first);
                }
            }
        });
    if (longLines)
        *longLines = tooLong;
    return count;
}

int DescriptionTranslations::read(const QByteArray &data, const QString &language, int *longLines)
{
    // QBuffer wants a non-const array; this copy shares its bytes with data.
    QByteArray bytes = data;
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    return read(device, language, longLines);
}

CompactText DescriptionTranslations::find(const QString &pkgName, const QByteArray &descriptionMd5) const
{
    if (isEmpty())
        return {};
    const QByteArray key = pkgName.toUtf8() + ' ' + descriptionMd5;
    for (int index = 0; index < m_languages.size(); ++index) {
        const Table &texts = table(index, key);
        const auto it = texts.constFind(key);
        if (it != texts.constEnd())
            return it.value();
    }
    return {};
}

bool DescriptionTranslations::inBetterLanguage(int index, const QByteArray &key) const
{
    for (int better = 0; better < index; ++better) {
        const Table &texts = table(better, key);
        if (!texts.isEmpty() && texts.contains(key))
            return true;
    }
    return false;
}

DescriptionTranslations::Table &DescriptionTranslations::table(int index, const QByteArray &key)
{
    // With 5 shards, index 2 and a hash that leaves 3, this is table 2 * 5 + 3 = 13. The unsigned
    // modulus keeps the remainder from being negative.
    return m_texts[index * m_shards + int(qHash(key) % uint(m_shards))];
}

const DescriptionTranslations::Table &DescriptionTranslations::table(int index, const QByteArray &key) const
{
    return m_texts.at(index * m_shards + int(qHash(key) % uint(m_shards)));
}

bool DescriptionTranslations::isEmpty(int index) const
{
    for (int shard = 0; shard < m_shards; ++shard) {
        if (!m_texts.at(index * m_shards + shard).isEmpty())
            return false;
    }
    return true;
}

bool DescriptionTranslations::isEmpty() const
{
    for (const QHash<QByteArray, CompactText> &texts : m_texts) {
        if (!texts.isEmpty())
            return false;
    }
    return true;
}
