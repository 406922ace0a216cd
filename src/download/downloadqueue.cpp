// SPDX-License-Identifier: GPL-3.0-or-later
#include "download/downloadqueue.h"

#include "download/aptproxyfactory.h"
#include "download/downloadrules.h"
#include "download/filedownload.h"
#include "text/logsignature.h"

#include <QCoreApplication>
#include <QDebug>
#include <QNetworkAccessManager>

// Starts one FileDownload per request and passes its signals on under the record's address.
// download() sets up the shared network manager, connects the transfer and starts it; cancel() and
// decide() find it again through running(), which searches the queue's children, so there is no
// separate list to keep in step. Every transfer ends in onFinished(), which reports the outcome
// and schedules the deletion.
DownloadQueue::DownloadQueue(const QString &folder, const QString &aptConfigFile, int waitStepMs, qint64 unsizedLimit,
                             QObject *parent)
    : QObject(parent)
    , m_folder(folder)
    , m_aptConfigFile(aptConfigFile)
    , m_waitStepMs(waitStepMs)
    , m_unsizedLimit(unsizedLimit)
{
}

// The transfers are children: their unfinished files go with them.
DownloadQueue::~DownloadQueue() = default;

void DownloadQueue::download(const AM::PkgInfo &record)
{
    const QString url = record.downloadUrl;
    if (m_folder.isEmpty()) {
        // Without a usable home folder there is no place of the user's to write to.
        qDebug() << AM_SIGNATURE << url << "refused: no download folder";
        Q_EMIT failed(url,
                      QCoreApplication::translate("FileDownload", "There is no usable home folder to download into"));
        // Both signals go out before download() returns, so receivers must be connected before the
        // call.
        Q_EMIT finished(url, false);
        return;
    }
    if (!m_manager)
        m_manager = new QNetworkAccessManager(this);
    // Read anew for each download: a proxy set in apt.conf meanwhile counts, as for apt-get.
    m_manager->setProxyFactory(new AptProxyFactory(m_aptConfigFile));
    auto *transfer = new FileDownload(url, DownloadRules::savedName(url), record.digest, record.pkgSize, m_waitStepMs,
                                      m_unsizedLimit, this);
    // The total is -1 when the probe got no usable answer and 0 when the answer gave no usable
    // length.
    connect(transfer, &FileDownload::probeFinished, this, [](const QString &target, qint64 total) {
        qInfo() << LogSignature::downloadFile << total;
        qInfo() << LogSignature::downloadFile << target;
    });
    // The transfer only announces data; this connection makes it write. Without it a body larger
    // than the reply's read buffer would stall.
    connect(transfer, &FileDownload::readyRead, transfer, &FileDownload::writeAvailable);
    connect(transfer, &FileDownload::progressChanged, this,
            [this, url](qint64 bytesRead, qint64 totalBytes) { Q_EMIT progressChanged(url, bytesRead, totalBytes); });
    connect(transfer, &FileDownload::unverified, this, [this, url] { Q_EMIT unverified(url); });
    connect(transfer, &FileDownload::finished, this, [this, transfer] { onFinished(transfer); });
    // The probe and the transfer run in the replies' signals: this returns at once.
    transfer->start(m_manager, m_folder);
}

QList<FileDownload *> DownloadQueue::running(const QString &url) const
{
    QList<FileDownload *> found;
    const QList<FileDownload *> transfers = findChildren<FileDownload *>(QString(), Qt::FindDirectChildrenOnly);
    for (FileDownload *transfer : transfers) {
        // Ended transfers stay children until their deferred deletion, so they are filtered out.
        // Two downloads of the same address are both returned.
        if (transfer->url() == url && !transfer->isFinished())
            found.append(transfer);
    }
    return found;
}

void DownloadQueue::cancel(const QString &url)
{
    // Cancelling a transfer that awaits a decision runs onFinished() within this loop; the
    // pointers stay valid because deletion is deferred.
    const QList<FileDownload *> transfers = running(url);
    for (FileDownload *transfer : transfers) {
        qInfo() << AM_SIGNATURE << url;
        transfer->cancel();
    }
}

void DownloadQueue::decide(const QString &url, bool keep)
{
    const QList<FileDownload *> transfers = running(url);
    for (FileDownload *transfer : transfers) {
        if (transfer->isAwaitingDecision()) {
            qInfo() << AM_SIGNATURE << url << (keep ? "kept unverified" : "removed unverified");
            transfer->decide(keep);
        }
    }
}

void DownloadQueue::onFinished(FileDownload *transfer)
{
    const QString url = transfer->url();
    const bool succeeded = transfer->succeeded();
    if (!succeeded)
        qDebug() << AM_SIGNATURE << url << transfer->errorString();
    // Deferred, since this runs inside the transfer's own signal and its error text is still read
    // below.
    transfer->deleteLater();
    if (transfer->digestMismatched())
        Q_EMIT digestMismatched(url);
    if (!succeeded)
        Q_EMIT failed(url, transfer->errorString());
    Q_EMIT finished(url, succeeded);
}
