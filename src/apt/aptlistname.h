// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// How APT names the files of its lists folder after the address of their source, and
// which source a list file belongs to.
class AptListName
{
public:
    // APT's file-name form of an address: without its scheme and user part, with "/"
    // written as "_" and a few characters quoted as %xx ("_" as %5f). A trailing "/" of
    // the address does not count.
    //   "http://user@deb.debian.org:8080/debian/" -> "deb.debian.org:8080_debian"
    static QString fileNameForm(const QString &uri);

    // The files of the lists folder to read, each list once: where a plain and compressed
    // copies lie side by side, the plain one, else the first compressed one in
    // DecompressingDevice's order. Names as given, in the order of their first copy.
    struct Selection
    {
        QStringList packageLists; // <list>_Packages[.suffix]
        QStringList translations; // <list>_i18n_Translation-<lang>[.suffix]
    };
    static Selection select(const QStringList &names);

    // A list file's name without folder and compression suffix.
    static QString stem(const QString &path);

    // The source, of sourceUris, whose address APT named the list after: the one whose
    // file-name form, followed by "_", begins the list's name; of several, the longest
    // form, and of equal forms the first. -1 when no source names the list.
    static int sourceOf(const QString &listPath, const QStringList &sourceUris);
};
