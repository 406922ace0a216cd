// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/appsearch.h"

#include "catalogue/pinyininfo.h"

#include <QStringList>

#include <algorithm>

namespace {

// Whether the lower-cased text contains the query, as text.toLower() would give it. Package
// names are ASCII, whose lower case is found here without building the lower-cased copy;
// any other text takes QString::toLower().
bool lowerCaseContains(const QString &text, const QString &query)
{
    const int textSize = text.size();
    const int querySize = query.size();
    const QChar *t = text.constData();
    for (int i = 0; i < textSize; ++i) {
        if (t[i].unicode() >= 0x80)
            return text.toLower().indexOf(query, 0, Qt::CaseSensitive) >= 0;
    }
    auto lower = [](QChar c) {
        const ushort u = c.unicode();
        return u >= 'A' && u <= 'Z' ? ushort(u + ('a' - 'A')) : u;
    };
    const QChar *q = query.constData();
    for (int i = 0; i + querySize <= textSize; ++i) {
        int j = 0;
        while (j < querySize && lower(t[i + j]) == q[j].unicode())
            ++j;
        if (j == querySize)
            return true;
    }
    return false;
}

// The display name in the three forms the search tries, or none of them for an empty name.
bool nameMatches(const QString &name, const QString &query)
{
    // The query is not empty, so an empty name cannot hold it in any of its forms.
    if (name.isEmpty())
        return false;
    const AM::PinyinInfo pinyin = getPinyinInfo(name);
    return pinyin.tonelessPinyin.indexOf(query, 0, Qt::CaseSensitive) >= 0
           || pinyin.pinyinInitials.indexOf(query, 0, Qt::CaseSensitive) >= 0
           || name.toLower().indexOf(query, 0, Qt::CaseSensitive) >= 0;
}

bool hasChineseChar(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), isChineseChar);
}

} // namespace

bool AppSearch::matches(const AM::AppInfo &info, const QString &query)
{
    return lowerCaseContains(info.pkgName, query) || nameMatches(info.desktopInfo.name, query)
           || nameMatches(info.desktopInfo.otherName, query);
}

AppSearch::Rank AppSearch::rank(const AM::AppInfo &info, const QString &query)
{
    QStringList names{info.pkgName.toLower()};
    for (const QString &name : {info.desktopInfo.name, info.desktopInfo.otherName}) {
        if (name.isEmpty())
            continue;
        names << name.toLower();
        // "yinle" names 音乐 as well as its Chinese characters do.
        if (hasChineseChar(name))
            names << getPinyinInfo(name).tonelessPinyin.toLower();
    }
    if (names.contains(query))
        return Rank::Exact;
    for (const QString &name : qAsConst(names)) {
        if (name.startsWith(query))
            return Rank::Prefix;
    }
    return Rank::Other;
}
