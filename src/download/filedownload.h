// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "download/streamdigest.h"
#include "records/packagedigest.h"

#include <QObject>
#include <QPointer>
#include <QSaveFile>
#include <QString>
#include <QTimer>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

// One HTTP transfer into a folder, without waiting anywhere: HEAD requests learn the size and
// follow redirects, then one GET writes the body to a temporary name beside the final one,
// which the file takes only when the transfer succeeded and its digest matched. Every
// address, the first and each redirect target, is checked by DownloadRules and against
// APT's proxy settings; the body comes uncompressed, is bounded by the record's size, else
// by its announced length, else by a fixed bound, and must fit in the folder's free space;
// a transfer slower than a floor for a whole stall period fails. A file without a digest waits under its temporary name
// for decide(). Ends in finished(), always.
class FileDownload : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(FileDownload)

public:
    // Below this many bytes a second, kept up for a whole stall period, a transfer fails:
    // a server sending a byte now and then holds the download (and its file) for ever.
    static constexpr qint64 floorBytesPerSecond = 1024;
    // HEAD requests that fail are tried this often in all before the GET is sent anyway.
    static constexpr int probeTries = 3;

    // url: as requested, reported back unchanged; fileName: the name to save under (see
    // DownloadRules::savedName); digest: what the file must match, or empty (the file then
    // waits for decide()); expectedSize: the record's size in bytes, or 0 when unknown;
    // stallMs: the longest wait for an answer, and the period over which the floor is measured;
    // unsizedLimit: the most bytes of a body whose size neither the record nor the server gives.
    FileDownload(const QString &url, const QString &fileName, const PackageDigest &digest, qint64 expectedSize,
                 int stallMs, qint64 unsizedLimit, QObject *parent = nullptr);
    ~FileDownload() override;

    // Starts the probe; the transfer into dirPath follows when it ends. Returns at once.
    void start(QNetworkAccessManager *manager, const QString &dirPath);
    // Stops the transfer; its temporary file goes. finished() follows.
    void cancel();
    // For a complete file without a digest (after unverified()): keep gives it its name,
    // otherwise it goes. finished() follows.
    void decide(bool keep);
    // Moves what the body's reply holds to the file; called on readyRead().
    void writeAvailable();

    QString url() const { return m_url; }
    QString filePath() const { return m_file.fileName(); }
    bool isFinished() const { return m_finished; }
    bool isAwaitingDecision() const { return m_awaitingDecision; }
    bool succeeded() const { return m_finished && m_errorString.isEmpty(); }
    QString errorString() const { return m_errorString; }
    bool digestMismatched() const { return m_digestMismatched; }

Q_SIGNALS:
    // The probe ended: the address the GET goes to and the size it announced (-1: unknown).
    void probeFinished(QString targetUrl, qint64 totalBytes);
    void readyRead();
    void progressChanged(qint64 bytesRead, qint64 totalBytes);
    // The whole file arrived but nothing can verify it: it waits for decide().
    void unverified();
    void finished();

private:
    void sendHead(const QUrl &url);
    void onHeadFinished(QNetworkReply *reply, bool timedOut);
    void startTransfer(const QUrl &target, qint64 totalBytes);
    void sendGet(const QUrl &target);
    void onGetMetaData();
    void onGetFinished();
    void onFloorTick();
    // A redirect answered by the reply; false (and the transfer failed) when refused.
    bool followRedirect(QNetworkReply *reply, QUrl &next);
    // Why nothing may be sent to url through the manager's proxies, or an empty text.
    QString proxyRefusal(const QUrl &url) const;
    // Why the body may not go on past the bound it has.
    QString overLimit() const;
    // The bytes the download folder's file system has free for this user; the most a
    // qint64 holds when that cannot be told.
    qint64 freeBytes() const;
    void fail(const QString &reason);
    void abortWith(const QString &reason);
    void end();
    // Gives the file its name or removes it, then finished().
    void settle(bool keep);
    // Why writing to the file failed, a full disk said as such.
    QString writeFailure() const;
    QString diskFull() const;
    QNetworkReply *send(const QUrl &url, bool head, qint64 totalBytes);

    QString m_url;
    QString m_fileName;
    PackageDigest m_expectedDigest;
    qint64 m_expectedSize = 0;
    int m_stallMs = 0;
    qint64 m_unsizedLimit = 0;
    QNetworkAccessManager *m_manager = nullptr;
    QString m_dirPath;
    QSaveFile m_file;
    StreamDigest m_digest;
    QByteArray m_buffer;
    QPointer<QNetworkReply> m_reply; // the request in flight, HEAD or GET
    QTimer m_headTimer;
    QTimer m_floorTimer;
    QUrl m_current;
    int m_redirects = 0;
    int m_headTries = 0;
    qint64 m_bodyLimit = -1;
    bool m_sized = false;     // the bound is the record's size or the announced length
    qint64 m_announced = -1;  // the body's Content-Length, -1 when it has none
    qint64 m_probeTotal = -1; // the size the probe learned
    qint64 m_written = 0;
    qint64 m_received = 0;    // by the network, as downloadProgress counts
    qint64 m_windowStart = 0; // m_received when the floor's period began
    bool m_bodyReply = false; // the GET reply answers with the body (not a redirect)
    bool m_headTimedOut = false;
    bool m_finished = false;
    bool m_awaitingDecision = false;
    bool m_cancelled = false;
    bool m_digestMismatched = false;
    QString m_errorString;
};
