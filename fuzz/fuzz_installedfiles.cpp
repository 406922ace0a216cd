// SPDX-License-Identifier: GPL-3.0-or-later
// dpkg's installed-file lists: any bytes read without fault, lines never hold a line feed,
// and the desktop entry found is one of the lines.

#include "dpkg/installedfilelist.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    const QStringList files = InstalledFileList::parse(bytes);
    for (const QString &file : files) {
        if (file.contains(QLatin1Char('\n')))
            std::abort();
    }
    const QString entry =
        InstalledFileList::desktopEntry(files, QStringLiteral("app"), QStringLiteral("/usr/share/applications/"),
                                        QStringLiteral("/opt/apps/%1/entries/applications/"),
                                        // Some entries shown, some hidden, as the input falls.
                                        [](const QString &path) { return path.size() % 2 == 0; });
    if (!entry.isEmpty() && !files.contains(entry))
        std::abort();
    return 0;
}
