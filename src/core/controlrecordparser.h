// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "appinfo.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QIODevice;

// Reads Debian control records (dpkg's status file, APT's package lists) into package
// records, and ties a package list to its repository by the list file's name.
class ControlRecordParser
{
public:
    // One record per paragraph, in file order. "Filename: " values are prefixed with
    // repositoryUrl and "/". Paragraphs without a package name, and status records of
    // packages that are not installed (state "not-installed" or "config-files"), are
    // left out. The last paragraph counts even without a blank line after it.
    static QList<AM::PkgInfo> parse(const QByteArray &data, const QString &repositoryUrl);
    static QList<AM::PkgInfo> parse(QIODevice &device, const QString &repositoryUrl);

    // The same, handing each record to sink as soon as it is complete; sink may take the
    // record's contents. The device is read to its end in blocks of blockSize bytes (more
    // where a line is longer).
    using Sink = std::function<void(AM::PkgInfo &record)>;
    static void parse(const char *data, qint64 size, const QString &repositoryUrl, const Sink &sink);
    static void parse(QIODevice &device, const QString &repositoryUrl, const Sink &sink, qint64 blockSize = 1 << 20);
    // A sink that appends to records.
    static Sink appendTo(QList<AM::PkgInfo> &records);

    // "mirror_debian_dists_stable_main_binary-amd64_Packages" -> "mirror/debian";
    // empty for a path that does not end with "_Packages".
    static QString repositoryKey(const QString &listPath);
    // "deb.debian.org_debian_dists_bookworm-security_main_binary-amd64_Packages" ->
    // "bookworm-security": the suite the list comes from; empty for a flat repository's list
    // (no "dists") and for a path that does not end with "_Packages".
    static QString suiteOf(const QString &listPath);
    // The first source URL that contains the list's key; empty when none does.
    static QString repositoryUrl(const QString &listPath, const QStringList &sourceUrls);
};
