// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace AM {

// Two romanised forms of a display name, built character by character: Chinese characters
// become their pinyin, every other character stays as it is.
struct PinyinInfo
{
    QString tonelessPinyin; // pinyin without tone digits
    QString pinyinInitials; // first letter of each pinyin
};

} // namespace AM

AM::PinyinInfo getPinyinInfo(const QString &name);
// True for the CJK Unified Ideographs, U+4E00..U+9FFF.
bool isChineseChar(QChar c);
