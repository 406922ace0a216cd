// SPDX-License-Identifier: GPL-3.0-or-later
#include "appsearch.h"

#include "pinyininfo.h"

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

} // namespace

bool AppSearch::matches(const AM::AppInfo &info, const QString &query)
{
    if (lowerCaseContains(info.pkgName, query))
        return true;
    // The query is not empty, so an empty name cannot hold it in any of its forms.
    const QString &name = info.desktopInfo.name;
    if (name.isEmpty())
        return false;
    const AM::PinyinInfo pinyin = getPinyinInfo(name);
    return pinyin.tonelessPinyin.indexOf(query, 0, Qt::CaseSensitive) >= 0
           || pinyin.pinyinInitials.indexOf(query, 0, Qt::CaseSensitive) >= 0
           || name.toLower().indexOf(query, 0, Qt::CaseSensitive) >= 0;
}
