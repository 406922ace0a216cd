// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/displaytext.h"

#include <QStringList>

namespace {

const QChar ellipsis(0x2026);

enum class Shown { Itself, Space, LineBreak, Picture, Dropped };

// How a character of a text from the system is shown. A line break would wrap a name; a
// control character shows as a box or nothing; a bidirectional override or isolate turns
// round what follows it, up to the end of the paragraph.
Shown shownAs(char16_t c, bool keepsLines)
{
    switch (c) {
    case u'\n':
    case u'\t':
        return keepsLines ? Shown::Itself : Shown::Space;
    case u'\r':
        return keepsLines ? Shown::Dropped : Shown::Space;
    case 0x0085: // next line
    case 0x2028: // line separator
    case 0x2029: // paragraph separator
        return keepsLines ? Shown::LineBreak : Shown::Space;
    default:
        break;
    }
    if (c < 0x20 || c == 0x7f)
        return Shown::Picture;
    if ((c >= 0x80 && c < 0xa0) || (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069))
        return Shown::Dropped;
    return Shown::Itself;
}

// The text as shown; a text with nothing to change comes back shared, not copied.
QString visible(const QString &text, bool keepsLines)
{
    int first = 0;
    while (first < text.size() && shownAs(text.at(first).unicode(), keepsLines) == Shown::Itself)
        ++first;
    if (first == text.size())
        return text;
    QString shown;
    shown.reserve(text.size());
    shown.append(text.constData(), first);
    for (int i = first; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        switch (shownAs(c, keepsLines)) {
        case Shown::Itself:
            shown.append(QChar(c));
            break;
        case Shown::Space:
            shown.append(QLatin1Char(' '));
            break;
        case Shown::LineBreak:
            shown.append(QLatin1Char('\n'));
            break;
        case Shown::Picture:
            // The Control Pictures block: U+2400 + the code for C0, U+2421 for DEL.
            shown.append(QChar(c == 0x7f ? char16_t(0x2421) : char16_t(0x2400 + c)));
            break;
        case Shown::Dropped:
            break;
        }
    }
    return shown;
}

} // namespace

QString DisplayText::bounded(const QString &text, int limit)
{
    if (text.size() <= limit)
        return text;
    if (limit <= 0)
        return QString();
    int keep = limit - 1;
    // The first half of a pair alone would be shown as a broken character.
    if (keep > 0 && text.at(keep - 1).isHighSurrogate())
        --keep;
    return text.left(keep) + ellipsis;
}

QString DisplayText::line(const QString &text, int limit)
{
    // Cut first: a huge value is not copied whole only to be thrown away.
    return visible(bounded(text, limit), false);
}

QString DisplayText::text(const QString &text, int limit)
{
    return visible(bounded(text, limit), true);
}

AM::PkgInfo DisplayText::fields(const AM::PkgInfo &pkg)
{
    AM::PkgInfo shown = pkg;
    for (QString *value :
         {&shown.pkgName, &shown.updatedTime, &shown.maintainer, &shown.arch, &shown.version, &shown.suite})
        *value = line(*value);
    shown.digest.setText(line(shown.digest.toString()));
    shown.downloadUrl = line(shown.downloadUrl, addressLimit);
    shown.homepage = line(shown.homepage, addressLimit);
    shown.depends = text(shown.depends);
    shown.description = text(shown.description);
    shown.installedFileList.clear(); // not shown in such a text
    return shown;
}

QString DisplayText::unbroken(const QString &text)
{
    QString shown = text;
    for (int i = 1; i + 1 < shown.size(); ++i) {
        if (shown.at(i) == QLatin1Char('-') && !shown.at(i - 1).isSpace() && !shown.at(i + 1).isSpace())
            shown[i] = nonBreakingHyphen;
    }
    return shown;
}

QString DisplayText::toolTip(const QString &plain)
{
    QStringList lines = plain.split(QLatin1Char('\n'));
    for (QString &text : lines)
        text = text.toHtmlEscaped();
    return QStringLiteral("<p style=\"white-space:pre\">") + lines.join(QStringLiteral("<br>"))
           + QStringLiteral("</p>");
}
