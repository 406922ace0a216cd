// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "apt/texttable.h"
#include "text/compacttext.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

class QIODevice;

// The long and translated descriptions of APT's Translation files
// (<list>_i18n_Translation-<lang>): records of "Package", "Description-md5" and
// "Description-<lang>". A package list's record names its description by that digest.
class DescriptionTranslations
{
public:
    // The languages looked in, best first: the locale (zh_CN), its language (zh), then en.
    static QStringList languagesFor(const QString &localeName);
    // The language of a Translation file's name ("..._i18n_Translation-zh%5fCN" -> "zh_CN"),
    // empty for a name that is not one.
    static QString languageOfFile(const QString &fileName);

    // threads: how many parse parts of one file at once.
    explicit DescriptionTranslations(const QStringList &languages = {}, int threads = 1);
    ~DescriptionTranslations();
    DescriptionTranslations(const DescriptionTranslations &) = delete;
    DescriptionTranslations &operator=(const DescriptionTranslations &) = delete;

    const QStringList &languages() const { return m_languages; }
    bool wants(const QString &language) const { return m_languages.contains(language); }

    // Adds the records of one Translation file of language; returns how many it held, and
    // the lines beyond the bound in longLines.
    int read(QIODevice &device, const QString &language, int *longLines = nullptr);
    int read(const QByteArray &data, const QString &language, int *longLines = nullptr);

    // The text of the best language that has the package's description: the
    // "Description-<lang>" value, "\n", then its further lines as they stand. Null when none has it.
    CompactText find(const QString &pkgName, const QByteArray &descriptionMd5) const;

    bool isEmpty() const;

private:
    class Handler;
    struct Part;
    struct Batch;
    int indexOf(const QString &language) const { return m_languages.indexOf(language); }
    TextTable &table(int index, int shard) { return m_texts[size_t(index) * size_t(m_shards) + size_t(shard)]; }
    const TextTable &table(int index, int shard) const
    {
        return m_texts[size_t(index) * size_t(m_shards) + size_t(shard)];
    }
    // Adds the entries of one part's batch to the shard of language index.
    void merge(int index, int shard, Batch &batch);

    QStringList m_languages;
    int m_threads;
    // Tables per language, each for the keys of one hash value in m_shards, the same in
    // every language: a file's entries are merged into the shards on as many threads at
    // once, each shard taking the parts in file order, and the tables freed alike.
    int m_shards;
    // Per language, m_shards tables: "<package> <digest>" -> the text.
    std::vector<TextTable> m_texts;
};
