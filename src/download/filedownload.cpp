// SPDX-License-Identifier: GPL-3.0-or-later
#include "download/filedownload.h"

#include "display/displaytext.h"
#include "download/aptproxyfactory.h"
#include "download/downloadrules.h"
#include "text/logsignature.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <limits>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// What the network side may hold ahead of the file, and the piece read at a time.
const qint64 readBufferBytes = 1 << 20;
const int pieceBytes = 256 * 1024;

int statusOf(const QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// The rename of a finished file lasts only once its folder is on the disk too.
void syncFolder(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

FileDownload::FileDownload(const QString &url, const QString &fileName, const PackageDigest &digest,
                           qint64 expectedSize, int stallMs, qint64 unsizedLimit, QObject *parent)
    : QObject(parent)
    , m_url(url)
    , m_fileName(fileName)
    , m_expectedDigest(digest)
    , m_expectedSize(expectedSize > 0 ? expectedSize : 0)
    , m_stallMs(stallMs)
    , m_unsizedLimit(unsizedLimit)
    , m_digest(digest.kind())
{
    m_headTimer.setSingleShot(true);
    m_headTimer.setInterval(stallMs);
    connect(&m_headTimer, &QTimer::timeout, this, [this] {
        m_headTimedOut = true;
        if (m_reply)
            m_reply->abort(); // finishes the HEAD reply
    });
    m_floorTimer.setInterval(stallMs);
    connect(&m_floorTimer, &QTimer::timeout, this, &FileDownload::onFloorTick);
}

// An unfinished output file is discarded by QSaveFile itself; replies are children.
FileDownload::~FileDownload() = default;

void FileDownload::start(QNetworkAccessManager *manager, const QString &dirPath)
{
    m_manager = manager;
    m_dirPath = dirPath;
    m_current = QUrl(m_url, QUrl::TolerantMode);
    QString refused = DownloadRules::refusal(m_current);
    if (refused.isEmpty())
        refused = DownloadRules::nameRefusal(m_fileName);
    if (refused.isEmpty())
        refused = proxyRefusal(m_current);
    if (!refused.isEmpty()) {
        fail(refused);
        end();
        return;
    }
    sendHead(m_current);
}

void FileDownload::cancel()
{
    if (m_finished)
        return;
    m_cancelled = true;
    if (m_awaitingDecision) {
        fail(tr("Cancelled"));
        settle(false);
        return;
    }
    abortWith(tr("Cancelled"));
}

void FileDownload::decide(bool keep)
{
    if (m_awaitingDecision && !m_finished)
        settle(keep);
}

QNetworkReply *FileDownload::send(const QUrl &url, bool head, qint64 totalBytes)
{
    QNetworkRequest request(url);
    // Each redirect is looked at here before anything is sent to its target.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Asked for itself, no encoding comes back unpacked by the network stack, so every bound
    // holds for the bytes that arrive; a server that compresses anyway is refused.
    request.setRawHeader("Accept-Encoding", "identity");
    // An unknown total (no answer, or no Content-Length) must not shrink the request.
    if (!head && totalBytes > 0)
        request.setRawHeader("Range", QStringLiteral("bytes=0-%1").arg(totalBytes).toUtf8());
    QNetworkReply *reply = head ? m_manager->head(request) : m_manager->get(request);
    reply->setParent(this);
    m_reply = reply;
    return reply;
}

void FileDownload::sendHead(const QUrl &url)
{
    ++m_headTries;
    m_headTimedOut = false;
    QNetworkReply *reply = send(url, true, -1);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onHeadFinished(reply, m_headTimedOut); });
    m_headTimer.start();
}

void FileDownload::onHeadFinished(QNetworkReply *reply, bool timedOut)
{
    m_headTimer.stop();
    reply->deleteLater();
    if (m_finished)
        return;
    if (m_cancelled || !m_errorString.isEmpty()) {
        end();
        return;
    }
    if (timedOut) {
        // A server that kept silent this long will not answer a second try either.
        qDebug() << AM_SIGNATURE << m_current << "no answer within" << m_stallMs << "ms";
        startTransfer(m_current, -1);
        return;
    }
    if (DownloadRules::isRedirectStatus(statusOf(reply))) {
        QUrl next;
        if (!followRedirect(reply, next)) {
            end();
            return;
        }
        m_current = next;
        m_headTries = 0;
        sendHead(m_current);
        return;
    }
    if (reply->error() == QNetworkReply::NoError) {
        const qint64 announced = DownloadRules::contentLength(reply->rawHeader("Content-Length"));
        startTransfer(m_current, announced > 0 ? announced : 0);
        return;
    }
    if (m_headTries < probeTries)
        sendHead(m_current);
    else
        startTransfer(m_current, -1);
}

QString FileDownload::proxyRefusal(const QUrl &url) const
{
    const auto *apt = dynamic_cast<const AptProxyFactory *>(m_manager->proxyFactory());
    return apt ? apt->refusal(url) : QString();
}

bool FileDownload::followRedirect(QNetworkReply *reply, QUrl &next)
{
    const DownloadRules::Hop hop = DownloadRules::redirect(m_current, reply->rawHeader("Location"), m_redirects);
    if (!hop.refusal.isEmpty()) {
        qDebug() << AM_SIGNATURE << m_url << "refused the redirect of" << m_current << "to"
                 << reply->rawHeader("Location").left(256);
        fail(hop.refusal);
        return false;
    }
    const QString proxy = proxyRefusal(hop.target);
    if (!proxy.isEmpty()) {
        fail(proxy);
        return false;
    }
    ++m_redirects;
    next = hop.target;
    return true;
}

void FileDownload::startTransfer(const QUrl &target, qint64 totalBytes)
{
    // Without a redirect the address stays as it was written.
    const QString targetText = m_redirects == 0 ? m_url : target.toString();
    m_probeTotal = totalBytes;
    Q_EMIT probeFinished(targetText, totalBytes);
    QDir().mkpath(m_dirPath);
    m_file.setFileName(QStringLiteral("%1/%2").arg(m_dirPath, m_fileName));
    if (!m_file.open(QIODevice::WriteOnly)) {
        fail(m_file.error() == QFileDevice::ResourceError
                 ? writeFailure()
                 : tr("%1: %2, open failed").arg(m_file.fileName(), m_file.errorString()));
        end();
        return;
    }
    // Held while this program writes it: a start-up cleanup removes only what nobody holds.
    ::flock(m_file.handle(), LOCK_EX);
    m_buffer.resize(pieceBytes);
    sendGet(target);
}

void FileDownload::sendGet(const QUrl &target)
{
    m_current = target;
    m_bodyReply = false;
    QNetworkReply *reply = send(target, false, m_probeTotal);
    reply->setReadBufferSize(readBufferBytes);
    connect(reply, &QNetworkReply::metaDataChanged, this, &FileDownload::onGetMetaData);
    connect(reply, &QNetworkReply::readyRead, this, [this] {
        if (m_bodyReply)
            Q_EMIT readyRead();
    });
    connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 bytesRead, qint64 totalBytes) {
        m_received = bytesRead;
        if (!m_bodyReply)
            return;
        // Caught here as well, before the network side holds more than the file may have.
        if (m_bodyLimit >= 0 && bytesRead > m_bodyLimit) {
            abortWith(overLimit());
            return;
        }
        Q_EMIT progressChanged(bytesRead, totalBytes);
    });
    connect(reply, &QNetworkReply::finished, this, &FileDownload::onGetFinished);
    // A server that reads the request and never answers fails after one period too.
    m_received = 0;
    m_windowStart = 0;
    m_floorTimer.start();
}

void FileDownload::onGetMetaData()
{
    if (!m_reply || m_bodyReply || !m_errorString.isEmpty())
        return;
    const int status = statusOf(m_reply);
    if (DownloadRules::isRedirectStatus(status))
        return; // followed when this reply ends; its body is not wanted
    if (status != 200 && status != 206) {
        abortWith(tr("The server answered with HTTP status %1").arg(status));
        return;
    }
    const QByteArray encoding = m_reply->rawHeader("Content-Encoding");
    if (!DownloadRules::isIdentityEncoding(encoding)) {
        abortWith(tr("The server sent the file compressed (%1), which is refused")
                      .arg(DisplayText::line(QString::fromLatin1(encoding), 32)));
        return;
    }
    m_bodyReply = true;
    m_announced = DownloadRules::contentLength(m_reply->rawHeader("Content-Length"));
    m_sized = m_expectedSize > 0 || m_announced >= 0;
    m_bodyLimit = DownloadRules::bodyLimit(m_expectedSize, m_announced, m_unsizedLimit);
    if (m_bodyLimit >= 0 && m_announced > m_bodyLimit)
        abortWith(tr("The server announced %1 bytes, more than the expected %2").arg(m_announced).arg(m_bodyLimit));
    else if (m_sized && m_bodyLimit > freeBytes())
        abortWith(diskFull()); // said before a byte is written, not once the disk is full
}

QString FileDownload::overLimit() const
{
    if (m_sized)
        return tr("The server sent more than the expected %1 bytes").arg(m_bodyLimit);
    return tr("The server sent more than %1 bytes without saying the file's size").arg(m_bodyLimit);
}

qint64 FileDownload::freeBytes() const
{
    struct statvfs disk = {};
    if (::statvfs(QFile::encodeName(m_dirPath).constData(), &disk) != 0)
        return std::numeric_limits<qint64>::max();
    const auto free = quint64(disk.f_bavail) * quint64(disk.f_frsize);
    return free > quint64(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max() : qint64(free);
}

void FileDownload::writeAvailable()
{
    if (!m_reply || !m_bodyReply || !m_errorString.isEmpty())
        return;
    for (;;) {
        const qint64 length = m_reply->read(m_buffer.data(), m_buffer.size());
        if (length <= 0)
            return;
        if (m_bodyLimit >= 0 && m_written + length > m_bodyLimit) {
            abortWith(overLimit());
            return;
        }
        // Without a size known ahead, each piece is weighed against what is left; the file
        // system's own answer comes only once it is full for everyone.
        if (!m_sized && length > freeBytes()) {
            abortWith(diskFull());
            return;
        }
        if (!m_expectedDigest.isEmpty())
            m_digest.addData(m_buffer.constData(), length);
        if (m_file.write(m_buffer.constData(), length) != length) {
            abortWith(writeFailure());
            return;
        }
        m_written += length;
    }
}

void FileDownload::onGetFinished()
{
    QNetworkReply *reply = m_reply;
    if (!reply || m_finished)
        return;
    if (m_errorString.isEmpty() && !m_bodyReply && DownloadRules::isRedirectStatus(statusOf(reply))) {
        reply->deleteLater();
        QUrl next;
        if (followRedirect(reply, next)) {
            sendGet(next);
            return;
        }
    }
    writeAvailable();
    if (m_errorString.isEmpty() && reply->error() != QNetworkReply::NoError)
        fail(reply->errorString());
    if (m_errorString.isEmpty() && !m_bodyReply)
        fail(tr("The server answered with HTTP status %1").arg(statusOf(reply)));
    end();
}

void FileDownload::onFloorTick()
{
    const qint64 least = floorBytesPerSecond * m_stallMs / 1000;
    if (m_received - m_windowStart < least) {
        abortWith(tr("Slower than %1 bytes a second for %2 seconds")
                      .arg(floorBytesPerSecond)
                      .arg(QString::number(m_stallMs / 1000.0)));
        return;
    }
    m_windowStart = m_received;
}

void FileDownload::fail(const QString &reason)
{
    if (m_errorString.isEmpty())
        m_errorString = reason.isEmpty() ? tr("Unknown error") : reason;
}

void FileDownload::abortWith(const QString &reason)
{
    fail(reason);
    if (m_reply && m_reply->isRunning())
        m_reply->abort(); // finishes the reply, which ends the transfer
    else if (!m_reply)
        end();
}

void FileDownload::end()
{
    if (m_finished || m_awaitingDecision)
        return;
    m_headTimer.stop();
    m_floorTimer.stop();
    if (m_reply)
        m_reply->disconnect(this);
    if (m_errorString.isEmpty()) {
        const qint64 expected = m_expectedSize > 0 ? m_expectedSize : m_announced;
        if (expected >= 0 && m_written != expected)
            fail(tr("The file has %1 bytes instead of %2").arg(m_written).arg(expected));
    }
    if (m_errorString.isEmpty() && !m_expectedDigest.isEmpty() && m_digest.hexResult() != m_expectedDigest.hex()) {
        m_digestMismatched = true;
        fail(tr("The file does not match its %1 digest").arg(PackageDigest::fieldName(m_expectedDigest.kind())));
    }
    if (m_errorString.isEmpty() && m_expectedDigest.isEmpty()) {
        // Written out now, so that keeping it later is only the rename.
        if (!m_file.flush()) {
            fail(writeFailure());
        } else {
            m_awaitingDecision = true;
            Q_EMIT unverified();
            return;
        }
    }
    settle(m_errorString.isEmpty());
}

void FileDownload::settle(bool keep)
{
    if (m_finished)
        return;
    m_finished = true;
    m_awaitingDecision = false;
    if (!keep && m_errorString.isEmpty())
        fail(tr("Removed: the file could not be verified"));
    if (m_file.isOpen()) {
        if (keep) {
            // commit() flushes the file to the disk before it takes its name.
            if (m_file.commit())
                syncFolder(m_dirPath);
            else
                fail(writeFailure());
        } else {
            m_file.cancelWriting();
            m_file.commit(); // discards the temporary file
        }
    }
    Q_EMIT finished();
}

QString FileDownload::writeFailure() const
{
    if (m_file.error() == QFileDevice::ResourceError || freeBytes() == 0)
        return diskFull();
    const QString reason = m_file.errorString();
    return reason.isEmpty() ? tr("Could not write to %1").arg(m_dirPath)
                            : QStringLiteral("%1: %2").arg(m_dirPath, reason);
}

QString FileDownload::diskFull() const
{
    return tr("The disk holding %1 is full").arg(m_dirPath);
}
