// SPDX-License-Identifier: GPL-3.0-or-later
// Desktop entries: any bytes, written to a file as the reader needs one, read without fault.

#include "desktop/desktopentryreader.h"
#include "desktop/execcommand.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QTemporaryDir dir;
    static const QString name = QStringLiteral("/entry.desktop");
    {
        QFile file(dir.path() + name);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    for (const QString &locale : {QStringLiteral("zh_CN"), QStringLiteral("C")}) {
        const AM::DesktopInfo info = DesktopEntryReader(locale, dir.path()).read(name);
        if (!info.desktopPath.isEmpty() && info.desktopPath != name)
            std::abort();
        // The program path is the first argument of the command line, however it is quoted.
        if (info.execPath != ExecCommand::arguments(info.exec).value(0))
            std::abort();
    }
    return 0;
}
