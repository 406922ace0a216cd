// SPDX-License-Identifier: GPL-3.0-or-later
// Control records: any bytes parse without fault, and reading them from a device in small
// blocks gives what reading them at once gives. The first byte picks the block size.

#include "controlrecordparser.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const qint64 blockSize = 1 + data[0] % 64;
    QByteArray bytes(reinterpret_cast<const char *>(data) + 1, int(size - 1));
    const QString url = QStringLiteral("http://repo.example/debian");

    const QList<AM::PkgInfo> atOnce = ControlRecordParser::parse(bytes, url);
    QList<AM::PkgInfo> inBlocks;
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    ControlRecordParser::parse(device, url, ControlRecordParser::appendTo(inBlocks), blockSize);
    if (atOnce.size() != inBlocks.size())
        std::abort();
    for (int i = 0; i < atOnce.size(); ++i) {
        const AM::PkgInfo &a = atOnce.at(i);
        const AM::PkgInfo &b = inBlocks.at(i);
        if (a.pkgName != b.pkgName || a.maintainer != b.maintainer || a.arch != b.arch || a.version != b.version
            || a.homepage != b.homepage || a.depends != b.depends || a.description != b.description
            || a.downloadUrl != b.downloadUrl || a.sha256 != b.sha256 || a.pkgSize != b.pkgSize
            || a.installedSize != b.installedSize || a.pkgName.isEmpty())
            std::abort();
    }

    // The same bytes as a list file's name and a source list.
    const QString text = QString::fromUtf8(bytes);
    ControlRecordParser::repositoryUrl(text, text.split(QLatin1Char('\n')));
    return 0;
}
