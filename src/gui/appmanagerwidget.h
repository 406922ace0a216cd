// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "apt/aptplan.h"
#include "apt/aptrun.h"
#include "catalogue/installreasons.h"
#include "dpkg/lockholder.h"
#include "gui/dialogs/aptplandialog.h"
#include "io/systempaths.h"
#include "records/appinfo.h"
#include "records/approws.h"
#include "records/apttask.h"
#include "records/conffilequestion.h"
#include "records/debconfquestion.h"
#include "records/upgradecandidate.h"

#include <DButtonBox>
#include <DListView>
#include <DSpinner>

#include <QPointer>
#include <QWidget>

#include <optional>

class AppListModel;
class AppManagerModel;
class AptTaskController;
class ReloadSequence;
class ElidedLabel;
class FocusMark;
class HoldChange;
class LeftoversBar;
class HistoryDialog;
struct HistoryEntry;
class InstalledFilesModel;
class ListsFetch;
class MarksPanel;
class OutcomeLine;
class PackageSystemNotice;
class PkgDownloadDlg;
class QAbstractButton;
class ReloadNotice;
class UpgradeBar;
class QAction;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListView;
class PackageFileOpener;
class QMenu;
class QModelIndex;
class QPushButton;
class QSplitter;
class QTextEdit;
class QTimer;
class QVBoxLayout;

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
    // The program's window remembers the split and the category for the next run.
    void keepStateBetweenRuns();
    // The title bar's menu button, at the end of the header, where no title bar of DTK is shown.
    void placeWindowMenuButton(QWidget *button);
    // "Fetch the lists", for the window's menu.
    QAction *fetchListsAction() const;
    QString formatAppInfo(const AM::AppInfo &info);
    // Opens package files to install: the file dialog's action, dropped and named files.
    PackageFileOpener *packageFiles() const { return m_packageFiles; }

public Q_SLOTS:
    // The history of package changes, from which a run can be taken back.
    void showHistory();
    void showAppInfo(const AM::AppInfo &info);
    void showAppFileList(const AM::AppInfo &info);
    void onSearchEditingFinished();
    void onSearchTaskFinished();
    void onCreateListViewModeFinished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The constructor's parts: the spinner and the split, the list side with its tool row,
    // the side of the shown application with its header and actions, keys, the model.
    void setupFrame();
    void setupListSide();
    QHBoxLayout *createToolRow(QWidget *side);
    QPushButton *createCategoryButton(QWidget *side);
    void setupAppSide();
    QHBoxLayout *createHeader(QWidget *side);
    // The pane switch and the two panes it switches between.
    void addPanes(QVBoxLayout *layout, QWidget *side);
    QHBoxLayout *createActionRow(QWidget *side);
    // The actions of the shown application, one object each, shared by the "More" menu and
    // the row's menu.
    void createActions();
    void addActionsTo(QMenu *menu) const;
    void setupShortcuts();
    void connectModel();
    // The marks on several packages under the list, their actions, and their one task.
    void setupMarks(QWidget *side);
    // The selected rows, each package once; the current one when none is selected.
    QList<AM::AppInfo> selectedApps() const;

    void setLoading(bool loading);
    void reload();
    // The category kept from the last run, "全部应用" when none was.
    QAction *keptCategory() const;
    // The categories a run keeps, in the order of categoryKeys.
    QList<QAction *> keptCategories() const;
    // Sends the field's text to the worker now.
    void startSearch();
    // Empties the field and shows the category that was shown before the search.
    void clearSearch();
    QString rowToolTip(const AM::AppInfo &info);
    void startAppOfRow(const QModelIndex &index);
    void showRowMenu(const QPoint &pos);
    // Asks for the list to be shown, in the order the menu says.
    void requestList(const AppRows &rows);
    // The category shown, in the order just chosen.
    void showSortedAgain();
    void showAllApps();
    void showInstalledApps();
    void showGuiApps();
    // Installed in the last 30 days, newest first.
    void showRecentApps();
    void showSearchResult();
    // The installed packages with a newer candidate; with the upgrade buttons under the list.
    void showUpdateApps();
    // The rows of packages with a newer candidate, in their order.
    template<typename Rows> QList<AM::AppInfo> upgradableOnly(const Rows &rows) const;
    // The rows' versions and the upgrade buttons, as the shown list and the selection stand.
    void updateUpgradeView();
    void upgradeChosen();
    void upgradeAll();
    // What nothing needs any more, and what removed packages left.
    void showLeftovers();
    void holdShownPackage(bool hold);
    void onHoldFinished(const QString &pkgName, bool hold, const AptOutcome &outcome);
    // After a removal: says what it left that nothing needs, once a load shows the removal.
    void pointAtNewLeftovers();
    void onCategoryTriggered(QAction *action);
    // A load has ended: the view kept, or when a category is given, that one shown.
    void onLoaded(QAction *category);
    void showHeader(const AM::AppInfo &info);

    // What the user looks at, kept across a reload.
    enum class Pane { Info, Files };
    struct ViewState
    {
        QAction *category = nullptr;
        QString searchText;
        QString selected;      // package name
        QString selectedEntry; // and the row's desktop entry file: a package may have several rows
        int row = -1;          // where it stood in the list, for when it is gone
        Pane pane = Pane::Info;
    };
    ViewState currentView() const;
    void restoreView(const ViewState &view);
    // Reloads everything and then shows the same view; busy: with the spinner in its place.
    void reloadKeepingView(bool busy);
    void onCurrentRowChanged(const QModelIndex &current);
    void showRow(int row, Pane pane);
    // Nothing to show: an empty list.
    void clearPane();
    // The actions as the shown application allows.
    void updateActions();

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
    // The plan that takes a past run back, through the same steps as any task.
    void undoHistoryEntry(const HistoryEntry &entry, HistoryDialog *dialog);
    void showAptPlan(const AptTask &task, const AptPlan &plan);
    void onAptTaskFinished(const AptTask &task, const AptOutcome &outcome);
    // dpkg asks, while the task runs, what becomes of a configuration file the admin changed.
    void askConffile(const ConffileQuestion &question);
    void askDebconf(const DebconfQuestion &question);
    // A confirmed task waits for the program that holds the package system's lock.
    void showLockWait(const LockHolder &holder);
    // The outcome line, about the shown application as it stands now; details on demand.
    void showOutcome(const QString &text, bool failed, const QString &details = QString());
    // The outcome of an APT task, which stays while its package stands as the task left it.
    void showTaskOutcome(const AptTask &task, const AptOutcome &outcome);
    // The line goes when the user moves on to another package (pkgName, empty for none), and
    // after a load when it is no longer true.
    void dropOutcomeOnMove(const QString &pkgName);
    void checkOutcomeAfterLoad(bool systemChanged);
    // The uninstall button as the shown application and a running task allow.
    void updateUninstallButton();
    // The install button, and the download dialog that asked for the task, likewise.
    void updateInstallButton();
    void viewInStore();
    void fetchPkgOnline();
    void buildPkgOffline();

    QList<AM::AppInfo> m_appInfoList;
    AppRows m_showingAppList;
    AM::AppInfo m_showingAppInfo;
    AppManagerModel *m_model = nullptr;
    Dtk::Widget::DSpinner *m_spinner = nullptr;
    QWidget *m_contentWidget = nullptr;
    QLineEdit *m_searchEdit = nullptr;
    QTimer *m_searchTimer = nullptr;
    QAction *m_categoryBeforeSearch = nullptr;
    bool m_keepsState = false;
    bool m_splitRestored = false;
    QSplitter *m_splitter = nullptr;
    QHBoxLayout *m_headerLayout = nullptr;
    FocusMark *m_focusMark = nullptr;
    // Searches sent, finished, and the last of them whose result is not wanted any more.
    int m_searchesSent = 0;
    int m_searchesDone = 0;
    int m_searchesDropped = 0;
    QMenu *m_categoryMenu = nullptr;
    QAction *m_showAllAction = nullptr;
    QAction *m_showInstalledAction = nullptr;
    QAction *m_showGuiAppAction = nullptr;
    QAction *m_showRecentAction = nullptr;
    QAction *m_showSearchResultAction = nullptr;
    QAction *m_showUpdatesAction = nullptr;
    UpgradeList m_upgrades; // of the last load
    UpgradeBar *m_upgradeBar = nullptr;
    QAction *m_showLeftoversAction = nullptr;
    LeftoversBar *m_leftoversBar = nullptr;
    InstallReasons m_reasons; // of the last load
    // Set by a removal that was carried out: what nothing needed before it, and the package
    // whose absence shows that a load has seen the removal.
    QStringList m_leftoversBefore;
    QString m_removedPackage;
    HoldChange *m_holds = nullptr;
    QAction *m_holdAction = nullptr;
    QAction *m_releaseAction = nullptr;
    QAction *m_sortByDateAction = nullptr;
    AppListModel *m_listModel = nullptr; // the model's
    quint64 m_shownSerial = 0;           // the list view mode handled last
    Dtk::Widget::DListView *m_listView = nullptr;
    ElidedLabel *m_countLabel = nullptr;
    ReloadNotice *m_reloadNotice = nullptr;
    MarksPanel *m_marksPanel = nullptr;
    QLabel *m_iconLabel = nullptr;
    ElidedLabel *m_nameLabel = nullptr;
    Dtk::Widget::DButtonBoxButton *m_infoButton = nullptr;
    Dtk::Widget::DButtonBoxButton *m_fileButton = nullptr;
    Dtk::Widget::DButtonBox *m_paneSwitchBox = nullptr;
    QTextEdit *m_infoEdit = nullptr;
    QListView *m_fileListView = nullptr;
    InstalledFilesModel *m_fileListModel = nullptr;
    QLabel *m_noFilesLabel = nullptr;
    QPushButton *m_installButton = nullptr;
    QPushButton *m_uninstallButton = nullptr;
    QPushButton *m_openButton = nullptr;
    QPushButton *m_moreButton = nullptr;
    QAction *m_openAction = nullptr;
    QAction *m_infoAction = nullptr;
    QAction *m_filesAction = nullptr;
    QAction *m_installAction = nullptr;
    QAction *m_uninstallAction = nullptr;
    QAction *m_storeAction = nullptr;
    QAction *m_onlineAction = nullptr;
    QAction *m_offlineAction = nullptr;
    ReloadSequence *m_reloads = nullptr;
    PackageFileOpener *m_packageFiles = nullptr;
    QString m_searchText;           // of the last search
    QString m_selectAfterList;      // made current when the next list arrives: the package
    QString m_selectEntryAfterList; // and its desktop entry file
    int m_selectRowAfterList = -1;  // the row made current instead when it is not in that list
    Pane m_nextPane = Pane::Info;
    Pane m_pane = Pane::Info;
    bool m_settingCurrent = false;
    OutcomeLine *m_outcome = nullptr;
    PackageSystemNotice *m_packageSystemNotice = nullptr; // while dpkg's work is unfinished, with the repair
    QWidget *m_lockWait = nullptr;                        // the wait for the lock's holder, with its cancel
    QLabel *m_lockWaitLabel = nullptr;
    // What the outcome line is about: the package shown when it was said, and for an APT
    // task how that package stands after it (its installed version, empty when it is not).
    struct OutcomeSubject
    {
        QString pkgName;
        bool fromTask = false;
        QString version;
    };
    OutcomeSubject m_outcomeSubject;
    bool m_systemChanged = false; // the watch saw a change that no load has shown yet
    bool m_keepingView = false;   // the view of before a load is being shown again
    AptTaskController *m_aptTasks = nullptr;
    ListsFetch *m_listsFetch = nullptr;
    QPointer<QWidget> m_aptDialogParent;  // where its dialogs open
    QPointer<PkgDownloadDlg> m_aptSource; // the download dialog it was asked from, if any
    // What its plan dialog says of a task with a purpose of its own.
    std::optional<AptPlanDialog::Purpose> m_aptPurpose;
    AptTask m_upgradeBarTask;    // the last task of the upgrade bar's buttons, whose words show its stages
    AptTask m_installButtonTask; // the last install of the pane's button or the version dialog
    QPointer<HistoryDialog> m_historyDialog;
};
