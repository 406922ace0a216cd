// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "appinfo.h"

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
    void onFileDownloadProgressChanged(QString url, qlonglong bytesRead, qlonglong totalBytes);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void initConnection();
    void updateWidgetsEnabled();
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
    bool m_isDownloading = false;
    bool m_taskRunning = false;
    QPushButton *m_openDirButton = nullptr;
    QLabel *m_progressLabel = nullptr;
    Dtk::Widget::DProgressBar *m_progressBar = nullptr;
    QTextEdit *m_infoEdit = nullptr;
    QLabel *m_resultLabel = nullptr; // outcome of the last download of the chosen version
    bool m_digestMismatched = false;
};
