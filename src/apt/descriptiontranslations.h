// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "text/compacttext.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <limits>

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

    bool isEmpty() const { return m_texts.isEmpty(); }

private:
    class Handler;
    struct Text
    {
        CompactText text;
        int language = std::numeric_limits<int>::max(); // index in m_languages, best first
    };
    // Of two entries for one description the better language's stays, and of one language
    // the first, as APT keeps it.
    void add(int index, const QByteArray &key, const CompactText &text);

    QStringList m_languages;
    // "<package> <digest>" -> the text of the best language read so far.
    QHash<QByteArray, Text> m_texts;
};
