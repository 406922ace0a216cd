// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "records/appinfo.h"

// Whether an application matches a search query.
class AppSearch
{
public:
    // The query is already lower-cased. Tried in order, first hit wins: the lower-cased
    // package name, the toneless pinyin and the pinyin initials of the display name (as
    // built, case kept), the lower-cased display name. Pinyin is built only when the
    // package name does not match.
    // The other name of the desktop entry is tried the same way after the display name.
    static bool matches(const AM::AppInfo &info, const QString &query);

    // Where a match stands in the result: exact package or display names first (a Chinese
    // name also by its toneless pinyin), then names that start with the query, then the rest.
    enum class Rank { Exact, Prefix, Other };
    static Rank rank(const AM::AppInfo &info, const QString &query);
};
