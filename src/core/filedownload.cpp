// SPDX-License-Identifier: GPL-3.0-or-later
#include "filedownload.h"

#include "logsignature.h"

#include <QDebug>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace {

// Downloads one file over HTTP, hashing the data on its way to disk when a digest is expected. A
// caller uses open(), then start(), calls writeAvailable() as data arrives and ends with finish(),
// which takes the rest and commits or discards the file. Failures of these steps meet in fail();
// once m_errorString is set, nothing more is written and finish() cannot succeed.
const qint64 readBufferBytes = 1 << 20;

} // namespace

FileDownload::FileDownload(const QString &url, const QString &sha256, int stallTimeoutMs, QObject *parent)
    : QObject(parent)
    , m_url(url)
    , m_sha256(sha256.trimmed().toLower())
    , m_hash(QCryptographicHash::Sha256)
{
    m_stallTimer.setSingleShot(true);
    m_stallTimer.setInterval(stallTimeoutMs);
    connect(&m_stallTimer, &QTimer::timeout, this, [this] {
        // The reason is recorded before the abort, whose own error would otherwise be the one
        // reported.
        fail(QStringLiteral("no data for %1 ms").arg(m_stallTimer.interval()));
        if (m_reply)
            m_reply->abort(); // finishes the reply at once
    });
}

// An unfinished output file is discarded by QSaveFile itself.
FileDownload::~FileDownload() = default;

qint64 FileDownload::remoteFileSize(QString &url, int tries, int timeoutMs)
{
    int left = tries;
    while (left > 0) {
        // Counted before the request, so that a redirect passes on only the tries that remain.
        --left;
        QNetworkAccessManager manager;
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        QNetworkReply *reply = manager.head(QNetworkRequest(QUrl(url, QUrl::TolerantMode)));
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(timeoutMs);
        // A reply that has already finished would not quit the loop again, and exec() would wait
        // for the timer.
        if (!reply->isFinished())
            loop.exec();
        if (!reply->isFinished()) {
            // A server that kept silent this long will not answer a second try either.
            qDebug() << AM_SIGNATURE << url << "no answer within" << timeoutMs << "ms";
            reply->abort();
            return -1;
        }
        if (reply->error() == QNetworkReply::NoError) {
            qint64 total = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
            const QVariant target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute);
            if (!target.isNull()) {
                // A Location may be relative to the URL that answered.
                url = QUrl(url, QUrl::TolerantMode).resolved(target.toUrl()).toString();
                // With 3 tries, a redirect in the first answer leaves 2 for its target. With none
                // left the result is -1, though url already names the target.
                total = remoteFileSize(url, left, timeoutMs);
            }
            return total;
        }
    }
    return -1;
}

QString FileDownload::fileNameFor(const QString &targetUrl, const QString &requestedUrl)
{
    // Target "/get/42" has no dot, so a requested "/pool/tool.deb" gives "tool.deb". A requested
    // name is taken even without a dot; a path ending in "/" gives an empty one.
    QString name = QFileInfo(targetUrl).fileName();
    if (!name.contains(QLatin1Char('.')))
        name = QFileInfo(requestedUrl).fileName();
    // "." and ".." would name the folder or its parent.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("index.html");
    return name;
}

// Relies on start() making the reply a child of its transfer.
FileDownload *FileDownload::owning(QObject *reply)
{
    return reply ? qobject_cast<FileDownload *>(reply->parent()) : nullptr;
}

bool FileDownload::open(const QString &dirPath, const QString &fileName)
{
    // A failure here needs no check, as opening the file then fails too.
    QDir().mkpath(dirPath);
    m_file.setFileName(QStringLiteral("%1/%2").arg(dirPath, fileName));
    if (m_file.open(QIODevice::WriteOnly))
        return true;
    fail(m_file.errorString());
    return false;
}

QNetworkReply *FileDownload::start(QNetworkAccessManager *manager, const QString &targetUrl, qint64 totalBytes)
{
    QNetworkRequest request(QUrl(targetUrl, QUrl::TolerantMode));
    // An unknown total (no answer, or no Content-Length) must not shrink the request.
    if (totalBytes > 0)
        request.setRawHeader("Range", QStringLiteral("bytes=0-%1").arg(totalBytes).toUtf8());
    m_reply = manager->get(request);
    m_reply->setParent(this);
    // Bounds what the network side reads ahead of the file.
    m_reply->setReadBufferSize(readBufferBytes);
    connect(m_reply, &QNetworkReply::metaDataChanged, &m_stallTimer, qOverload<>(&QTimer::start));
    connect(m_reply, &QNetworkReply::downloadProgress, &m_stallTimer, qOverload<>(&QTimer::start));
    // Covers the wait for the first header; after that, each sign of progress restarts the full
    // interval.
    m_stallTimer.start();
    return m_reply;
}

// Nothing here connects this to the reply, so the caller must call it as data arrives: once
// readBufferBytes are waiting unread, the transfer halts and the stall timer runs out.
void FileDownload::writeAvailable()
{
    if (!m_reply || !m_errorString.isEmpty())
        return;
    const QByteArray data = m_reply->readAll();
    if (data.isEmpty())
        return;
    if (!m_sha256.isEmpty())
        m_hash.addData(data);
    if (m_file.write(data) != data.size()) {
        fail(m_file.errorString());
        m_reply->abort();
    }
}

bool FileDownload::finish()
{
    m_stallTimer.stop();
    if (!m_reply)
        return false;
    // Takes the bytes that came after the last call, before the digest is computed.
    writeAvailable();
    if (m_reply->error() != QNetworkReply::NoError)
        fail(m_reply->errorString());
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // 206 answers a request with "Range", 200 one without it or a server that ignores it.
    if (status.isValid() && status.toInt() != 200 && status.toInt() != 206)
        fail(QStringLiteral("HTTP status %1").arg(status.toInt()));
    // Checked only when nothing else failed, so digestMismatched() means a complete transfer with
    // other data. toHex() gives lower case, as the constructor made m_sha256.
    if (m_errorString.isEmpty() && !m_sha256.isEmpty() && QString::fromLatin1(m_hash.result().toHex()) != m_sha256) {
        m_digestMismatched = true;
        fail(QStringLiteral("SHA256 mismatch"));
    }
    if (m_errorString.isEmpty()) {
        if (m_file.commit())
            return true;
        fail(m_file.errorString());
        return false;
    }
    m_file.cancelWriting();
    m_file.commit(); // discards the temporary file
    return false;
}

void FileDownload::fail(const QString &reason)
{
    // The first reason stays, as later ones tend to follow from it. An empty reason is replaced
    // because an empty m_errorString means success.
    if (m_errorString.isEmpty())
        m_errorString = reason.isEmpty() ? QStringLiteral("unknown error") : reason;
}
