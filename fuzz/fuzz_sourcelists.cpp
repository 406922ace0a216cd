// SPDX-License-Identifier: GPL-3.0-or-later
// APT source lists: any bytes read without fault, and every URL is one word starting with "http".

#include "sourcelistreader.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    for (const QString &url : SourceListReader::parse(bytes)) {
        if (!url.startsWith(QLatin1String("http")) || url.contains(QLatin1Char(' ')) || url.contains(QLatin1Char('\n')))
            std::abort();
    }
    return 0;
}
