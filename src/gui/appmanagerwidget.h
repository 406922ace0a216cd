// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "appinfo.h"
#include "aptplan.h"
#include "aptrun.h"
#include "apttask.h"
#include "systempaths.h"

#include <DButtonBox>
#include <DListView>
#include <DSpinner>

#include <QPointer>
#include <QWidget>

class AppManagerModel;
class PkgDownloadDlg;
class QAbstractButton;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QModelIndex;
class QPushButton;
class QStandardItemModel;
class QTextEdit;

// The whole content of the main window: tool row, application list and counter on the
// left; header, pane switch, information or file-list pane and actions on the right.
class AppManagerWidget : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(AppManagerWidget)

public:
    explicit AppManagerWidget(QWidget *parent);
    AppManagerWidget(const SystemPaths &paths, QWidget *parent);
    ~AppManagerWidget() override;

    AppManagerModel *model() const { return m_model; }
    QString formatAppInfo(const AM::AppInfo &info);

public Q_SLOTS:
    void showAppInfo(const AM::AppInfo &info);
    void showAppFileList(const AM::AppInfo &info);
    void onSearchEditingFinished();
    void onSearchTaskFinished();
    void onCreateListViewModeFinished();

private:
    void setLoading(bool loading);
    void showAllApps();
    void showInstalledApps();
    void showGuiApps();
    void showSearchResult();
    void onCategoryTriggered(QAction *action);
    void onLoadAppInfosFinished();
    void showHeader(const AM::AppInfo &info);

    // Application actions.
    void onListViewClicked(const QModelIndex &index);
    void onPaneSwitchClicked(QAbstractButton *button);
    void openApp();
    void uninstallApp();
    // Installs the candidate of an application that is not installed.
    void installApp();
    // Installs, upgrades or downgrades to one repository version; the dialogs of the task
    // open over dialogParent (the download dialog where the version was chosen).
    void installVersion(const AM::PkgInfo &version, QWidget *dialogParent);
    // APT's simulation first; the plan dialog, the run and the outcome follow.
    void startAptTask(const AptTask &task, QWidget *dialogParent);
    void onAptTaskPlanned(const AptTask &task, const AptPlan &plan);
    void onAptTaskFinished(const AptTask &task, const AptOutcome &outcome);
    void showOutcome(const QString &text, bool failed);
    // The install and uninstall buttons (and the download dialog that asked for the task) as
    // the shown application and a running task allow.
    void updateActionButtons();
    void viewInStore();
    void fetchPkgOnline();
    void buildPkgOffline();

    QList<AM::AppInfo> m_appInfoList;
    QList<AM::AppInfo> m_showingAppList;
    AM::AppInfo m_showingAppInfo;
    AppManagerModel *m_model = nullptr;
    Dtk::Widget::DSpinner *m_spinner = nullptr;
    QWidget *m_contentWidget = nullptr;
    QLineEdit *m_searchEdit = nullptr;
    QMenu *m_categoryMenu = nullptr;
    QAction *m_showAllAction = nullptr;
    QAction *m_showInstalledAction = nullptr;
    QAction *m_showGuiAppAction = nullptr;
    QAction *m_showSearchResultAction = nullptr;
    QStandardItemModel *m_listModel = nullptr;
    Dtk::Widget::DListView *m_listView = nullptr;
    QLabel *m_countLabel = nullptr;
    QLabel *m_iconLabel = nullptr;
    QLabel *m_nameLabel = nullptr;
    Dtk::Widget::DButtonBoxButton *m_infoButton = nullptr;
    Dtk::Widget::DButtonBoxButton *m_fileButton = nullptr;
    Dtk::Widget::DButtonBox *m_paneSwitchBox = nullptr;
    QTextEdit *m_infoEdit = nullptr;
    QTextEdit *m_fileListEdit = nullptr;
    QPushButton *m_installButton = nullptr;
    QPushButton *m_uninstallButton = nullptr;
    QLabel *m_outcomeLabel = nullptr;
    // The one APT task on its way (planned or running); only one at a time, as dpkg allows.
    enum class AptStage { Idle, Planning, Confirming, Running };
    AptStage m_aptStage = AptStage::Idle;
    AptTask m_aptTask;                    // the task of m_aptStage
    QPointer<QWidget> m_aptDialogParent;  // where its dialogs open
    QPointer<PkgDownloadDlg> m_aptSource; // the download dialog it was asked from, if any
};
