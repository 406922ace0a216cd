// SPDX-License-Identifier: GPL-3.0-or-later
// Control records: any bytes parse without fault, and reading them from a device in small
// blocks gives what reading them at once gives. The first byte picks the block size. The
// same bytes serve as a Translation file, whose texts the records then take, and as list
// names for the tie to a source.

#include "apt/aptlistname.h"
#include "apt/controlrecordparser.h"
#include "apt/descriptiontranslations.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>

namespace {

bool same(const AM::PkgInfo &a, const AM::PkgInfo &b)
{
    return a.pkgName == b.pkgName && a.maintainer == b.maintainer && a.arch == b.arch && a.version == b.version
           && a.homepage == b.homepage && a.depends == b.depends && a.description == b.description
           && a.downloadUrl == b.downloadUrl && a.digest == b.digest && a.pkgSize == b.pkgSize
           && a.installedSize == b.installedSize && a.priority == b.priority && a.essential == b.essential
           && a.descriptionTranslated == b.descriptionTranslated;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const qint64 blockSize = 1 + data[0] % 64;
    QByteArray bytes(reinterpret_cast<const char *>(data) + 1, int(size - 1));
    const QString url = QStringLiteral("http://repo.example/debian");

    DescriptionTranslations translations({QStringLiteral("zh_CN"), QStringLiteral("en")});
    translations.read(bytes, QStringLiteral("en"));

    QList<AM::PkgInfo> atOnce;
    const ControlRecordParser::Outcome once = ControlRecordParser::parse(
        bytes.constData(), bytes.size(), url, ControlRecordParser::appendTo(atOnce), &translations);
    QList<AM::PkgInfo> inBlocks;
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    const ControlRecordParser::Outcome blocks =
        ControlRecordParser::parse(device, url, ControlRecordParser::appendTo(inBlocks), &translations, blockSize);
    if (atOnce.size() != inBlocks.size() || once.longLines != blocks.longLines
        || once.invalidStatus != blocks.invalidStatus)
        std::abort();
    for (int i = 0; i < atOnce.size(); ++i) {
        if (!same(atOnce.at(i), inBlocks.at(i)) || atOnce.at(i).pkgName.isEmpty())
            std::abort();
        if (atOnce.at(i).descriptionTranslated && atOnce.at(i).description.isNull())
            std::abort();
    }

    // The same bytes as a list file's name and as source addresses.
    const QString text = QString::fromUtf8(bytes);
    const QStringList lines = text.split(QLatin1Char('\n'));
    const int source = AptListName::sourceOf(text, lines);
    if (source < -1 || source >= lines.size())
        std::abort();
    for (const QString &line : lines) {
        if (AptListName::fileNameForm(line).contains(QLatin1Char('/')))
            std::abort();
    }
    ControlRecordParser::suiteOf(text);
    return 0;
}
