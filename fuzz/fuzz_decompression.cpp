// SPDX-License-Identifier: GPL-3.0-or-later
// The decompressing reader: any bytes in any format end without fault or hang, with what
// they hold bounded; the input compressed by the format's own library reads back exactly;
// cut short, it reads back a start of the input and is told damaged. The first byte picks
// the format and the read size.

#include "io/decompressingdevice.h"

#include <QBuffer>

#include <bzlib.h>
#include <lz4frame.h>
#include <lzma.h>
#include <zlib.h>
#include <zstd.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

using Format = DecompressingDevice::Format;

// Compresses in one call, into a buffer sized for the worst case. A library failure comes back as
// a null array, which the caller tells apart with isNull().
QByteArray compress(Format format, const QByteArray &plain)
{
    std::vector<char> out;
    switch (format) {
    case Format::Plain:
        return plain;
    case Format::Lz4: {
        out.resize(LZ4F_compressFrameBound(size_t(plain.size()), nullptr));
        const size_t n = LZ4F_compressFrame(out.data(), out.size(), plain.constData(), size_t(plain.size()), nullptr);
        return LZ4F_isError(n) ? QByteArray() : QByteArray(out.data(), int(n));
    }
    case Format::Gzip: {
        z_stream stream{};
        // The 16 added to the window bits asks zlib for a gzip header and trailer in place of its
        // own wrapper.
        if (deflateInit2(&stream, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            return QByteArray();
        out.resize(deflateBound(&stream, uLong(plain.size())) + 32);
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(plain.constData()));
        stream.avail_in = uInt(plain.size());
        stream.next_out = reinterpret_cast<Bytef *>(out.data());
        stream.avail_out = uInt(out.size());
        // With Z_FINISH a single call must take all the input; any result but Z_STREAM_END means
        // that the stream is not whole, and it is dropped.
        const int result = deflate(&stream, Z_FINISH);
        const size_t n = out.size() - stream.avail_out;
        deflateEnd(&stream);
        return result == Z_STREAM_END ? QByteArray(out.data(), int(n)) : QByteArray();
    }
    case Format::Xz: {
        out.resize(lzma_stream_buffer_bound(size_t(plain.size())));
        // The encoder writes from this offset on and moves it forward, so it must start at zero
        // and ends as the compressed length.
        size_t n = 0;
        const lzma_ret result =
            lzma_easy_buffer_encode(1, LZMA_CHECK_CRC64, nullptr, reinterpret_cast<const uint8_t *>(plain.constData()),
                                    size_t(plain.size()), reinterpret_cast<uint8_t *>(out.data()), &n, out.size());
        return result == LZMA_OK ? QByteArray(out.data(), int(n)) : QByteArray();
    }
    case Format::Bzip2: {
        // n is the room going in and the length coming out. The room is the input plus one percent
        // plus 600 bytes: 1000 bytes of input get 1610.
        unsigned int n = unsigned(plain.size() + plain.size() / 100 + 600);
        out.resize(n);
        const int result = BZ2_bzBuffToBuffCompress(out.data(), &n, const_cast<char *>(plain.constData()),
                                                    unsigned(plain.size()), 1, 0, 0);
        return result == BZ_OK ? QByteArray(out.data(), int(n)) : QByteArray();
    }
    case Format::Zstd: {
        out.resize(ZSTD_compressBound(size_t(plain.size())));
        const size_t n = ZSTD_compress(out.data(), out.size(), plain.constData(), size_t(plain.size()), 1);
        return ZSTD_isError(n) ? QByteArray() : QByteArray(out.data(), int(n));
    }
    }
    return QByteArray();
}

struct Read
{
    QByteArray data;
    bool damaged = false;
};

// The compressed bytes are taken by value because QBuffer works on the array it is pointed at,
// which has to stay alive for the whole read.
Read decompress(Format format, QByteArray compressed, qint64 readSize, qint64 limit)
{
    QBuffer source(&compressed);
    source.open(QIODevice::ReadOnly);
    DecompressingDevice device(&source, format);
    if (!device.open(QIODevice::ReadOnly))
        std::abort();
    Read result;
    QByteArray block(int(readSize), '\0');
    // The limit is looked at between reads only, so the result may pass it by up to readSize - 1
    // bytes.
    while (result.data.size() < limit) {
        const qint64 got = device.read(block.data(), readSize);
        // End and error both stop the loop here; only isDamaged(), asked afterwards, tells them
        // apart.
        if (got <= 0)
            break;
        result.data.append(block.constData(), int(got));
    }
    result.damaged = device.isDamaged();
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const Format format = Format(data[0] % 6);
    // Read sizes run from 1 to 24736 bytes (255 * 97 + 1), never zero, which would end every read
    // at once.
    const qint64 readSize = 1 + qint64(data[1]) * 97;
    const QByteArray payload(reinterpret_cast<const char *>(data) + 2, int(size - 2));

    // Whatever the bytes, the read ends; a crafted stream may hold far more than it is long.
    decompress(format, payload, readSize, 64 << 20);

    const QByteArray compressed = compress(format, payload);
    // A failed compression says nothing about the reader, so such an input is passed over.
    if (compressed.isNull() && format != Format::Plain)
        return 0;
    // The limit is one more than the payload, so that surplus bytes would show up, and so that the
    // loop reads once more after the last expected byte and meets the stream's end.
    const Read whole = decompress(format, compressed, readSize, qint64(payload.size()) + 1);
    if (whole.damaged || whole.data != payload)
        std::abort();
    // Plain data has no end mark, so a cut could not be noticed there. More than one byte is
    // needed, or the modulus below would be zero.
    if (format != Format::Plain && compressed.size() > 1) {
        // The cut keeps at least one byte and drops at least one. A payload of 10 bytes compressed
        // to 30 gives 79190 % 29 + 1 = 21.
        const int cut = int(uint(payload.size() * 7919u) % uint(compressed.size() - 1)) + 1;
        const Read shortened = decompress(format, compressed.left(cut), readSize, qint64(payload.size()) + 1);
        // An empty result passes as a start of the payload, since a cut may fall before any data
        // can be decoded.
        if (!shortened.damaged || !payload.startsWith(shortened.data))
            std::abort();
    }
    return 0;
}
