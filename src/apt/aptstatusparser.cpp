// SPDX-License-Identifier: GPL-3.0-or-later
#include "apt/aptstatusparser.h"

#include <QString>

namespace {

// pmerror names the package by the file dpkg was given: ".../zz-app_2.0_all.deb".
QString packageOf(const QByteArray &field)
{
    if (!field.endsWith(".deb"))
        return QString::fromUtf8(field);
    // For ".../zz-app_2.0_all.deb" this leaves "zz-app_2.0_all.deb", then "zz-app". Without a
    // slash lastIndexOf() gives -1, so mid(0) keeps the whole field.
    const QByteArray file = field.mid(field.lastIndexOf('/') + 1);
    return QString::fromUtf8(file.left(file.indexOf('_')));
}

} // namespace

QVector<AptProgress> AptStatusParser::feed(const QByteArray &bytes)
{
    QVector<AptProgress> steps;
    m_partial += bytes;
    int start = 0;
    for (int end; (end = m_partial.indexOf('\n', start)) >= 0; start = end + 1) {
        const QByteArray line = m_partial.mid(start, end - start);
        AptProgress progress;
        if (parseLine(line, &progress))
            steps.append(progress);
        else
            m_other += line + '\n';
    }
    // Only the bytes after the last line feed stay: "pmstatus:zz-app:4" waits here until
    // "0:Unpacking" and its line feed arrive, and is then parsed once as a whole.
    m_partial.remove(0, start);
    return steps;
}

bool AptStatusParser::parseLine(const QByteArray &line, AptProgress *progress)
{
    // "<kind>:<item>:<percent>:<text>"; the text may hold colons of its own, the item none.
    const int first = line.indexOf(':');
    const int second = first < 0 ? -1 : line.indexOf(':', first + 1);
    // The -1 has to be passed on: for "W: text" second is -1, and a search from second + 1 would
    // start at 0 and take the first colon for the third.
    const int third = second < 0 ? -1 : line.indexOf(':', second + 1);
    if (third < 0)
        return false;
    const QByteArray kind = line.left(first);
    const QByteArray item = line.mid(first + 1, second - first - 1);
    bool number = false;
    const double percent = line.mid(second + 1, third - second - 1).toDouble(&number);
    // A message with three colons of its own fails here unless its third field is a number from 0
    // to 100, and feed() then keeps it as text.
    if (!number || percent < 0 || percent > 100)
        return false;
    // Filled apart from *progress, so that the caller's object stays untouched when the kind turns
    // out to be unknown.
    AptProgress step;
    if (kind == "dlstatus") {
        step.phase = AptProgress::Phase::Download;
    } else if (kind == "pmstatus") {
        step.phase = AptProgress::Phase::Install;
        // APT's own steps ("dpkg-exec": Running dpkg) belong to no package.
        if (item != "dpkg-exec")
            step.package = QString::fromUtf8(item);
    } else if (kind == "pmerror") {
        step.phase = AptProgress::Phase::Error;
        step.package = packageOf(item);
    } else if (kind == "pmconffile") {
        step.phase = AptProgress::Phase::Conffile;
        step.package = QString::fromUtf8(item);
    } else {
        return false;
    }
    step.percent = percent;
    step.text = QString::fromUtf8(line.mid(third + 1)).trimmed();
    *progress = step;
    return true;
}
