// SPDX-License-Identifier: GPL-3.0-or-later
#include "dpkg/dpkgdiversions.h"

#include "io/regularfile.h"
#include "text/logsignature.h"

#include <QDebug>
#include <QFileInfo>
#include <QList>

// Loads dpkg's three-line diversion records into a hash keyed by the diverted path; sourceOf()
// then answers from that hash alone, without going back to the disk.
DpkgDiversions DpkgDiversions::fromFile(const QString &fileName)
{
    // Three lines per diversion: far below this on any real system.
    const qint64 maxSize = Q_INT64_C(64) * 1024 * 1024;
    QByteArray text;
    QString error;
    if (!RegularFile::read(fileName, maxSize, text, error)) {
        if (QFileInfo::exists(fileName))
            qDebug() << AM_SIGNATURE << "open" << fileName << "failed!" << error;
        return DpkgDiversions();
    }
    return fromText(text);
}

DpkgDiversions DpkgDiversions::fromText(const QByteArray &text)
{
    DpkgDiversions result;
    QList<QByteArray> lines = text.split('\n');
    // The newline that ends the text leaves an empty last element. Kept, it would complete a
    // record cut off after two lines.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    for (int i = 0; i + 2 < lines.size(); i += 3) {
        QString by = QString::fromUtf8(lines.at(i + 2));
        // "libc6:amd64" becomes "libc6", to compare equal to a bare pkgName. A lone ":" is kept,
        // as cutting it would leave an empty name.
        if (by != QLatin1String(":"))
            by = by.section(QLatin1Char(':'), 0, 0);
        result.m_byPath.insert(lines.at(i), {lines.at(i + 1), by});
    }
    return result;
}

QByteArray DpkgDiversions::sourceOf(const QByteArray &path, const QString &pkgName) const
{
    const auto it = m_byPath.constFind(path);
    if (it == m_byPath.constEnd() || it->by == pkgName)
        return path;
    return it->to;
}
