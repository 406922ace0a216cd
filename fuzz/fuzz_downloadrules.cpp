// SPDX-License-Identifier: GPL-3.0-or-later
// A server's redirect and length headers: any bytes handled without fault; a followed
// redirect always lands on http or https with a host, never from https down to http, and
// never beyond the redirect limit; a length is a plain number or none; a name a file is saved
// under is one plain, visible name.
// Input: the hop count in the first byte, then "from URL\nLocation\nContent-Length".

#include "download/downloadrules.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const int hops = data[0] % (DownloadRules::maxRedirects + 2);
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data + 1), int(size - 1));
    const QList<QByteArray> fields = bytes.split('\n');
    const QUrl from = QUrl::fromEncoded(fields.value(0), QUrl::TolerantMode);
    const QByteArray location = fields.value(1);
    const QByteArray length = fields.value(2);

    const DownloadRules::Hop hop = DownloadRules::redirect(from, location, hops);
    if (hop.refusal.isEmpty()) {
        const QString scheme = hop.target.scheme().toLower();
        if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
            std::abort();
        if (hop.target.host().isEmpty() || hops >= DownloadRules::maxRedirects)
            std::abort();
        if (from.scheme().toLower() == QLatin1String("https") && scheme != QLatin1String("https"))
            std::abort();
        if (!DownloadRules::refusal(hop.target).isEmpty())
            std::abort();
    } else if (!hop.target.isEmpty()) {
        std::abort();
    }

    const qint64 value = DownloadRules::contentLength(length);
    if (value < -1)
        std::abort();
    if (value >= 0) {
        const QByteArray digits = length.trimmed();
        for (const char c : digits) {
            if (c < '0' || c > '9')
                std::abort();
        }
        if (digits.toLongLong() != value)
            std::abort();
    }
    // The Location line stands for a record's address as well.
    const QString name = DownloadRules::savedName(QString::fromUtf8(location));
    if (DownloadRules::nameRefusal(name).isEmpty()
        && (name.isEmpty() || name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.'))))
        std::abort();

    // Without a record's size or an announced length, the bound for a body of no size.
    const qint64 unsized = qint64(1) << 20;
    const qint64 limit = DownloadRules::bodyLimit(qint64(data[0]), value, unsized);
    if (data[0] > 0 ? limit != data[0] : limit != (value >= 0 ? value : unsized))
        std::abort();
    return 0;
}
