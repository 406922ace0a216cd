// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/displaytext.h"

#include <QStringList>

namespace {

const QChar ellipsis(0x2026);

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
    QString shown = bounded(text, limit);
    for (QChar &c : shown) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t'))
            c = QLatin1Char(' ');
    }
    return shown;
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
    shown.depends = bounded(shown.depends);
    shown.description = bounded(shown.description);
    shown.installedFileList.clear(); // not shown in such a text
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
