// SPDX-License-Identifier: GPL-3.0-or-later
#include "apt/descriptiontranslations.h"

#include "apt/paragraphchunks.h"
#include "dpkg/controlparagraphreader.h"

#include <QBuffer>
#include <QScopeGuard>
#include <QUrl>
#include <QVarLengthArray>

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

// The entries of one parse part whose keys fall into one shard, their keys in one buffer.
struct DescriptionTranslations::Batch
{
    struct Entry
    {
        quint32 hash;
        int offset;
        int length;
        CompactText text;
    };
    QByteArray keys;
    std::vector<Entry> entries;
};

struct DescriptionTranslations::Part
{
    std::vector<Batch> batches; // one per shard
    int count = 0;
    int longLines = 0;
};

class DescriptionTranslations::Handler : public ControlParagraphReader::Handler
{
public:
    explicit Handler(Part &part)
        : m_part(part)
    {
    }

    void field(const char *name, int nameLength, const char *value, qint64 length, const char *, qint64) override
    {
        m_inText = false;
        if (ControlParagraphReader::nameIs(name, nameLength, "Package")) {
            m_name.assign(value, size_t(length));
        } else if (ControlParagraphReader::nameIs(name, nameLength, "Description-md5")) {
            m_md5.assign(value, size_t(length));
        } else if (nameLength > 12 && ControlParagraphReader::equalsIgnoringCase(name, "Description-", 12)) {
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
        if (!broken && m_haveText && !m_name.empty() && !m_md5.empty()) {
            // The scratch strings keep their room from one paragraph to the next.
            m_key.assign(m_name).append(1, ' ').append(m_md5);
            const quint32 hash = TextTable::hashOf(m_key.data(), int(m_key.size()));
            Batch &batch = m_part.batches[hash % uint(m_part.batches.size())];
            batch.entries.push_back({hash, batch.keys.size(), int(m_key.size()),
                                     CompactText::fromUtf8(m_text.data(), qint64(m_text.size()))});
            batch.keys.append(m_key.data(), int(m_key.size()));
            ++m_part.count;
        }
        m_name.clear();
        m_md5.clear();
        m_haveText = m_inText = false;
    }

private:
    Part &m_part;
    std::string m_name;
    std::string m_md5;
    std::string m_text;
    std::string m_key;
    bool m_haveText = false;
    bool m_inText = false;
};

QStringList DescriptionTranslations::languagesFor(const QString &localeName)
{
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

DescriptionTranslations::DescriptionTranslations(const QStringList &languages, int threads)
    : m_languages(languages)
    , m_threads(threads)
    , m_shards(qMax(1, threads + 1))
    , m_texts(size_t(languages.size() * m_shards))
{
}

DescriptionTranslations::~DescriptionTranslations()
{
    // Each shard's tables go on a thread of their own: a release of each of tens of
    // thousands of texts, which lie scattered in memory.
    std::vector<std::future<void>> freed;
    for (int shard = 0; shard < m_shards; ++shard) {
        std::vector<TextTable> tables;
        for (int index = 0; index < m_languages.size(); ++index) {
            if (!table(index, shard).isEmpty())
                tables.push_back(std::move(table(index, shard)));
        }
        if (tables.empty())
            continue;
        try {
            freed.push_back(std::async(std::launch::async, [tables = std::move(tables)]() mutable { tables.clear(); }));
        } catch (const std::system_error &) {
            // No thread to be had: the tables go here, with the moved-out copy.
        }
    }
}

int DescriptionTranslations::read(QIODevice &device, const QString &language, int *longLines)
{
    const int index = indexOf(language);
    if (index < 0)
        return 0;
    // The parts as they were parsed, in file order; each shard takes its batch of every
    // part in turn, on a thread of its own, while the next ones are parsed.
    std::mutex mutex;
    std::condition_variable parsed;
    std::deque<Part> parts;
    bool allParsed = false;
    auto mergeShard = [&](int shard) {
        for (size_t next = 0;; ++next) {
            Part *part = nullptr;
            {
                std::unique_lock<std::mutex> lock(mutex);
                parsed.wait(lock, [&] { return next < parts.size() || allParsed; });
                if (next == parts.size())
                    return;
                part = &parts[next];
            }
            merge(index, shard, part->batches[size_t(shard)]);
        }
    };
    std::vector<std::future<void>> merges;
    int count = 0;
    int tooLong = 0;
    {
        // However the parsing ends, the shards are told that no more parts come.
        const auto allIn = qScopeGuard([&] {
            {
                const std::lock_guard<std::mutex> lock(mutex);
                allParsed = true;
            }
            parsed.notify_all();
        });
        try {
            for (int shard = 0; shard < m_shards; ++shard)
                merges.push_back(std::async(std::launch::async, mergeShard, shard));
        } catch (const std::system_error &) {
            // The shards without a thread are merged once the file is parsed.
        }
        // Translation-en runs to tens of megabytes: its parts are parsed on several cores.
        const int shards = m_shards;
        ParagraphChunks::run(
            device, m_threads, 1 << 20,
            [shards](const QByteArray &bytes) {
                Part part;
                part.batches.resize(size_t(shards));
                Handler handler(part);
                ControlParagraphReader reader(handler);
                reader.read(bytes.constData(), bytes.size());
                part.longLines = reader.longLines();
                return part;
            },
            [&](Part &part) {
                tooLong += part.longLines;
                count += part.count;
                {
                    const std::lock_guard<std::mutex> lock(mutex);
                    parts.push_back(std::move(part));
                }
                parsed.notify_all();
            });
    }
    for (std::future<void> &merged : merges)
        merged.get();
    for (int shard = int(merges.size()); shard < m_shards; ++shard)
        mergeShard(shard);
    if (longLines)
        *longLines = tooLong;
    return count;
}

void DescriptionTranslations::merge(int index, int shard, Batch &batch)
{
    TextTable &texts = table(index, shard);
    texts.reserve(int(batch.entries.size()));
    // Of two entries for one description the first stays, as APT keeps it. A description
    // that a better language has is never looked up in a worse one: it is not kept there.
    for (Batch::Entry &entry : batch.entries) {
        const char *const key = batch.keys.constData() + entry.offset;
        bool better = false;
        for (int other = 0; other < index && !better; ++other)
            better = table(other, shard).find(entry.hash, key, entry.length) != nullptr;
        if (better || !texts.insert(entry.hash, key, entry.length, entry.text))
            continue;
        for (int worse = index + 1; worse < m_languages.size(); ++worse)
            table(worse, shard).remove(entry.hash, key, entry.length);
    }
    // The part's keys and the texts not taken go now, not when the file is read.
    batch = Batch();
}

int DescriptionTranslations::read(const QByteArray &data, const QString &language, int *longLines)
{
    QByteArray bytes = data;
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    return read(device, language, longLines);
}

CompactText DescriptionTranslations::find(const QString &pkgName, const QByteArray &descriptionMd5) const
{
    if (isEmpty())
        return {};
    // Looked up for every record of every package list, on several threads: the key is
    // made without an allocation. Package names are ASCII; any other name is matched by
    // its UTF-8 bytes, as the file holds them.
    QVarLengthArray<char, 256> key;
    bool ascii = true;
    for (const QChar c : pkgName) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
        key.append(char(c.unicode()));
    }
    if (!ascii) {
        const QByteArray utf8 = pkgName.toUtf8();
        key.clear();
        key.append(utf8.constData(), utf8.size());
    }
    key.append(' ');
    key.append(descriptionMd5.constData(), descriptionMd5.size());
    const quint32 hash = TextTable::hashOf(key.constData(), key.size());
    const int shard = int(hash % uint(m_shards));
    for (int index = 0; index < m_languages.size(); ++index) {
        if (const CompactText *text = table(index, shard).find(hash, key.constData(), key.size()))
            return *text;
    }
    return {};
}

bool DescriptionTranslations::isEmpty() const
{
    for (const TextTable &texts : m_texts) {
        if (!texts.isEmpty())
            return false;
    }
    return true;
}
