// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// The data entries of a .deb as dpkg-deb -c shows them, for comparing packages entry by entry.
class DebEntries
{
public:
    struct Entry
    {
        QChar type;   // '-', 'd', 'l', 'h', 'p', ...
        QString mode; // "rwsr-xr-x"
        QString owner;
        QString group;
        QString target; // link target for 'l' and 'h'

        bool operator==(const Entry &o) const;
        bool operator!=(const Entry &o) const { return !(*this == o); }
        QString toString() const; // "-rwsr-xr-x root/root"
    };

    // Path ("./usr/bin/ssh", folders without their final "/") to entry; empty with error set
    // when dpkg-deb fails.
    static QMap<QString, Entry> list(const QString &debFile, QString *error = nullptr);
    static QMap<QString, Entry> parse(const QByteArray &listing);
    // One control field (dpkg-deb -f); empty when absent.
    static QString field(const QString &debFile, const QString &name);
    // The names of the control fields, as dpkg-deb -f prints them.
    static QStringList fieldNames(const QString &debFile);
    // The control members (dpkg-deb --ctrl-tarfile), without the "./" of the root.
    static QMap<QString, Entry> controlMembers(const QString &debFile);
    // Human-readable differences between two listings: one line per path that differs. With
    // hardLinksAsFiles a hard link counts as the regular file it is one name of (dpkg-repack
    // copies each name on its own).
    static QStringList differences(const QMap<QString, Entry> &ours, const QMap<QString, Entry> &theirs,
                                   bool hardLinksAsFiles = false);
};
