// SPDX-License-Identifier: GPL-3.0-or-later
#include "appsearch.h"

#include "pinyininfo.h"

bool AppSearch::matches(const AM::AppInfo &info, const QString &query)
{
    if (info.pkgName.toLower().indexOf(query, 0, Qt::CaseSensitive) >= 0)
        return true;
    const AM::PinyinInfo pinyin = getPinyinInfo(info.desktopInfo.name);
    return pinyin.tonelessPinyin.indexOf(query, 0, Qt::CaseSensitive) >= 0
        || pinyin.pinyinInitials.indexOf(query, 0, Qt::CaseSensitive) >= 0
        || info.desktopInfo.name.toLower().indexOf(query, 0, Qt::CaseSensitive) >= 0;
}
