// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/searchindex.h"

#include "catalogue/pinyininfo.h"
#include "records/entryrows.h"

#include <algorithm>
#include <cstring>

namespace {

// The kind byte before each field's text. Lower than any byte a typed query holds, so a
// hit never starts on one; the line break after each field keeps hits inside one field.
enum FieldKind : char {
    NameField = 1,     // lower-cased; ranks exact and prefix hits
    PinyinField = 2,   // toneless pinyin as built; ranks by its lower case
    InitialsField = 3, // as built
    KeywordField = 4,  // lower-cased
};

void appendField(QByteArray &to, char kind, const QString &text)
{
    if (text.isEmpty())
        return;
    QByteArray utf8 = text.toUtf8();
    utf8.replace('\n', ' ');
    to += kind;
    to += utf8;
    to += '\n';
}

void appendName(QByteArray &to, const QString &name)
{
    if (name.isEmpty())
        return;
    appendField(to, NameField, name.toLower());
    // The pinyin forms of a name without Chinese characters are the name itself, which the
    // lower-cased name already holds.
    if (std::any_of(name.cbegin(), name.cend(), isChineseChar)) {
        const AM::PinyinInfo pinyin = getPinyinInfo(name);
        appendField(to, PinyinField, pinyin.tonelessPinyin);
        appendField(to, InitialsField, pinyin.pinyinInitials);
    }
}

const AM::PkgInfo &shownVersion(const AM::AppInfo &app)
{
    return app.isInstalled || app.pkgInfoList.isEmpty() ? app.installedPkgInfo : app.pkgInfoList.constFirst();
}

bool isWordByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

int recordAt(const std::vector<int> &starts, int position)
{
    return int(std::upper_bound(starts.cbegin(), starts.cend(), position) - starts.cbegin()) - 1;
}

const char *find(const QByteArray &in, int from, const QByteArray &query)
{
    return static_cast<const char *>(
        memmem(in.constData() + from, size_t(in.size() - from), query.constData(), size_t(query.size())));
}

} // namespace

SearchIndex::SearchIndex(const QList<AM::AppInfo> &apps)
    : m_apps(apps)
{
    m_nameStarts.reserve(size_t(apps.size()) + 1);
    m_descriptionStarts.reserve(size_t(apps.size()) + 1);
    m_rowPicks.reserve(apps.size());
    for (int index = 0; index < apps.size(); ++index) {
        const AM::AppInfo &app = apps.at(index);
        if (app.moreDesktopInfos.isEmpty()) {
            addRow(app, index);
            continue;
        }
        for (const AM::AppInfo &row : EntryRows::of(app)) {
            addRow(row, int(apps.size() + m_entryRows.size()));
            m_entryRows.append(row);
        }
    }
    m_nameStarts.push_back(m_names.size());
    m_descriptionStarts.push_back(m_descriptions.size());
    m_names.squeeze();
    m_descriptions.squeeze();
}

void SearchIndex::addRow(const AM::AppInfo &app, int pick)
{
    m_rowPicks.append(pick);
    m_nameStarts.push_back(m_names.size());
    m_descriptionStarts.push_back(m_descriptions.size());
    const AM::DesktopInfo &desktop = app.desktopInfo;
    appendName(m_names, app.pkgName);
    appendName(m_names, desktop.name);
    appendName(m_names, desktop.otherName);
    for (const QString &name : desktop.searchNames.toString().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        appendName(m_names, name);
    for (const QString &keyword : desktop.keywords.toString().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        appendField(m_names, KeywordField, keyword.toLower());
    // Its lines read as one text: a phrase found across a line break of the record.
    m_descriptions += shownVersion(app).description.toString().toLower().simplified().toUtf8();
    m_descriptions += '\n';
}

qint64 SearchIndex::byteSize() const
{
    return m_names.capacity() + m_descriptions.capacity()
           + qint64((m_nameStarts.capacity() + m_descriptionStarts.capacity()) * sizeof(int))
           + qint64(m_rowPicks.capacity()) * qint64(sizeof(int));
}

SearchIndex::Rank SearchIndex::nameRank(int record, const QByteArray &query) const
{
    Rank rank = Rank::Other;
    const char *field = m_names.constData() + m_nameStarts[size_t(record)];
    const char *const end = m_names.constData() + m_nameStarts[size_t(record) + 1];
    while (field < end) {
        const char *const lineEnd = static_cast<const char *>(std::memchr(field, '\n', size_t(end - field)));
        QByteArray text = QByteArray::fromRawData(field + 1, int(lineEnd - field - 1));
        if (*field == PinyinField)
            text = QString::fromUtf8(text).toLower().toUtf8();
        if (*field == NameField || *field == PinyinField) {
            if (text == query)
                return Rank::Exact;
            if (text.startsWith(query))
                rank = Rank::Prefix;
        }
        field = lineEnd + 1;
    }
    return rank;
}

std::vector<SearchIndex::Hit> SearchIndex::hits(const QString &text) const
{
    std::vector<Hit> found;
    const int records = int(m_rowPicks.size());
    if (text.isEmpty()) {
        for (int record = 0; record < records; ++record)
            found.push_back({record, Rank::Exact});
        return found;
    }
    const QByteArray query = text.toLower().toUtf8();
    std::vector<bool> named(size_t(records), false);

    // One hit a record is enough: its rank is that of its best field.
    for (int from = 0; const char *at = find(m_names, from, query);) {
        const int position = int(at - m_names.constData());
        const int record = recordAt(m_nameStarts, position);
        // A hit that starts on a kind byte or runs into the next field is none.
        const bool fieldStart = position == m_nameStarts[size_t(record)] || at[-1] == '\n';
        if (fieldStart || std::memchr(at, '\n', size_t(query.size()))) {
            from = position + 1;
            continue;
        }
        found.push_back({record, nameRank(record, query)});
        named[size_t(record)] = true;
        from = m_nameStarts[size_t(record) + 1];
    }

    // A description is found by the start of a word: "note" finds "notes", "otes" does not.
    // Blanks alone find no words, only names that hold them.
    const bool wordQuery = isWordByte(query.at(0));
    const bool blanksOnly = query.trimmed().isEmpty();
    for (int from = 0; const char *at = blanksOnly ? nullptr : find(m_descriptions, from, query);) {
        const int position = int(at - m_descriptions.constData());
        const int record = recordAt(m_descriptionStarts, position);
        if (named[size_t(record)]) {
            from = m_descriptionStarts[size_t(record) + 1];
            continue;
        }
        const bool inWord = wordQuery && position > m_descriptionStarts[size_t(record)] && isWordByte(at[-1]);
        if (inWord || std::memchr(at, '\n', size_t(query.size()))) {
            from = position + 1;
            continue;
        }
        found.push_back({record, Rank::Description});
        from = m_descriptionStarts[size_t(record) + 1];
    }

    std::stable_sort(found.begin(), found.end(), [](const Hit &a, const Hit &b) { return a.rank < b.rank; });
    return found;
}

AppRows SearchIndex::search(const QString &text) const
{
    const std::vector<Hit> found = hits(text);
    QVector<int> picked;
    picked.reserve(int(found.size()));
    for (const Hit &hit : found)
        picked.append(m_rowPicks.at(hit.record));
    return AppRows(m_apps, m_entryRows, std::move(picked));
}

QList<SearchIndex::Rank> SearchIndex::ranks(const QString &text) const
{
    QList<Rank> result;
    for (const Hit &hit : hits(text))
        result.append(hit.rank);
    return result;
}
