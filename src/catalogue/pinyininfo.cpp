// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/pinyininfo.h"

#include <DPinyin>

#include <QRegularExpression>

namespace {

// The tone digits; built once at start-up.
const QRegularExpression digitPattern(QStringLiteral("^[0-9]+$"));

bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

} // namespace

bool isChineseChar(QChar c)
{
    return quint16(c.unicode() - 0x4E00) <= 0x51FF;
}

AM::PinyinInfo getPinyinInfo(const QString &name)
{
    AM::PinyinInfo info;
    for (const QChar c : name) {
        if (!isChineseChar(c)) {
            info.tonelessPinyin += c;
            info.pinyinInitials += c;
            continue;
        }
        const QString pinyin = Dtk::Core::Chinese2Pinyin(QString(c));
        for (const QChar p : pinyin) {
            // Pinyin is mostly letters, which the pattern never matches: only the rest is tested.
            if (isAsciiLetter(p) || !digitPattern.match(QString(p)).hasMatch())
                info.tonelessPinyin += p;
        }
        info.pinyinInitials += pinyin.isEmpty() ? QChar(0) : pinyin.at(0);
    }
    return info;
}
