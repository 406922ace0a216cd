// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "records/appinfo.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class DescriptionTranslations;
class QIODevice;

// Reads Debian control records (dpkg's status file, APT's package lists) into package
// records, through the one reader of control paragraphs.
class ControlRecordParser
{
public:
    // What a read left out, for the caller's log.
    struct Outcome
    {
        int longLines = 0;         // lines beyond the bound; each one's record is left out
        QStringList invalidStatus; // packages whose Status is not dpkg's three words
    };

    // One record per paragraph, in file order. "Filename: " values are prefixed with
    // repositoryUrl and "/" (or give no address when repositoryUrl is empty). Paragraphs
    // without a package name, status records of packages that are not installed (state
    // "not-installed" or "config-files") and those whose status is not dpkg's are left out.
    // A record with a "Description-md5" takes its text from translations, when given and
    // they have it.
    static QList<AM::PkgInfo> parse(const QByteArray &data, const QString &repositoryUrl);
    static QList<AM::PkgInfo> parse(QIODevice &device, const QString &repositoryUrl);

    // The same, handing each record to sink as soon as it is complete; sink may take the
    // record's contents. The device is read to its end in blocks of blockSize bytes.
    using Sink = std::function<void(AM::PkgInfo &record)>;
    static Outcome parse(const char *data, qint64 size, const QString &repositoryUrl, const Sink &sink,
                         const DescriptionTranslations *translations = nullptr);
    static Outcome parse(QIODevice &device, const QString &repositoryUrl, const Sink &sink,
                         const DescriptionTranslations *translations = nullptr, qint64 blockSize = 1 << 20);
    // A sink that appends to records.
    static Sink appendTo(QList<AM::PkgInfo> &records);

    // "deb.debian.org_debian_dists_bookworm-security_main_binary-amd64_Packages[.lz4]" ->
    // "bookworm-security": the suite the list comes from; empty for a flat repository's list
    // (no "dists") and for a path that is no package list.
    static QString suiteOf(const QString &listPath);
};
