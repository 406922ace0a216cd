// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "records/appinfo.h"

#include <DBlurEffectWidget>
#include <DFrame>
#include <DProgressBar>
#include <DTitlebar>

class AppManagerModel;
class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTextEdit;

// Picks one repository version of the shown application and downloads its package file
// into the download folder, with progress in bytes and percent.
class PkgDownloadDlg : public Dtk::Widget::DFrame
{
    Q_OBJECT
    Q_DISABLE_COPY(PkgDownloadDlg)

public:
    PkgDownloadDlg(AppManagerModel *model, QWidget *parent);
    ~PkgDownloadDlg() override;

Q_SIGNALS:
    // The user asked to install the chosen version (install, upgrade or downgrade to it).
    void installVersionRequested(const AM::PkgInfo &version);

public Q_SLOTS:
    void onVerSelectMenuTrigered(QAction *action);
    // A change to the system is under way (the install button waits) or has ended; text says
    // how far it got or how it ended.
    void showTaskState(const QString &text, bool running);
    void onFileDownloadProgressChanged(const QString &url, qlonglong bytesRead, qlonglong totalBytes);

protected:
    void resizeEvent(QResizeEvent *event) override;
    // While a download runs, closing asks whether to stop it: no transfer goes on unseen.
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // The progress line: bytes received of the whole, in human units.
    static QString progressText(qint64 bytesRead, qint64 totalBytes);

    void initConnection();
    void updateWidgetsEnabled();
    void onFileDownloadFinished(const QString &url, bool succeeded);
    void cancelDownload();
    void askToStopAndClose();
    // The file arrived without a digest to check it against: kept only if the user says so.
    void askToKeepUnverified();
    // The version entries' texts and the install button, from m_appInfo's installed version.
    void updateInstalledMarks();
    void onAppInfosReloaded();

    AppManagerModel *m_model = nullptr;
    AM::AppInfo m_appInfo;
    Dtk::Widget::DBlurEffectWidget *m_blurEffectWidget = nullptr;
    Dtk::Widget::DTitlebar *m_titlebar = nullptr;
    AM::PkgInfo m_selectedPkgInfo;
    QMenu *m_versionMenu = nullptr;
    QList<QAction *> m_versionActions;
    QPushButton *m_versionButton = nullptr;
    QPushButton *m_downloadButton = nullptr;
    QPushButton *m_installButton = nullptr; // installs, upgrades or downgrades to the chosen version
    QPushButton *m_cancelButton = nullptr;
    bool m_isDownloading = false;
    bool m_taskRunning = false; // a change to the system asked for here is under way
    bool m_cancelRequested = false;
    bool m_closeAgreed = false; // the user chose to stop the download and close
    QString m_downloadingUrl;   // the address asked for, while m_isDownloading
    QString m_downloadDirPath;  // empty without a usable home folder
    QPushButton *m_openDirButton = nullptr;
    QLabel *m_progressLabel = nullptr;
    Dtk::Widget::DProgressBar *m_progressBar = nullptr;
    QTextEdit *m_infoEdit = nullptr;
    QLabel *m_resultLabel = nullptr; // outcome of the last download of the chosen version
    QLabel *m_reasonLabel = nullptr; // why it failed, or why nothing can be downloaded
    bool m_digestMismatched = false;
    enum class UnverifiedAnswer { None, Keep, Remove };
    UnverifiedAnswer m_unverifiedAnswer = UnverifiedAnswer::None; // for the running download
};
