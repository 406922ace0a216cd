// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIODevice>
#include <QStringList>

#include <memory>

class StreamDecoder;

// Reads a file as APT stores it, plain or compressed with lz4, gzip, xz (or lzma), bzip2
// or zstd, and gives the decompressed bytes, decompressed here in blocks. A stream that
// is corrupt or breaks off gives the bytes before the damage, then ends:
// isDamaged() and errorString() tell what happened. Several streams one after the other
// read as one, as the tools of each format read them.
class DecompressingDevice : public QIODevice
{
    Q_OBJECT
    Q_DISABLE_COPY(DecompressingDevice)

public:
    enum class Format {
        Plain,
        Lz4,
        Gzip,
        Xz,
        Bzip2,
        Zstd,
    };

    // The format a file name's suffix names; Plain for any other name.
    static Format formatOf(const QString &fileName);
    // The suffixes of the compressed formats, in APT's order of preference.
    static QStringList compressedSuffixes();

    // Reads source, which must be open for reading; source stays the caller's.
    DecompressingDevice(QIODevice *source, Format format, QObject *parent = nullptr);
    ~DecompressingDevice() override;

    bool open(OpenMode mode) override;
    void close() override;
    bool isSequential() const override { return true; }
    bool atEnd() const override;

    bool isDamaged() const { return m_damaged; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    bool fillInput();
    void fail(const QString &reason);

    QIODevice *m_source;
    Format m_format;
    std::unique_ptr<StreamDecoder> m_decoder;
    QByteArray m_input;
    qint64 m_inputPos = 0;
    bool m_sourceAtEnd = false;
    bool m_finished = false;
    bool m_damaged = false;
    bool m_sawInput = false;
};
