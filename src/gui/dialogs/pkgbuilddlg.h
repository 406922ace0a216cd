// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "records/appinfo.h"
#include "records/buildreport.h"

#include <DDialog>

class AppManagerModel;
class QLabel;
class WrappedTextLabel;
class QPlainTextEdit;
class QPushButton;

// Follows one rebuild of an installed package: what the build is doing while it runs, and
// at its end the file it wrote or why there is none. When files that only the
// administrator may read stopped it, it names them and offers the build with
// administrator rights. Disabled, and without a close button, while a build runs.
class PkgBuildDlg : public Dtk::Widget::DDialog
{
    Q_OBJECT
    Q_DISABLE_COPY(PkgBuildDlg)

public:
    PkgBuildDlg(AppManagerModel *model, const AM::AppInfo &info, QWidget *parent);
    ~PkgBuildDlg() override;

    // Sends the build request and shows the dialog, modal to the application.
    void start();

private:
    void setRunning();
    void onProgress(const QString &pkgName, int step, int done, int total);
    void onReported(const QString &pkgName, const BuildReport &report);
    void startPrivileged();
    void offerPrivileged(const QString &reason);
    void setStatus(const QString &text);

    AppManagerModel *m_model = nullptr;
    AM::AppInfo m_info;
    WrappedTextLabel *m_statusLabel = nullptr;
    QPlainTextEdit *m_unreadableList = nullptr;
    QPushButton *m_privilegedButton = nullptr;
    bool m_running = false;
    // The files that stopped the ordinary build; offered again when the build with
    // administrator rights did not happen.
    QStringList m_unreadableFiles;
    bool m_privileged = false;
};
