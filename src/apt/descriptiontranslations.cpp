// SPDX-License-Identifier: GPL-3.0-or-later
#include "apt/descriptiontranslations.h"

#include "dpkg/controlparagraphreader.h"

#include <QBuffer>
#include <QUrl>

#include <string>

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
            m_key.assign(m_name).append(1, ' ').append(m_md5);
            m_translations.add(m_index, QByteArray(m_key.data(), int(m_key.size())),
                               CompactText::fromUtf8(m_text.data(), qint64(m_text.size())));
            ++m_count;
        }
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
    std::string m_key;
    int m_count = 0;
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

DescriptionTranslations::DescriptionTranslations(const QStringList &languages)
    : m_languages(languages)
{
}

int DescriptionTranslations::read(QIODevice &device, const QString &language, int *longLines)
{
    const int index = m_languages.indexOf(language);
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
    QByteArray bytes = data;
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    return read(device, language, longLines);
}

void DescriptionTranslations::add(int index, const QByteArray &key, const CompactText &text)
{
    // One look-up: a new entry is default-made with the worst language of all.
    Text &kept = m_texts[key];
    if (index < kept.language)
        kept = {text, index};
}

CompactText DescriptionTranslations::find(const QString &pkgName, const QByteArray &descriptionMd5) const
{
    if (m_texts.isEmpty())
        return {};
    // Package names are ASCII; any other name is matched by its UTF-8 bytes, as the file holds them.
    return m_texts.value(pkgName.toUtf8() + ' ' + descriptionMd5).text;
}
