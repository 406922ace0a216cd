// SPDX-License-Identifier: GPL-3.0-or-later
// The paragraph reader with a small bound on a line, so that short inputs reach the long-line
// path: read at once or in blocks of any size, the same fields, continuations and paragraph
// ends come out, no line beyond the bound is ever handed over, and each byte is looked at a
// bounded number of times. The first byte picks the block size and the bound.

#include "dpkg/controlparagraphreader.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>

namespace {

class Recorder : public ControlParagraphReader::Handler
{
public:
    explicit Recorder(qint64 bound)
        : m_bound(bound)
    {
    }

    void field(const char *name, int nameLength, const char *value, qint64 valueLength, const char *line,
               qint64 lineLength) override
    {
        if (lineLength > m_bound || nameLength <= 0 || valueLength < 0 || std::memchr(line, '\n', size_t(lineLength)))
            std::abort();
        events += "F" + QByteArray(name, nameLength) + "=" + QByteArray(value, int(valueLength)) + "\n";
    }
    void continuation(const char *line, qint64 length) override
    {
        if (length > m_bound || (line[0] != ' ' && line[0] != '\t'))
            std::abort();
        events += "C" + QByteArray(line, int(length)) + "\n";
    }
    void paragraphEnd(bool broken) override { events += broken ? "B\n" : "E\n"; }

    QByteArray events;

private:
    qint64 m_bound;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const qint64 blockSize = 1 + data[0] % 16;
    const qint64 bound = 4 + (data[0] >> 4) * 8;
    const bool comments = data[0] & 1;
    QByteArray bytes(reinterpret_cast<const char *>(data) + 1, int(size - 1));

    Recorder atOnce(bound);
    ControlParagraphReader once(atOnce, comments, bound);
    once.read(bytes.constData(), bytes.size());

    Recorder inBlocks(bound);
    ControlParagraphReader blocks(inBlocks, comments, bound);
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    blocks.read(device, blockSize);

    if (atOnce.events != inBlocks.events || once.longLines() != blocks.longLines())
        std::abort();
    return 0;
}
