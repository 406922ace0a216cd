// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "text/compacttext.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <limits>
#include <string>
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

    explicit DescriptionTranslations(const QStringList &languages = {});

    const QStringList &languages() const { return m_languages; }
    bool wants(const QString &language) const { return m_languages.contains(language); }

    // Adds the records of one Translation file of language; returns how many it held, and
    // the lines beyond the bound in longLines.
    int read(QIODevice &device, const QString &language, int *longLines = nullptr);
    int read(const QByteArray &data, const QString &language, int *longLines = nullptr);

    // The text of the best language that has the package's description: the
    // "Description-<lang>" value, "\n", then its further lines as they stand. Null when none has it.
    CompactText find(const QString &pkgName, const QByteArray &descriptionMd5) const;

    bool isEmpty() const { return m_entries.empty(); }

private:
    class Handler;
    struct Entry
    {
        CompactText text;
        quint32 keyAt = 0; // the package name, then the digest, in m_keys
        quint32 nameLength = 0;
        quint32 digestLength = 0;
        uint hash = 0;
        int language = std::numeric_limits<int>::max(); // index in m_languages, best first
    };
    static uint hashOf(const char *name, size_t nameLength, const char *digest, size_t digestLength);
    // The slot of the entry for name and digest, or the empty slot where it belongs.
    size_t slotOf(uint hash, const char *name, size_t nameLength, const char *digest, size_t digestLength) const;
    // Of two entries for one description the better language's stays, and of one language
    // the first, as APT keeps it.
    void add(int index, const std::string &name, const std::string &digest, CompactText text);
    void grow();

    QStringList m_languages;
    // A flat open hash: tens of thousands of entries in three blocks instead of a node and
    // a key each. m_slots holds an index in m_entries plus one, 0 where empty; at most half full.
    std::vector<Entry> m_entries;
    std::vector<quint32> m_slots;
    std::string m_keys;
};
