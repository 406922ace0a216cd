// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// dpkg's diversions (/var/lib/dpkg/diversions): a path that one package, or the
// administrator, has moved aside so that another file can take its place.
class DpkgDiversions
{
public:
    // A file that cannot be read holds no diversions.
    static DpkgDiversions fromFile(const QString &fileName);
    // Groups of three lines: the diverted path, where its file went, the diverting
    // package (":" for a local diversion).
    static DpkgDiversions fromText(const QByteArray &text);

    // Where pkgName's own file for the listed path lies: the diversion's target when another
    // package or the administrator diverted the path, else the path itself. Paths are
    // bytes, as dpkg keeps them.
    QByteArray sourceOf(const QByteArray &path, const QString &pkgName) const;
    int count() const { return m_byPath.size(); }

private:
    struct Diversion
    {
        QByteArray to;
        QString by; // bare package name, ":" for a local diversion
    };
    QHash<QByteArray, Diversion> m_byPath;
};
