// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QStringList>

struct SystemPaths;

// The repository addresses that APT's source lists name, read as APT reads them.
class SourceListReader
{
public:
    // The one-line format ("deb [options] URI suite [component...]"): the address of each
    // deb and deb-src line; "#" begins a comment anywhere.
    static QStringList parse(const QByteArray &data);
    // The deb822 format of *.sources files: every address of each stanza's URIs field,
    // stanzas whose Types name neither deb nor deb-src, and "Enabled: no" ones, passed over.
    static QStringList parseDeb822(const QByteArray &data);
    // By the file's name: deb822 for *.sources, else one-line.
    static QStringList parse(const QByteArray &data, const QString &fileName);

    // Whether APT reads a file of sources.list.d by this name: "*.list" and "*.sources"
    // made of letters, digits, "_", "-" and "." (not "x.list.save", "x.list.disabled").
    static bool isSourceFileName(const QString &name);

    // The base address that a repository's "Filename" values are relative to: an http(s)
    // address without its trailing "/". A mirror list's first http(s) mirror, where APT
    // keeps a copy of the list (mirror+file: the file itself; mirror+http(s): the lists folder's
    // auxfiles folder). Empty for every other kind (file:, cdrom:, ...): their packages have
    // no download address.
    static QString downloadBase(const QString &uri, const SystemPaths &paths);
    // The first http(s) address of a mirror list ("URI [tab key:value...]" lines).
    static QString firstMirror(const QByteArray &mirrorList);
};
