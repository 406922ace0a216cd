// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "records/appinfo.h"

#include <QObject>
#include <QString>

class FileDownload;
class QNetworkAccessManager;

// The downloads of package files into the download folder: each record's file is one
// FileDownload, a child of the queue, which owns it and the network access they share, and
// relays what each reports under the address asked for. Transfers run side by side; each
// goes its own way through APT's proxy settings as they stand when it starts.
class DownloadQueue : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(DownloadQueue)

public:
    // folder: where files are saved, empty when there is none (every download is refused);
    // aptConfigFile: as SystemPaths has it; waitStepMs: the longest wait for an answer;
    // unsizedLimit: the most bytes of a file whose size neither its record nor its server gives.
    DownloadQueue(const QString &folder, const QString &aptConfigFile, int waitStepMs, qint64 unsizedLimit,
                  QObject *parent = nullptr);
    ~DownloadQueue() override;

    // Fetches the record's package file (downloadUrl) under the last part of its Filename,
    // checked against its strongest digest and its size. Returns at once.
    void download(const AM::PkgInfo &record);
    // Stops the running download of url, if any; it then ends as failed, its file gone.
    void cancel(const QString &url);
    // The user's answer for the complete but unverified file of url: kept or removed.
    void decide(const QString &url, bool keep);

Q_SIGNALS:
    void progressChanged(QString url, qlonglong bytesRead, qlonglong totalBytes);
    // The whole file of url arrived, but the record has no digest to check it against: it
    // waits under its temporary name for decide().
    void unverified(QString url);
    // Sent just before the failed completion of a download whose data did not match its digest.
    void digestMismatched(QString url);
    // Sent just before every failed completion: why, in words for the user.
    void failed(QString url, QString reason);
    void finished(QString url, bool succeeded);

private:
    void onFinished(FileDownload *transfer);
    // The transfers of url that have not ended.
    QList<FileDownload *> running(const QString &url) const;

    QString m_folder;
    QString m_aptConfigFile;
    int m_waitStepMs;
    qint64 m_unsizedLimit;
    QNetworkAccessManager *m_manager = nullptr; // made on the queue's thread at the first download
};
