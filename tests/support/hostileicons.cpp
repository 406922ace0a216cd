// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostileicons.h"

#include "testfiles.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <zlib.h>

namespace {

// Makes one icon file per requested kind in a temporary folder, from plain pictures to files that
// are awkward to open or decode. HostileIcons::make picks the case by name and takes its bytes
// from hugePng or bigSvg, lets QImage save a picture, or calls mkfifo. hugePng assembles its file
// by hand from pngChunk, which gets its length and CRC fields from bigEndian.
QByteArray bigEndian(quint32 value)
{
    const char bytes[] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    return QByteArray(bytes, 4);
}

QByteArray pngChunk(const char *type, const QByteArray &data)
{
    // The CRC covers type and data together, while the length field counts the data alone.
    const QByteArray typed = QByteArray(type) + data;
    return bigEndian(quint32(data.size())) + typed
           + bigEndian(quint32(crc32(0, reinterpret_cast<const Bytef *>(typed.constData()), uInt(typed.size()))));
}

// A valid black grey-scale PNG of edge × edge pixels, of a few megabytes: its rows of zeros
// are one flushed deflate segment repeated, so that nothing of its decoded size is made here.
QByteArray hugePng(int edge)
{
    // Has to divide edge, or the last rows would be missing: 40000 gives 400 copies of 4,000,100
    // zeros, a row being one filter byte and a byte per pixel.
    const int rowsPerSegment = 100;
    const QByteArray zeros(rowsPerSegment * (edge + 1), '\0');
    z_stream stream = {};
    // Negative window bits give raw deflate, without the zlib header and checksum that are added
    // by hand below.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    QByteArray segment(int(deflateBound(&stream, uLong(zeros.size()))) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zeros.constData()));
    stream.avail_in = uInt(zeros.size());
    stream.next_out = reinterpret_cast<Bytef *>(segment.data());
    stream.avail_out = uInt(segment.size());
    // A full flush ends on a byte boundary and resets the dictionary, so that copies can follow
    // one another.
    deflate(&stream, Z_FULL_FLUSH);
    segment.resize(int(stream.total_out));
    deflateEnd(&stream);
    // zlib's header, the segments, an empty final block and the Adler-32 of all the zeros
    QByteArray idat("\x78\xda");
    idat += segment.repeated(edge / rowsPerSegment);
    idat += QByteArray("\x03\x00", 2);
    // For N zeros the low half of Adler-32 stays 1 and the high half is N mod 65521: edge 40000
    // gives N = 1,600,040,000, remainder 17180, trailer 0x431C0001.
    idat += bigEndian(quint32((quint64(edge) * (edge + 1) % 65521) << 16 | 1));
    // Eight bits per pixel, colour type 0 (grey); the explicit length keeps the zero bytes.
    const QByteArray header =
        bigEndian(quint32(edge)) + bigEndian(quint32(edge)) + QByteArray("\x08\x00\x00\x00\x00", 5);
    return QByteArray("\x89PNG\r\n\x1a\n") + pngChunk("IHDR", header) + pngChunk("IDAT", idat)
           + pngChunk("IEND", QByteArray());
}

// An SVG of at least bytes bytes: a green square under many tiny ones.
QByteArray bigSvg(int bytes)
{
    QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"48\">"
                     "<rect width=\"48\" height=\"48\" fill=\"#00ff00\"/>";
    const QByteArray dot = "<rect x=\"1\" y=\"1\" width=\"0.01\" height=\"0.01\" fill=\"#00ff00\"/>\n";
    svg.reserve(bytes + 64);
    // With bytes = 0 no dot is added, which leaves just the green square for "small.svg".
    while (svg.size() < bytes)
        svg += dot;
    return svg + "</svg>\n";
}

} // namespace

QString HostileIcons::make(const QTemporaryDir &dir, const QString &kind)
{
    const QString path = dir.filePath(kind);
    const QByteArray name = QFile::encodeName(path);
    if (kind == QLatin1String("fifo.png")) {
        // Opening a FIFO for reading normally blocks until a writer opens it too.
        mkfifo(name.constData(), 0600);
    } else if (kind == QLatin1String("link-to-fifo.png")) {
        mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("target-fifo"))).constData(), 0600);
        QFile::link(dir.filePath(QStringLiteral("target-fifo")), path);
    } else if (kind == QLatin1String("40000x40000.png")) {
        TestFiles::write(path, hugePng(40000));
    } else if (kind == QLatin1String("50MB.svg")) {
        TestFiles::write(path, bigSvg(50 * 1024 * 1024));
    } else if (kind == QLatin1String("small.svg")) {
        TestFiles::write(path, bigSvg(0));
    } else if (kind == QLatin1String("256x256.png")) {
        QImage image(256, 256, QImage::Format_ARGB32);
        image.fill(QColor(0, 0xff, 0));
        image.save(path, "PNG");
    } else if (kind == QLatin1String("not-a-picture.png")) {
        TestFiles::write(path, "no picture at all\n");
    }
    return path;
}
