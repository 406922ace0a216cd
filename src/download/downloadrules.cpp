// SPDX-License-Identifier: GPL-3.0-or-later
#include "download/downloadrules.h"

#include "display/displaytext.h"

#include <algorithm>

// Decides from plain values whether an address, redirect, length, encoding or file name is
// acceptable, without keeping any state. Refusals come back as translated text, empty meaning
// accepted. redirect() puts each new target through the same refusal() as the first address, and
// contentLength() supplies the announced length that bodyLimit() weighs against the record's size.
QString DownloadRules::refusal(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (!scheme.isEmpty() && scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return tr("Only http and https addresses are downloaded, not %1").arg(DisplayText::line(scheme, 32));
    if (scheme.isEmpty() || !url.isValid() || url.host().isEmpty())
        return tr("Not a valid download address");
    return QString();
}

DownloadRules::Hop DownloadRules::redirect(const QUrl &from, const QByteArray &location, int hopsSoFar)
{
    Hop hop;
    // Counts 0 to 4 pass, so five redirects are followed and the sixth is refused.
    if (hopsSoFar >= maxRedirects) {
        hop.refusal = tr("More than %1 redirects").arg(maxRedirects);
        return hop;
    }
    const QByteArray trimmed = location.trimmed();
    const QUrl relative = QUrl::fromEncoded(trimmed, QUrl::TolerantMode);
    if (trimmed.isEmpty() || !relative.isValid()) {
        hop.refusal = tr("A redirect without a valid address");
        return hop;
    }
    hop.target = from.resolved(relative);
    hop.refusal = refusal(hop.target);
    if (hop.refusal.isEmpty() && from.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
        && hop.target.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
        hop.refusal = tr("A redirect from https to http");
    // The target is cleared so that a refused hop carries no address to follow by mistake.
    if (!hop.refusal.isEmpty())
        hop.target = QUrl();
    return hop;
}

qint64 DownloadRules::contentLength(const QByteArray &value)
{
    const QByteArray digits = value.trimmed();
    // Eighteen digits stay below the qint64 maximum of about 9.2e18, so the sum below cannot
    // overflow.
    if (digits.isEmpty() || digits.size() > 18)
        return -1;
    qint64 length = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return -1;
        length = length * 10 + (c - '0');
    }
    return length;
}

qint64 DownloadRules::bodyLimit(qint64 recordSize, qint64 announcedLength, qint64 unsizedLimit)
{
    // With a record size of 5000 and 7000 announced the limit is 5000. An announced 0 is a known
    // length, unlike -1.
    if (recordSize > 0)
        return recordSize;
    return announcedLength >= 0 ? announcedLength : unsizedLimit;
}

bool DownloadRules::isRedirectStatus(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool DownloadRules::isIdentityEncoding(const QByteArray &value)
{
    const QByteArray coding = value.trimmed().toLower();
    return coding.isEmpty() || coding == "identity";
}

// Without a "/" lastIndexOf() gives -1 and the whole text is returned; a trailing "/" gives an
// empty name, which nameRefusal() rejects.
QString DownloadRules::savedName(const QString &recordUrl)
{
    return recordUrl.mid(recordUrl.lastIndexOf(QLatin1Char('/')) + 1);
}

// The length is measured in UTF-8: 130 letters "é" take 260 bytes and are refused.
QString DownloadRules::nameRefusal(const QString &name)
{
    const auto isControl = [](QChar c) { return c.category() == QChar::Other_Control; };
    // NAME_MAX counts bytes.
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')) || name.contains(QLatin1Char('/'))
        || std::any_of(name.cbegin(), name.cend(), isControl) || name.toUtf8().size() > 255)
        return tr("“%1” is not a name a package file is saved under").arg(DisplayText::line(name, 64));
    return QString();
}
