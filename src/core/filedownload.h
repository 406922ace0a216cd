// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCryptographicHash>
#include <QObject>
#include <QSaveFile>
#include <QString>
#include <QTimer>

class QNetworkAccessManager;
class QNetworkReply;

// One HTTP transfer into a folder: its GET reply, its output file and its stall timer.
// Data goes to a temporary name beside the final one and takes the final name only when
// the transfer succeeded (and, if a digest was given, the data matches it).
class FileDownload : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(FileDownload)

public:
    // url: as requested, reported back unchanged; sha256: expected digest in hex, or empty.
    FileDownload(const QString &url, const QString &sha256, int stallTimeoutMs, QObject *parent = nullptr);
    ~FileDownload() override;

    // HEAD requests, at most `tries` in all: follows redirects (url becomes the last target)
    // and returns the Content-Length of the last answer (0 when it has none), or -1.
    // Each answer is waited for at most timeoutMs; a wait that runs out ends the probing.
    static qint64 remoteFileSize(QString &url, int tries, int timeoutMs);

    // The name to save under: the target's last path segment, or the requested URL's when
    // the target's holds no ".", or "index.html".
    static QString fileNameFor(const QString &targetUrl, const QString &requestedUrl);

    // The transfer that owns a reply handed out by start(), or null.
    static FileDownload *owning(QObject *reply);

    // Creates the folder when missing and opens the temporary output file.
    bool open(const QString &dirPath, const QString &fileName);
    // Sends the GET; a total of 0 or -1 (unknown) sends no "Range" header. The reply is
    // owned by this transfer.
    QNetworkReply *start(QNetworkAccessManager *manager, const QString &targetUrl, qint64 totalBytes);
    // Moves what the reply holds to the file.
    void writeAvailable();
    // Ends the transfer after the reply finished; true when the file now has its final name.
    bool finish();

    QString url() const { return m_url; }
    QString filePath() const { return m_file.fileName(); }
    QString errorString() const { return m_errorString; }
    bool digestMismatched() const { return m_digestMismatched; }

private:
    void fail(const QString &reason);

    QString m_url;
    QString m_sha256;
    QSaveFile m_file;
    QCryptographicHash m_hash;
    QTimer m_stallTimer;
    QNetworkReply *m_reply = nullptr;
    QString m_errorString;
    bool m_digestMismatched = false;
};
