// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QUrl>

// What a download may fetch and how much: the rules for addresses, redirects and the body's
// length, apart from the network so that they can be tried on any input. A mirror is
// usually plain http, so anyone on the path can answer with any redirect or any length.
class DownloadRules
{
    Q_DECLARE_TR_FUNCTIONS(DownloadRules)

public:
    static constexpr int maxRedirects = 5;

    // Why `url` may not be fetched, or an empty text when it may: only http and https.
    static QString refusal(const QUrl &url);

    struct Hop
    {
        QUrl target;     // the next address, when refusal is empty
        QString refusal; // why the redirect is not followed
    };
    // The redirect answered by `from` with this Location header, after `hopsSoFar` redirects
    // were followed: resolved against `from`, checked as the first address is, never from
    // https to http and never more than maxRedirects.
    static Hop redirect(const QUrl &from, const QByteArray &location, int hopsSoFar);

    // A Content-Length header's value, or -1 when it is missing or not a plain number.
    static qint64 contentLength(const QByteArray &value);
    // The most bytes a body may have: the record's size when known, else the announced
    // length, else unsizedLimit.
    static qint64 bodyLimit(qint64 recordSize, qint64 announcedLength, qint64 unsizedLimit);
    // True for a status that redirects (and carries a Location).
    static bool isRedirectStatus(int status);
    // True for a Content-Encoding header that leaves the body as it is (none, or
    // "identity"): a compressed body would be unpacked past every bound on its length.
    static bool isIdentityEncoding(const QByteArray &value);

    // The name a record's package file is saved under: the last part of its Filename. The
    // record's address is the repository's base, "/", then the Filename, so this is the
    // address's text after its last "/", whatever a query or a redirect would make of it.
    static QString savedName(const QString &recordUrl);
    // Why `name` may not name a package file in the download folder, or an empty text:
    // it must be one plain, visible name ("." and ".." are neither) without control characters.
    static QString nameRefusal(const QString &name);
};
