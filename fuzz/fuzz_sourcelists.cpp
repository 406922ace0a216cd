// SPDX-License-Identifier: GPL-3.0-or-later
// APT source lists, one-line and deb822: any bytes read without fault; every address is one
// word, and its file-name form holds no "/".

#include "apt/aptlistname.h"
#include "apt/sourcelistreader.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    for (const QString &uri : SourceListReader::parse(bytes)) {
        if (uri.isEmpty() || uri.contains(QLatin1Char('\n'))
            || AptListName::fileNameForm(uri).contains(QLatin1Char('/')))
            std::abort();
    }
    for (const QString &uri : SourceListReader::parseDeb822(bytes)) {
        if (uri.isEmpty() || uri.contains(QLatin1Char(' ')) || uri.contains(QLatin1Char('\n')))
            std::abort();
    }
    SourceListReader::firstMirror(bytes);
    SourceListReader::isSourceFileName(QString::fromUtf8(bytes));
    return 0;
}
