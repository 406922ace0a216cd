// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "appinfo.h"

// Whether an application matches a search query.
class AppSearch
{
public:
    // The query is already lower-cased. Tried in order, first hit wins: the lower-cased
    // package name, the toneless pinyin and the pinyin initials of the display name (as
    // built, case kept), the lower-cased display name. Pinyin is built only when the
    // package name does not match.
    static bool matches(const AM::AppInfo &info, const QString &query);
};
