// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QSharedData>
#include <QStringList>

// The files of an installed package. Read from dpkg's list it is kept as that file's bytes,
// a third of the same lines as strings: tens of thousands of packages hold hundreds of
// thousands of paths, and few are ever looked at. Every reader gets the lines as a
// QStringList, made when asked for; a list given whole is kept as given.
class InstalledFiles
{
public:
    InstalledFiles() = default;
    InstalledFiles(const QStringList &lines); // NOLINT(google-explicit-constructor): stands for the list
    InstalledFiles &operator=(const QStringList &lines);

    // The lines of a dpkg file list as TextLines cuts them.
    static InstalledFiles fromText(const QByteArray &text);

    QStringList toList() const;
    // The bytes of dpkg's list when the files were read from one, else empty (the lines were
    // given whole: toList()). A view of many files shows lines of it without a string each.
    QByteArray text() const { return d ? d->text : QByteArray(); }
    operator QStringList() const { return toList(); } // NOLINT(google-explicit-constructor)

    // The lines that end with suffix (plain ASCII), in their order: few, made without the rest.
    QStringList linesEndingWith(const QByteArray &suffix) const;

    bool isEmpty() const { return !d || (d->text.isEmpty() && d->lines.isEmpty()); }
    int size() const;
    void append(const QString &line);
    void clear();

    bool operator==(const InstalledFiles &other) const { return toList() == other.toList(); }
    bool operator!=(const InstalledFiles &other) const { return !(*this == other); }

private:
    struct Data : QSharedData
    {
        QByteArray text;   // the file's bytes, when read from one
        QStringList lines; // the lines, when given as such
    };
    // One pointer, null for no files: every package's record holds one, installed or not.
    QSharedDataPointer<Data> d;
};
