// SPDX-License-Identifier: GPL-3.0-or-later
// The package file reader: any bytes end without fault or hang, and what it gives holds
// together: a file it takes names its package, version and architecture.

#include "dpkg/debfileinfo.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const DebFileInfo info = DebFileInfo::parse(QByteArray(reinterpret_cast<const char *>(data), int(size)));
    if (info.isValid() && (info.name.isEmpty() || info.version.isEmpty() || info.architecture.isEmpty()))
        std::abort();
    if (!info.isValid() && info.problemText().isEmpty())
        std::abort();
    return 0;
}
