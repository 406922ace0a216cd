// SPDX-License-Identifier: GPL-3.0-or-later
#include "io/decompressingdevice.h"

#include <bzlib.h>
#include <lz4frame.h>
#include <lzma.h>
#include <zlib.h>
#include <zstd.h>

#include <climits>

// One format's decompressor. decode() takes input from [in, in + inSize) and writes output
// to [out, out + outSize), moving both on; it returns false on corrupt data with reason set.
// streamEnded() tells whether the input so far ends on a complete stream.
class StreamDecoder
{
public:
    // Virtual because DecompressingDevice deletes its decoder through a pointer to this base.
    virtual ~StreamDecoder() = default;
    // inputEnds says that no input will follow what is passed now. Returning true without moving
    // anything is allowed: readData() then decides whether that means the end or a stalled stream.
    virtual bool decode(const char *&in, size_t &inSize, char *&out, size_t &outSize, bool inputEnds,
                        QString &reason) = 0;
    virtual bool streamEnded() const = 0;
};

namespace {

// A crafted header may ask for any amount of memory; real package lists and translations
// need a small part of this.
constexpr uint64_t kMemoryLimit = Q_UINT64_C(256) * 1024 * 1024;

class Lz4Decoder : public StreamDecoder
{
public:
    Lz4Decoder() { LZ4F_createDecompressionContext(&m_context, LZ4F_VERSION); }
    ~Lz4Decoder() override { LZ4F_freeDecompressionContext(m_context); }

    bool decode(const char *&in, size_t &inSize, char *&out, size_t &outSize, bool, QString &reason) override
    {
        // Both sizes go in as the room available and come back as the bytes really used, so they
        // need copies: the caller's counters must only shrink by what was moved.
        size_t written = outSize;
        size_t read = inSize;
        const size_t hint = LZ4F_decompress(m_context, out, &written, in, &read, nullptr);
        if (LZ4F_isError(hint)) {
            reason = QString::fromLatin1(LZ4F_getErrorName(hint));
            return false;
        }
        in += read;
        inSize -= read;
        out += written;
        outSize -= written;
        // 0: a frame is complete, and the context is ready for the next one. A call that
        // moved nothing only asks for the next frame's header.
        if (read > 0 || written > 0)
            m_ended = hint == 0;
        return true;
    }
    bool streamEnded() const override { return m_ended; }

private:
    LZ4F_dctx *m_context = nullptr;
    bool m_ended = true;
};

class GzipDecoder : public StreamDecoder
{
public:
    // 15 allows the largest deflate window, and adding 16 makes zlib accept a gzip header and
    // trailer only, not a zlib one.
    GzipDecoder() { m_ok = inflateInit2(&m_stream, 15 + 16) == Z_OK; }
    ~GzipDecoder() override { inflateEnd(&m_stream); }

    bool decode(const char *&in, size_t &inSize, char *&out, size_t &outSize, bool, QString &reason) override
    {
        if (!m_ok) {
            reason = QStringLiteral("zlib could not start");
            return false;
        }
        // After a member's end inflate() takes no more input until it is reset. The reset waits
        // for further bytes, so a file that ends here still counts as ended on a complete stream.
        if (m_ended && inSize > 0) {
            inflateReset(&m_stream); // the next gzip member
            m_ended = false;
        }
        m_stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in));
        // zlib counts in uInt, so a larger buffer is offered in part. The counters below move by
        // the difference before and after the call, which leaves the rest for the next one.
        m_stream.avail_in = uInt(qMin<size_t>(inSize, UINT_MAX));
        m_stream.next_out = reinterpret_cast<Bytef *>(out);
        m_stream.avail_out = uInt(qMin<size_t>(outSize, UINT_MAX));
        const uInt inBefore = m_stream.avail_in;
        const uInt outBefore = m_stream.avail_out;
        const int result = inflate(&m_stream, Z_NO_FLUSH);
        in += inBefore - m_stream.avail_in;
        inSize -= inBefore - m_stream.avail_in;
        out += outBefore - m_stream.avail_out;
        outSize -= outBefore - m_stream.avail_out;
        if (result == Z_STREAM_END) {
            m_ended = true;
            return true;
        }
        m_ended = false;
        // Z_BUF_ERROR only means that no progress was possible with this input and room; it is not
        // corruption. Whether the data are cut short is left to readData(), which asks
        // streamEnded().
        if (result == Z_OK || result == Z_BUF_ERROR)
            return true;
        reason = QString::fromLatin1(m_stream.msg ? m_stream.msg : "corrupt gzip data");
        return false;
    }
    bool streamEnded() const override { return m_ended; }

private:
    z_stream m_stream{};
    bool m_ok = false;
    bool m_ended = true;
};

class XzDecoder : public StreamDecoder
{
public:
    XzDecoder()
    {
        // The .lzma format too; concatenated streams read as one.
        m_ok = lzma_auto_decoder(&m_stream, kMemoryLimit, LZMA_CONCATENATED) == LZMA_OK;
    }
    ~XzDecoder() override { lzma_end(&m_stream); }

    bool decode(const char *&in, size_t &inSize, char *&out, size_t &outSize, bool inputEnds, QString &reason) override
    {
        if (!m_ok) {
            reason = QStringLiteral("liblzma could not start");
            return false;
        }
        m_stream.next_in = reinterpret_cast<const uint8_t *>(in);
        m_stream.avail_in = inSize;
        m_stream.next_out = reinterpret_cast<uint8_t *>(out);
        m_stream.avail_out = outSize;
        // With LZMA_CONCATENATED another stream may always follow, so liblzma reports
        // LZMA_STREAM_END only once it is told LZMA_FINISH. Without inputEnds a complete file
        // would never count as ended.
        const lzma_ret result = lzma_code(&m_stream, inputEnds ? LZMA_FINISH : LZMA_RUN);
        in += inSize - m_stream.avail_in;
        out += outSize - m_stream.avail_out;
        inSize = m_stream.avail_in;
        outSize = m_stream.avail_out;
        m_started = m_started || m_stream.total_in > 0;
        switch (result) {
        case LZMA_OK:
            return true;
        case LZMA_STREAM_END:
            m_ended = true;
            return true;
        // Room left in the output is what tells missing input from a full buffer, which is just a
        // pause. Before the input ends, the next block can still help.
        case LZMA_BUF_ERROR:
            // No progress possible: at the end of the input, the stream is cut short.
            if (inputEnds && outSize > 0) {
                reason = QStringLiteral("truncated xz data");
                return false;
            }
            return true;
        // The limit set in the constructor, 268435456 bytes, is too small for this stream; the
        // data themselves need not be corrupt.
        case LZMA_MEMLIMIT_ERROR:
            reason = QStringLiteral("xz data needs more than %1 bytes of memory").arg(kMemoryLimit);
            return false;
        default:
            reason = QStringLiteral("corrupt xz data (liblzma error %1)").arg(int(result));
            return false;
        }
    }
    // Once any byte was taken, only LZMA_STREAM_END makes the stream complete; before that there
    // is nothing that could be cut short.
    bool streamEnded() const override { return m_ended || !m_started; }

private:
    // The initializer lets lzma_end() in the destructor run even when the decoder could not start.
    lzma_stream m_stream = LZMA_STREAM_INIT;
    bool m_ok = false;
    bool m_started = false;
    bool m_ended = false;
};

class Bzip2Decoder : public StreamDecoder
{
public:
    Bzip2Decoder() { start(); }
    ~Bzip2Decoder() override
    {
        if (m_ok)
            BZ2_bzDecompressEnd(&m_stream);
    }

    bool decode(const char *&in, size_t &inSize, char *&out, size_t &outSize, bool, QString &reason) override
    {
        if (m_ended) {
            // libbz2 answers a call after the stream's end with a sequence error, which would be
            // reported as corrupt data. Returning with nothing moved lets readData() finish
            // normally.
            if (inSize == 0)
                return true;
            BZ2_bzDecompressEnd(&m_stream); // the next stream
            start();
        }
        if (!m_ok) {
            reason = QStringLiteral("libbz2 could not start");
            return false;
        }
        m_stream.next_in = const_cast<char *>(in);
        m_stream.avail_in = unsigned(qMin<size_t>(inSize, UINT_MAX));
        m_stream.next_out = out;
        m_stream.avail_out = unsigned(qMin<size_t>(outSize, UINT_MAX));
        const unsigned inBefore = m_stream.avail_in;
        const unsigned outBefore = m_stream.avail_out;
        const int result = BZ2_bzDecompress(&m_stream);
        in += inBefore - m_stream.avail_in;
        inSize -= inBefore - m_stream.avail_in;
        out += outBefore - m_stream.avail_out;
        outSize -= outBefore - m_stream.avail_out;
        if (result == BZ_STREAM_END) {
            m_ended = true;
            return true;
        }
        // libbz2 gives BZ_OK also when it merely ran out of input, so a truncated stream shows up
        // as m_ended still false and not as an error here.
        if (result == BZ_OK) {
            m_ended = false;
            return true;
        }
        reason = QStringLiteral("corrupt bzip2 data (libbz2 error %1)").arg(result);
        return false;
    }
    bool streamEnded() const override { return m_ended; }

private:
    // Used for the first stream and again for each one after it, since libbz2 has no reset. Any
    // earlier stream must have been released first, because the structure is overwritten; its
    // zeroed allocator fields select the library's default allocation.
    void start()
    {
        m_stream = bz_stream();
        m_ok = BZ2_bzDecompressInit(&m_stream, 0, 0) == BZ_OK;
        m_ended = false;
    }

    bz_stream m_stream{};
    bool m_ok = false;
    bool m_ended = false;
};

class ZstdDecoder : public StreamDecoder
{
public:
    ZstdDecoder()
        : m_stream(ZSTD_createDStream())
    {
    }
    ~ZstdDecoder() override { ZSTD_freeDStream(m_stream); }

    bool decode(const char *&in, size_t &inSize, char *&out, size_t &outSize, bool, QString &reason) override
    {
        if (!m_stream) {
            reason = QStringLiteral("libzstd could not start");
            return false;
        }
        ZSTD_inBuffer input{in, inSize, 0};
        ZSTD_outBuffer output{out, outSize, 0};
        // The result is an error code, 0 at the end of a frame, or a hint of the input wanted
        // next. After a finished frame, a call without input gives such a hint, so m_ended below
        // changes only when bytes moved; otherwise a complete file would look truncated.
        const size_t result = ZSTD_decompressStream(m_stream, &output, &input);
        if (ZSTD_isError(result)) {
            reason = QString::fromLatin1(ZSTD_getErrorName(result));
            return false;
        }
        in += input.pos;
        inSize -= input.pos;
        out += output.pos;
        outSize -= output.pos;
        // 0: a frame is complete; the next input starts a new one.
        if (input.pos > 0 || output.pos > 0)
            m_ended = result == 0;
        return true;
    }
    bool streamEnded() const override { return m_ended; }

private:
    ZSTD_DStream *m_stream;
    bool m_ended = true;
};

} // namespace

// Only the last suffix counts, and case matters: "history.log.2.gz" is Gzip, while "history.log.2"
// and "X.GZ" are Plain.
DecompressingDevice::Format DecompressingDevice::formatOf(const QString &fileName)
{
    if (fileName.endsWith(QLatin1String(".lz4")))
        return Format::Lz4;
    if (fileName.endsWith(QLatin1String(".gz")))
        return Format::Gzip;
    if (fileName.endsWith(QLatin1String(".xz")) || fileName.endsWith(QLatin1String(".lzma")))
        return Format::Xz;
    if (fileName.endsWith(QLatin1String(".bz2")))
        return Format::Bzip2;
    if (fileName.endsWith(QLatin1String(".zst")))
        return Format::Zstd;
    return Format::Plain;
}

// A suffix added here needs its case in formatOf() as well, or such a file would be read as Plain.
QStringList DecompressingDevice::compressedSuffixes()
{
    return {QStringLiteral(".lz4"), QStringLiteral(".zst"), QStringLiteral(".gz"),
            QStringLiteral(".xz"),  QStringLiteral(".bz2"), QStringLiteral(".lzma")};
}

DecompressingDevice::DecompressingDevice(QIODevice *source, Format format, QObject *parent)
    : QIODevice(parent)
    , m_source(source)
    , m_format(format)
{
}

// Defined here, where StreamDecoder is a complete type: the header only declares it, and
// unique_ptr must be able to delete it.
DecompressingDevice::~DecompressingDevice() = default;

bool DecompressingDevice::open(OpenMode mode)
{
    // The source has to be open before this device is, and any mode that includes writing is
    // refused.
    if ((mode & ReadWrite) != ReadOnly || !m_source->isReadable())
        return false;
    switch (m_format) {
    // No decoder is made, and readData() takes the null pointer as the sign to pass the source's
    // bytes through.
    case Format::Plain:
        break;
    case Format::Lz4:
        m_decoder = std::make_unique<Lz4Decoder>();
        break;
    case Format::Gzip:
        m_decoder = std::make_unique<GzipDecoder>();
        break;
    case Format::Xz:
        m_decoder = std::make_unique<XzDecoder>();
        break;
    case Format::Bzip2:
        m_decoder = std::make_unique<Bzip2Decoder>();
        break;
    case Format::Zstd:
        m_decoder = std::make_unique<ZstdDecoder>();
        break;
    }
    // Opening again starts with clean state, but the source is not rewound: reading goes on from
    // wherever it stands.
    m_input.clear();
    m_inputPos = 0;
    m_sourceAtEnd = m_finished = m_damaged = m_sawInput = false;
    // Without Unbuffered, QIODevice would read ahead into a buffer of its own, and atEnd(), which
    // looks at m_finished alone, could be true while bytes wait there.
    return QIODevice::open(mode | Unbuffered);
}

void DecompressingDevice::close()
{
    // Frees the decompressor's memory. The source stays open, and m_damaged is kept so that
    // isDamaged() still answers after closing.
    m_decoder.reset();
    m_input.clear();
    QIODevice::close();
}

bool DecompressingDevice::atEnd() const
{
    // Turns true only when a read has met the end. If the last bytes exactly fill the caller's
    // buffer, this is still false and the next read gives 0.
    return m_finished;
}

bool DecompressingDevice::fillInput()
{
    // A new block is read only when the old one is used up, so bytes the decoder left over are not
    // overwritten. The result tells whether input is at hand.
    if (m_inputPos < m_input.size() || m_sourceAtEnd)
        return m_inputPos < m_input.size();
    const qint64 block = Q_INT64_C(256) * 1024;
    // A short read shrinks the buffer, for example to 1000 bytes, so it is grown back to 262144
    // before the next one.
    if (m_input.size() != block)
        m_input.resize(int(block));
    const qint64 got = m_source->read(m_input.data(), block);
    m_inputPos = 0;
    // A read of 0 bytes is taken as the final end and the source is not asked again, so it must
    // not return 0 just because data are late.
    if (got <= 0) {
        m_input.resize(0);
        m_sourceAtEnd = true;
        if (got < 0)
            fail(m_source->errorString());
        return false;
    }
    m_input.resize(int(got));
    m_sawInput = true;
    return true;
}

void DecompressingDevice::fail(const QString &reason)
{
    m_damaged = true;
    // Damage also finishes the device, so later reads return -1 without calling the decoder again.
    m_finished = true;
    setErrorString(reason);
}

qint64 DecompressingDevice::readData(char *data, qint64 maxSize)
{
    if (m_finished)
        return m_damaged ? -1 : 0;
    if (!m_decoder) {
        const qint64 got = m_source->read(data, maxSize);
        if (got <= 0) {
            if (got < 0)
                fail(m_source->errorString());
            m_finished = true;
            return got < 0 ? -1 : 0;
        }
        return got;
    }

    char *out = data;
    size_t outLeft = size_t(maxSize);
    while (outLeft > 0) {
        const bool haveInput = fillInput();
        // The source itself failed. Leaving the loop, not the method, keeps the bytes already
        // decompressed in this call.
        if (m_damaged)
            break;
        const char *in = m_input.constData() + m_inputPos;
        size_t inLeft = size_t(m_input.size() - m_inputPos);
        const size_t outBefore = outLeft;
        QString reason;
        if (!m_decoder->decode(in, inLeft, out, outLeft, !haveInput, reason)) {
            fail(reason);
            break;
        }
        const bool usedInput = in != m_input.constData() + m_inputPos;
        m_inputPos = in - m_input.constData();
        // Another pass would see the same input and the same room, so without this check the loop
        // would never end.
        if (haveInput && !usedInput && outLeft == outBefore) {
            // Input left that the decompressor takes no more of: never a valid stream.
            fail(QStringLiteral("the decompressor stopped before the end of its input"));
            break;
        }
        // A decoder may still hold output after the last input, so it is called with empty input
        // until nothing more comes. An empty source is no damage, even though Bzip2Decoder starts
        // out as not ended: m_sawInput rules it out.
        if (!haveInput && outLeft == outBefore) {
            // Nothing more comes out: the input ended, on a complete stream or not.
            if (m_sawInput && !m_decoder->streamEnded())
                fail(QStringLiteral("the compressed data end before their stream does"));
            m_finished = true;
            break;
        }
    }
    // Bytes gained before an error are delivered first. If 100 bytes come out and then the data
    // prove corrupt, this call returns 100 and the next one -1.
    const qint64 produced = out - data;
    if (produced == 0)
        return m_damaged ? -1 : 0;
    return produced;
}

qint64 DecompressingDevice::writeData(const char *, qint64)
{
    return -1;
}
