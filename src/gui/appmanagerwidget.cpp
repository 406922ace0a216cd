// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/appmanagerwidget.h"

#include "catalogue/applistmodel.h"
#include "desktop/execcommand.h"
#include "display/displaytext.h"
#include "display/installreasontext.h"
#include "display/pkginfotext.h"
#include "dpkg/systemwatch.h"
#include "gui/aptprogresspanel.h"
#include "gui/dialogs/aptoutcomedetails.h"
#include "gui/dialogs/aptplandialog.h"
#include "gui/dialogs/apttaskwords.h"
#include "gui/dialogs/conffiledialog.h"
#include "gui/dialogs/debconfdialog.h"
#include "gui/dialogs/historydialog.h"
#include "gui/dialogs/historymodel.h"
#include "gui/dialogs/pkgbuilddlg.h"
#include "gui/dialogs/pkgdownloaddlg.h"
#include "gui/installedfilesmodel.h"
#include "gui/listsfetch.h"
#include "gui/markspanel.h"
#include "gui/packagefileopener.h"
#include "gui/packagesystemnotice.h"
#include "gui/programicons.h"
#include "gui/reloadnotice.h"
#include "gui/upgradebar.h"
#include "gui/widgets/elidedlabel.h"
#include "gui/widgets/focusmark.h"
#include "gui/widgets/leftoversbar.h"
#include "gui/widgets/outcomeline.h"
#include "history/undoplanner.h"
#include "io/processrunner.h"
#include "io/usersettings.h"
#include "records/appactions.h"
#include "records/debianversion.h"
#include "records/entryrows.h"
#include "records/installchoice.h"
#include "records/installdateorder.h"
#include "records/upgradetasks.h"
#include "text/logsignature.h"
#include "worker/appmanagermodel.h"
#include "worker/apttaskcontroller.h"
#include "worker/conffilequestions.h"
#include "worker/debconfquestions.h"
#include "worker/holdchange.h"
#include "worker/reloadsequence.h"

#include <DDialog>
#include <DFrame>
#include <DPaletteHelper>
#include <DSuggestButton>

#include <QAction>
#include <QActionGroup>
#include <QClipboard>
#include <QDateTime>
#include <QDebug>
#include <QDesktopServices>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QIcon>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QShortcut>
#include <QSplitter>
#include <QTextEdit>
#include <QTimer>
#include <QToolTip>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>
#include <utility>

// Builds the package manager's main view, a list beside the shown application, and carries user
// actions to the model and the APT task controller. A load ends in onLoaded(), which takes over
// the records; a category or search picks rows for requestList(), and
// onCreateListViewModeFinished() shows the finished list and chooses the current row. Actions work
// on m_showingAppInfo, which has to match the shown row. A task passes from startAptTask() through
// the plan dialog and its confirmation to onAptTaskFinished(), and a new one is refused until the
// controller is idle. Lists and searches are answered by signals, so wishes for the next list wait
// in members.
DWIDGET_USE_NAMESPACE

namespace {

// The pause after the last key before the search runs: keys typed closer together are
// searched once. A search takes milliseconds, so the results show well within 100 ms of the
// last key; the result of a search that a newer one follows is never shown.
constexpr int searchDelayMs = 40;

// How the settings name the categories of the menu's first three entries.
const char *const categoryKeys[] = {"all", "installed", "gui", "recent", "updates"};

// Transparent base so that a pane shows the frame's background.
void makeTransparentPane(QTextEdit *edit)
{
    edit->setLineWidth(0);
    edit->setReadOnly(true);
    // Read with the keyboard too; Tab goes on to the next control.
    edit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    edit->setTabChangesFocus(true);
    edit->setAcceptRichText(false);
    // The base colour is changed in a copy of the palette and set back through DPaletteHelper, so
    // the other colours of the pane stay those the helper gave for it.
    DPalette palette = DPaletteHelper::instance()->palette(edit);
    palette.setBrush(QPalette::All, QPalette::Base, QBrush(Qt::transparent, Qt::SolidPattern));
    DPaletteHelper::instance()->setPalette(edit, palette);
}

// The installed version of a package in the records, empty when it is not installed.
QString installedVersion(const QList<AM::AppInfo> &records, const QString &pkgName)
{
    // A linear scan that stops at the first record of that name. A name that is not found and a
    // record that is not installed both give an empty string, so checkOutcomeAfterLoad() can
    // compare a removed package with an expected version of "" and find them equal.
    const auto found = std::find_if(records.cbegin(), records.cend(),
                                    [&pkgName](const AM::AppInfo &info) { return info.pkgName == pkgName; });
    return found != records.cend() && found->isInstalled ? found->installedPkgInfo.version : QString();
}

// Joins two sources read by the same load: the record says whether the package is installed, the
// reasons say why. "Installed" needs both to agree, and leftover configuration files count only
// for a package whose record is not installed, so the two facts cannot hold together.
InstallReasonText::Facts reasonFacts(const InstallReasons &reasons, const AM::AppInfo &info)
{
    InstallReasonText::Facts facts;
    facts.installed = info.isInstalled && reasons.isInstalled(info.pkgName);
    facts.automatic = reasons.isAutomatic(info.pkgName);
    facts.autoRemovable = reasons.isAutoRemovable(info.pkgName);
    facts.held = reasons.isHeld(info.pkgName);
    facts.configFilesLeft = !info.isInstalled && reasons.hasConfigFilesLeft(info.pkgName);
    facts.neededBy = reasons.neededBy(info.pkgName);
    return facts;
}

} // namespace

// Works on the running system's own paths; the other constructor does the work and lets a caller
// put different paths under the model and the hold change.
AppManagerWidget::AppManagerWidget(QWidget *parent)
    : AppManagerWidget(SystemPaths::system(), parent)
{
}

// Makes the workers first and the widgets after them, since the setup steps connect to m_model,
// m_aptTasks, m_reloads and m_listsFetch as they build. The workers are children of this widget
// and are destroyed with it.
AppManagerWidget::AppManagerWidget(const SystemPaths &paths, QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::ClickFocus);
    m_model = new AppManagerModel(paths, this);
    m_aptTasks = new AptTaskController(m_model, this);
    m_reloads = new ReloadSequence(m_model, this);
    m_listsFetch = new ListsFetch(m_aptTasks, this);
    m_holds = new HoldChange(paths, this);
    // The result arrives later and names its package itself, because by then the user may have
    // moved to another row.
    connect(m_holds, &HoldChange::finished, this, [this](const QString &pkgName, bool hold, const AptOutcome &outcome) {
        onHoldFinished(pkgName, hold, outcome);
    });
    m_packageFiles = new PackageFileOpener(m_model, m_aptTasks, this);
    addAction(m_packageFiles->chooseAction());
    connect(m_packageFiles, &PackageFileOpener::installRequested, this,
            [this](const AptTask &task) { startAptTask(task, this); });

    // The order matters. The actions must exist before setupAppSide() fills the "More" menu with
    // them, the list side must come before it so that the marks panel is there for the same menu,
    // and connectModel() needs the notice, the leftovers bar and the lock line that the two sides
    // create.
    createActions();
    setupFrame();
    setupListSide();
    setupAppSide();
    setupShortcuts();
    connectModel();

    // The spinner stands in for the content until onLoaded() calls setLoading(false); while it
    // does, reload() does nothing.
    setLoading(true);
    // With no record shown yet the package name is empty: Information, Files and More are
    // disabled, and the tooltips of Open and Uninstall say that no application is selected.
    updateActions();
}

// The spinner and the content share one layout, and setLoading() shows one and hides the other.
// The splitter starts empty: the two sides enter it by being created with it as their parent.
void AppManagerWidget::setupFrame()
{
    auto *mainLayout = new QHBoxLayout(this);
    mainLayout->setContentsMargins(0, 0, 0, 0);

    m_spinner = new DSpinner(this);
    m_spinner->setObjectName(QStringLiteral("spinner"));
    m_spinner->setAccessibleName(tr("Loading"));
    m_spinner->setFixedSize(30, 30);
    m_spinner->hide();
    mainLayout->addWidget(m_spinner);

    m_contentWidget = new QWidget(this);
    m_contentWidget->setObjectName(QStringLiteral("contentWidget"));
    m_contentWidget->setContentsMargins(0, 0, 0, 0);
    mainLayout->addWidget(m_contentWidget);
    auto *contentLayout = new QHBoxLayout(m_contentWidget);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    m_splitter = new QSplitter(m_contentWidget);
    m_splitter->setObjectName(QStringLiteral("splitter"));
    // Dragging the handle to the edge stops at a side's smallest size instead of folding the side
    // away.
    m_splitter->setChildrenCollapsible(false);
    contentLayout->addWidget(m_splitter);
}

void AppManagerWidget::setupListSide()
{
    // QSplitter takes a new child widget as its next section, so the order of creation is the
    // order on screen: this side has to be made before the frame in setupAppSide() to stand first.
    auto *leftWidget = new QWidget(m_splitter);
    leftWidget->setAccessibleName(tr("Application list"));
    auto *leftLayout = new QVBoxLayout(leftWidget);
    leftLayout->addSpacing(5);
    leftLayout->addLayout(createToolRow(leftWidget));

    m_listView = new DListView(leftWidget);
    m_listView->setObjectName(QStringLiteral("listView"));
    m_listView->setAccessibleName(tr("Applications"));
    m_listView->setSpacing(0);
    m_listView->setItemSpacing(1);
    m_listView->setTextElideMode(Qt::ElideMiddle);
    m_listView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_listView->setAutoFillBackground(true);
    m_listView->setItemSize(QSize(80, 48));
    m_listView->setContextMenuPolicy(Qt::CustomContextMenu);
    // Several rows at once, with Shift and Ctrl, by mouse or keys: what "Upgrade" takes.
    m_listView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Return, tooltips and the focus mark.
    m_listView->installEventFilter(this);
    // Key and focus events reach the view itself, tooltip events its viewport, so eventFilter()
    // has to be installed on both.
    m_listView->viewport()->installEventFilter(this);
    m_listModel = m_model->getListViewModel();
    // In the list as in the header.
    m_listModel->icons().setFallback(ProgramIcons::executable());
    // An icon may be loaded after the header was drawn. When the one that arrives belongs to the
    // shown application, the header is drawn again and asks the list model for it anew.
    connect(&m_listModel->icons(), &AppIconCache::iconLoaded, this, [this](const QString &iconName) {
        if (iconName == m_showingAppInfo.desktopInfo.iconName)
            showHeader(m_showingAppInfo);
    });
    // setModel() gives the view a new selection model. Connections to selectionModel(), here and
    // in setupMarks(), have to be made after this line, or they would hang on the one that is
    // replaced.
    m_listView->setModel(m_listModel);
    connect(m_listView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { onCurrentRowChanged(current); });
    leftLayout->addWidget(m_listView, 1);
    connect(m_listView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { updateUpgradeView(); });
    // Stays hidden until updateUpgradeView() finds the updates on screen. Both buttons end in a
    // task that is remembered in m_upgradeBarTask, by which the bar later knows its own progress.
    m_upgradeBar = new UpgradeBar(leftWidget);
    m_upgradeBar->hide();
    connect(m_upgradeBar, &UpgradeBar::upgradeChosenRequested, this, [this] { upgradeChosen(); });
    connect(m_upgradeBar, &UpgradeBar::upgradeAllRequested, this, [this] { upgradeAll(); });
    leftLayout->addWidget(m_upgradeBar);
    connect(m_listView, &QAbstractItemView::clicked, this,
            [this](const QModelIndex &index) { onListViewClicked(index); });
    connect(m_listView, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &index) { startAppOfRow(index); });
    connect(m_listView, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) { showRowMenu(pos); });

    m_leftoversBar = new LeftoversBar(leftWidget);
    m_leftoversBar->setObjectName(QStringLiteral("leftoversBar"));
    m_leftoversBar->hide();
    leftLayout->addWidget(m_leftoversBar);
    connect(m_leftoversBar, &LeftoversBar::removeNotNeededRequested, this,
            [this] { startAptTask(AptTask::autoremove(), this); });
    // The names are read from m_reasons when the button is pressed, so the task covers what the
    // latest load found and not what was there when the bar was built.
    connect(m_leftoversBar, &LeftoversBar::purgeConfigurationRequested, this,
            [this] { startAptTask(AptTask::purge(m_reasons.configFilesLeft()), this); });

    m_countLabel = new ElidedLabel(leftWidget);
    m_countLabel->setObjectName(QStringLiteral("countLabel"));
    m_countLabel->setAccessibleName(tr("Number of applications"));
    // Stands until the first list is ready, when onCreateListViewModeFinished() writes the
    // category and the real count.
    m_countLabel->setFullText(tr("999 applications in total"));
    m_countLabel->setAlignment(Qt::AlignLeft);
    // Beside the counter, which gives way to it: the tool row has no room to spare at scale 2.
    auto *countRow = new QHBoxLayout;
    countRow->addWidget(m_countLabel, 1);
    countRow->addWidget(m_listsFetch->createButton(leftWidget));
    leftLayout->addLayout(countRow);
    m_reloadNotice = new ReloadNotice(leftWidget);
    leftLayout->addWidget(m_reloadNotice);
    setupMarks(leftWidget);
    leftLayout->addWidget(m_marksPanel);
}

void AppManagerWidget::setupMarks(QWidget *side)
{
    // Marks act on every selected row.
    m_marksPanel = new MarksPanel(side);
    // Given as a function rather than a list, because nothing is selected yet while the window is
    // being built; selectedApps() reads the selection at the moment it is called.
    m_marksPanel->setTargets([this] { return selectedApps(); });
    m_listView->addActions(m_marksPanel->markActions());
    connect(m_listView->selectionModel(), &QItemSelectionModel::selectionChanged, m_marksPanel,
            [this] { m_marksPanel->updateActions(); });
    connect(m_marksPanel, &MarksPanel::marksChanged, this,
            [this] { m_listModel->setMarkTexts(m_marksPanel->rowTexts()); });
    connect(m_marksPanel, &MarksPanel::markRefused, this, [this](const QString &text) { showOutcome(text, true); });
    connect(m_marksPanel, &MarksPanel::applyRequested, this, [this](const AptTask &task) {
        // Names and versions come from the package lists: what is not one is never handed to APT.
        if (task.isValid())
            startAptTask(task, this);
        else
            showOutcome(tr("The marked changes name something that is not a package: nothing was planned."), true);
    });
    // The controller serves the whole window, so the panel is told two things: that some task is
    // under way, and whether it is its own. A task counts as its own when it equals the one the
    // present marks would make and no repair is running. While it runs, the general words for a
    // set of changes are used; in other stages the controller's own state gives the text.
    connect(m_aptTasks, &AptTaskController::stageChanged, m_marksPanel, [this](AptTaskController::Stage stage) {
        const bool own = !m_aptTasks->isRepairing() && m_aptTasks->task() == m_marksPanel->marks().task();
        m_marksPanel->setBusy(stage != AptTaskController::Stage::Idle, own,
                              stage == AptTaskController::Stage::Running
                                  ? AptTaskWords::runningText(AptTaskWords::Kind::Changes)
                                  : AptTaskWords::busyText(*m_aptTasks));
    });
    connect(m_aptTasks, &AptTaskController::finished, m_marksPanel,
            [this](const AptTask &task, const AptOutcome &outcome) { m_marksPanel->taskFinished(task, outcome); });
}

// Returns the applications of the selected rows, or of the current row when none is selected, in
// list order and each package once. A package with several programs can fill several rows: with
// rows 5, 2 and 3 selected, 2 and 3 being the same package, the result is the record of row 2 and
// then that of row 5.
QList<AM::AppInfo> AppManagerWidget::selectedApps() const
{
    QModelIndexList rows = m_listView->selectionModel()->selectedRows();
    if (rows.isEmpty() && m_listView->currentIndex().isValid())
        rows << m_listView->currentIndex();
    std::sort(rows.begin(), rows.end());
    QList<AM::AppInfo> apps;
    QSet<QString> names;
    for (const QModelIndex &index : qAsConst(rows)) {
        const int row = index.row();
        // The view's rows and m_showingAppList are separate and the list is exchanged in
        // onCreateListViewModeFinished(), so a row number is checked against the list before it is
        // used as an index.
        if (row < 0 || row >= m_showingAppList.size())
            continue;
        const AM::AppInfo &app = m_showingAppList.at(row);
        if (!names.contains(app.pkgName)) {
            names.insert(app.pkgName);
            apps << app;
        }
    }
    return apps;
}

QHBoxLayout *AppManagerWidget::createToolRow(QWidget *side)
{
    auto *toolLayout = new QHBoxLayout;
    toolLayout->addSpacing(5);
    auto *reloadButton = new QPushButton(side);
    reloadButton->setObjectName(QStringLiteral("reloadButton"));
    reloadButton->setAccessibleName(tr("Reload"));
    reloadButton->setFlat(true);
    reloadButton->setToolTip(tr("Reload all application information"));
    reloadButton->setIcon(ProgramIcons::reload());
    reloadButton->setIconSize(QSize(30, 30));
    reloadButton->setFixedSize(30, 30);
    toolLayout->addWidget(reloadButton);
    // Goes through reload(), as F5 does, and so shows the spinner while the records are read
    // again.
    connect(reloadButton, &QAbstractButton::clicked, this, [this] { reload(); });

    m_searchEdit = new QLineEdit(side);
    m_searchEdit->setObjectName(QStringLiteral("searchEdit"));
    m_searchEdit->setAccessibleName(tr("Search"));
    m_searchEdit->setPlaceholderText(tr("Search"));
    m_searchEdit->setClearButtonEnabled(true);
    toolLayout->addWidget(m_searchEdit);
    m_searchTimer = new QTimer(this);
    // Starting a running timer begins its interval anew: keys at 0, 30 and 60 ms give one search,
    // at 100 ms.
    m_searchTimer->setSingleShot(true);
    m_searchTimer->setInterval(searchDelayMs);
    // The search runs a short pause after the last key, and at once on Return. A cleared
    // field (its clear button included) returns to the category shown before the search.
    connect(m_searchEdit, &QLineEdit::returnPressed, this, &AppManagerWidget::onSearchEditingFinished);
    // textEdited() tells of the user's changes and not of those made by code, so the clear() calls
    // in clearSearch() and onCategoryTriggered() do not lead back here.
    connect(m_searchEdit, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (text.isEmpty())
            clearSearch();
        else
            m_searchTimer->start();
    });
    connect(m_searchTimer, &QTimer::timeout, this, [this] { startSearch(); });

    toolLayout->addWidget(createCategoryButton(side));
    return toolLayout;
}

QPushButton *AppManagerWidget::createCategoryButton(QWidget *side)
{
    auto *categoryButton = new QPushButton(side);
    categoryButton->setObjectName(QStringLiteral("categoryButton"));
    categoryButton->setAccessibleName(tr("Display category"));
    categoryButton->setToolTip(tr("Display category"));
    categoryButton->setFixedWidth(30);
    categoryButton->setIcon(ProgramIcons::categories());
    categoryButton->setIconSize(QSize(20, 20));
    m_categoryMenu = new QMenu(categoryButton);
    m_categoryMenu->setObjectName(QStringLiteral("categoryMenu"));
    m_categoryMenu->setAccessibleName(tr("Display category"));
    // This order is the menu's alone. The names under which a category is kept are paired with
    // keptCategories(), which has an order of its own.
    m_showAllAction = m_categoryMenu->addAction(tr("All applications"));
    m_showInstalledAction = m_categoryMenu->addAction(tr("Installed applications"));
    m_showGuiAppAction = m_categoryMenu->addAction(tr("Applications with a window"));
    m_showRecentAction = m_categoryMenu->addAction(tr("Recently installed"));
    m_showSearchResultAction = m_categoryMenu->addAction(tr("Search result"));
    m_showUpdatesAction = m_categoryMenu->addAction(tr("Updates"));
    m_showLeftoversAction = m_categoryMenu->addAction(tr("Leftovers"));
    // One category is shown at a time, and the menu marks it, whichever way it was chosen.
    auto *categories = new QActionGroup(m_categoryMenu);
    // The loop runs before the sort entry is added, so only the categories join the exclusive
    // group.
    for (QAction *action : m_categoryMenu->actions()) {
        action->setCheckable(true);
        categories->addAction(action);
    }
    // How any category or search result is ordered, apart from which one is shown.
    m_categoryMenu->addSeparator();
    // Outside the group, this entry can be checked together with any category, and checking it
    // does not uncheck the category on screen.
    m_sortByDateAction = m_categoryMenu->addAction(tr("Newest installed first"));
    m_sortByDateAction->setObjectName(QStringLiteral("sortByInstallDateAction"));
    m_sortByDateAction->setCheckable(true);
    connect(m_sortByDateAction, &QAction::toggled, this, &AppManagerWidget::showSortedAgain);
    // Opened by hand: a button with a menu of its own draws the style's arrow over the icon.
    connect(categoryButton, &QAbstractButton::clicked, m_categoryMenu, [this, categoryButton] {
        m_categoryMenu->popup(categoryButton->mapToGlobal(categoryButton->rect().bottomLeft()));
    });
    // The menu reports each of its entries here. The sort entry is left out because its toggled()
    // already leads to showSortedAgain(); as a category it would match none and leave all of them
    // unchecked.
    connect(m_categoryMenu, &QMenu::triggered, this, [this](QAction *action) {
        if (action != m_sortByDateAction)
            onCategoryTriggered(action);
    });
    return categoryButton;
}

// Builds the right side from top to bottom: header, panes, then the lines that appear when there
// is something to say (package system notice, outcome, lock wait, progress), and the action row
// last. Created second in the splitter, it stands to the right of the list.
void AppManagerWidget::setupAppSide()
{
    auto *rightFrame = new DFrame(m_splitter);
    rightFrame->setAccessibleName(tr("Shown application"));
    rightFrame->setContentsMargins(0, 0, 0, 0);
    rightFrame->setBackgroundRole(DPalette::ItemBackground);
    auto *rightLayout = new QVBoxLayout(rightFrame);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);

    rightLayout->addLayout(createHeader(rightFrame));
    auto *separator = new DFrame(rightFrame);
    separator->setBackgroundRole(DPalette::ItemBackground);
    separator->setFixedHeight(2);
    rightLayout->addWidget(separator);
    rightLayout->addSpacing(5);

    addPanes(rightLayout, rightFrame);

    m_packageSystemNotice = new PackageSystemNotice(rightFrame);
    // A repair goes straight to the controller and not through startAptTask(). That is why the
    // code that compares tasks asks isRepairing() first.
    connect(m_packageSystemNotice, &PackageSystemNotice::repairRequested, this, [this] { m_aptTasks->repair(); });
    rightLayout->addWidget(m_packageSystemNotice);

    // How the last action on the shown application ended.
    m_outcome = new OutcomeLine(rightFrame);
    m_outcome->setObjectName(QStringLiteral("outcomeLine"));
    rightLayout->addWidget(m_outcome);

    // While another program holds the package system's lock, the confirmed task waits here.
    m_lockWait = new QWidget(rightFrame);
    m_lockWait->setObjectName(QStringLiteral("lockWait"));
    auto *lockWaitLayout = new QHBoxLayout(m_lockWait);
    lockWaitLayout->setContentsMargins(0, 0, 0, 0);
    m_lockWaitLabel = new QLabel(m_lockWait);
    // The holder's name comes from another process: as plain text, characters such as < are shown
    // and not read as markup.
    m_lockWaitLabel->setTextFormat(Qt::PlainText);
    m_lockWaitLabel->setWordWrap(true);
    lockWaitLayout->addWidget(m_lockWaitLabel, 1);
    auto *cancelWait = new QPushButton(tr("Cancel"), m_lockWait);
    cancelWait->setObjectName(QStringLiteral("cancelLockWait"));
    connect(cancelWait, &QPushButton::clicked, this, [this] { m_aptTasks->cancelWaiting(); });
    lockWaitLayout->addWidget(cancelWait);
    // showLockWait() shows this line, and the stage handler in connectModel() hides it as soon as
    // the stage is anything but Waiting.
    m_lockWait->hide();
    rightLayout->addWidget(m_lockWait);
    rightLayout->addWidget(new AptProgressPanel(m_aptTasks, rightFrame));

    rightLayout->addLayout(createActionRow(rightFrame));
    rightLayout->addSpacing(10);
}

// Both panes lie in the same layout, and showAppInfo() and showAppFileList() show one and hide the
// other. m_pane records which one is in use, so that moving through the list with the keys keeps
// it.
void AppManagerWidget::addPanes(QVBoxLayout *layout, QWidget *side)
{
    m_paneSwitchBox = new DButtonBox(side);
    m_paneSwitchBox->setObjectName(QStringLiteral("paneSwitchBox"));
    m_paneSwitchBox->setAccessibleName(tr("Shown pane"));
    m_infoButton = new DButtonBoxButton(tr("Information"), m_paneSwitchBox);
    m_infoButton->setObjectName(QStringLiteral("infoButton"));
    m_infoButton->setMinimumWidth(100);
    m_fileButton = new DButtonBoxButton(tr("Files"), m_paneSwitchBox);
    m_fileButton->setObjectName(QStringLiteral("fileButton"));
    m_fileButton->setMinimumWidth(100);
    m_paneSwitchBox->setButtonList({m_infoButton, m_fileButton}, true);
    // Both reachable with Tab, not only the checked one.
    m_infoButton->setFocusPolicy(Qt::StrongFocus);
    m_fileButton->setFocusPolicy(Qt::StrongFocus);
    // The box's buttons hand Tab on past the box; between the two it is taken here.
    m_infoButton->installEventFilter(this);
    m_fileButton->installEventFilter(this);
    layout->addWidget(m_paneSwitchBox, 0, Qt::AlignLeft);
    connect(m_paneSwitchBox, &DButtonBox::buttonClicked, this,
            [this](QAbstractButton *button) { onPaneSwitchClicked(button); });

    m_infoEdit = new QTextEdit(side);
    m_infoEdit->setObjectName(QStringLiteral("infoEdit"));
    m_infoEdit->setAccessibleName(tr("Information"));
    makeTransparentPane(m_infoEdit);
    layout->addWidget(m_infoEdit);
    m_fileListModel = new InstalledFilesModel(this);
    m_fileListView = new QListView(side);
    m_fileListView->setObjectName(QStringLiteral("fileListView"));
    m_fileListView->setAccessibleName(tr("Installed files"));
    m_fileListView->setModel(m_fileListModel);
    // Rows of one height: the view lays out a million of them without asking each its size.
    m_fileListView->setUniformItemSizes(true);
    m_fileListView->setFrameShape(QFrame::NoFrame);
    m_fileListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_fileListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_fileListView->setTextElideMode(Qt::ElideMiddle);
    DPalette palette = DPaletteHelper::instance()->palette(m_fileListView);
    palette.setBrush(QPalette::All, QPalette::Base, QBrush(Qt::transparent, Qt::SolidPattern));
    DPaletteHelper::instance()->setPalette(m_fileListView, palette);
    // The selected paths, whole, one a line, as the text pane gave them.
    auto *copyPaths = new QAction(tr("Copy"), m_fileListView);
    copyPaths->setShortcut(QKeySequence::Copy);
    // Works only while the file list has the focus, so that the same keys in the information pane
    // or the search field still copy their own text.
    copyPaths->setShortcutContext(Qt::WidgetShortcut);
    connect(copyPaths, &QAction::triggered, this, [this] {
        // The selection model gives rows in the order they were selected; sorting brings the paths
        // into the order of the list. They are taken from the model, because the view shortens
        // long ones in the middle.
        QModelIndexList rows = m_fileListView->selectionModel()->selectedRows();
        std::sort(rows.begin(), rows.end());
        QString text;
        for (const QModelIndex &row : qAsConst(rows))
            text += m_fileListModel->path(row.row()) + QLatin1Char('\n');
        QGuiApplication::clipboard()->setText(text);
    });
    m_fileListView->addAction(copyPaths);
    layout->addWidget(m_fileListView);
    // Over the empty list when there is nothing to list, saying why.
    m_noFilesLabel = new QLabel(m_fileListView->viewport());
    m_noFilesLabel->setObjectName(QStringLiteral("noFilesLabel"));
    m_noFilesLabel->setWordWrap(true);
    m_noFilesLabel->setAlignment(Qt::AlignCenter);
    m_noFilesLabel->setContentsMargins(10, 10, 10, 10);
    m_noFilesLabel->setForegroundRole(QPalette::PlaceholderText);
    m_noFilesLabel->hide();
    (new QVBoxLayout(m_fileListView->viewport()))->addWidget(m_noFilesLabel);
    layout->addSpacing(5);
    // The list and the panes draw no frame of their own; one marks the focus.
    m_infoEdit->installEventFilter(this);
    m_fileListView->installEventFilter(this);
}

// The layout is kept in a member because placeWindowMenuButton() adds one more button at its end
// after the header is built.
QHBoxLayout *AppManagerWidget::createHeader(QWidget *side)
{
    m_headerLayout = new QHBoxLayout;
    m_headerLayout->setContentsMargins(0, 0, 0, 0);
    m_headerLayout->setSpacing(0);
    m_iconLabel = new QLabel(side);
    m_iconLabel->setObjectName(QStringLiteral("iconLabel"));
    m_iconLabel->setAccessibleName(tr("Application icon"));
    m_iconLabel->setContentsMargins(5, 5, 5, 5);
    m_headerLayout->addWidget(m_iconLabel);
    m_nameLabel = new ElidedLabel(side);
    m_nameLabel->setObjectName(QStringLiteral("nameLabel"));
    m_nameLabel->setAccessibleName(tr("Application name"));
    m_headerLayout->addWidget(m_nameLabel);
    m_headerLayout->addStretch(1);
    m_openButton = new DSuggestButton(tr("Open"), side);
    m_openButton->setObjectName(QStringLiteral("openButton"));
    m_headerLayout->addWidget(m_openButton);
    m_headerLayout->addSpacing(10);
    connect(m_openButton, &QAbstractButton::clicked, this, [this] { openApp(); });
    return m_headerLayout;
}

// Install and Uninstall are both created here, and updateInstallButton() decides which of them
// shows. The "More" menu holds the same action objects as the menu of a row, so one call of
// updateActions() sets both menus.
QHBoxLayout *AppManagerWidget::createActionRow(QWidget *side)
{
    // The frequent action as a button, the rest in a menu: whole texts fit in any language
    // down to the window's smallest size, where five buttons read "In…ll" and "U…l".
    auto *actionLayout = new QHBoxLayout;
    actionLayout->setContentsMargins(10, 0, 10, 0);
    actionLayout->setSpacing(10);
    auto addButton = [&](const QString &text, const char *name) {
        auto *button = new QPushButton(text, side);
        button->setObjectName(QLatin1String(name));
        actionLayout->addWidget(button);
        return button;
    };
    m_installButton = addButton(tr("Install"), "installButton");
    connect(m_installButton, &QAbstractButton::clicked, this, [this] { installApp(); });
    m_uninstallButton = addButton(tr("Uninstall"), "uninstallButton");
    connect(m_uninstallButton, &QAbstractButton::clicked, this, [this] { uninstallApp(); });
    m_moreButton = addButton(tr("More"), "moreButton");
    m_moreButton->setAccessibleName(tr("More actions"));
    m_moreButton->setToolTip(tr("More actions"));
    auto *moreMenu = new QMenu(m_moreButton);
    moreMenu->setObjectName(QStringLiteral("moreMenu"));
    addActionsTo(moreMenu);
    m_moreButton->setMenu(moreMenu);
    actionLayout->addStretch(1);
    return actionLayout;
}

// The actions are made once, as children of this widget, and shared by the menus; a menu that is
// deleted does not take them along.
void AppManagerWidget::createActions()
{
    auto add = [this](const QString &text, const char *name, void (AppManagerWidget::*handler)()) {
        auto *action = new QAction(text, this);
        action->setObjectName(QLatin1String(name));
        // Entries whose work needs an argument are given no handler here and are connected one by
        // one below.
        if (handler)
            connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        return action;
    };
    m_openAction = add(tr("Open"), "openAction", &AppManagerWidget::openApp);
    m_infoAction = add(tr("Information"), "infoAction", nullptr);
    m_filesAction = add(tr("Files"), "filesAction", nullptr);
    // Showing the same record again changes no package name, so dropOutcomeOnMove() leaves the
    // outcome line as it is.
    connect(m_infoAction, &QAction::triggered, this, [this] { showAppInfo(m_showingAppInfo); });
    connect(m_filesAction, &QAction::triggered, this, [this] { showAppFileList(m_showingAppInfo); });
    m_installAction = add(tr("Install"), "installAction", &AppManagerWidget::installApp);
    m_uninstallAction = add(tr("Uninstall"), "uninstallAction", &AppManagerWidget::uninstallApp);
    m_storeAction = add(tr("View in the App Store"), "storeAction", &AppManagerWidget::viewInStore);
    m_onlineAction = add(tr("Get the package online"), "onlineFetchAction", &AppManagerWidget::fetchPkgOnline);
    m_offlineAction = add(tr("Get the package offline"), "offlineBuildAction", &AppManagerWidget::buildPkgOffline);
    // Two actions for one switch: updateActions() shows the one that fits the shown package and
    // hides both when it is not installed.
    m_holdAction = add(tr("Hold at this version"), "holdAction", nullptr);
    m_releaseAction = add(tr("Release the hold"), "releaseAction", nullptr);
    connect(m_holdAction, &QAction::triggered, this, [this] { holdShownPackage(true); });
    connect(m_releaseAction, &QAction::triggered, this, [this] { holdShownPackage(false); });
}

void AppManagerWidget::addActionsTo(QMenu *menu) const
{
    menu->addActions({m_openAction, m_infoAction, m_filesAction});
    menu->addSeparator();
    menu->addActions({m_installAction, m_uninstallAction, m_holdAction, m_releaseAction, m_storeAction, m_onlineAction,
                      m_offlineAction});
    // The panel is made by setupMarks(); a menu filled before that would go without the marks,
    // which is why the list side is built first.
    if (m_marksPanel) {
        menu->addSeparator();
        menu->addActions(m_marksPanel->markActions());
    }
}

// The scope of each shortcut matters as much as its keys: a window shortcut works wherever the
// focus is, a widget shortcut only in the widget it was created on.
void AppManagerWidget::setupShortcuts()
{
    auto addShortcut = [this](const QKeySequence &keys, QWidget *scope, Qt::ShortcutContext context, const char *name,
                              std::function<void()> handler) {
        auto *shortcut = new QShortcut(keys, scope);
        shortcut->setObjectName(QLatin1String(name));
        shortcut->setContext(context);
        connect(shortcut, &QShortcut::activated, this, std::move(handler));
    };
    addShortcut(QKeySequence::Find, this, Qt::WindowShortcut, "findShortcut", [this] {
        m_searchEdit->setFocus(Qt::ShortcutFocusReason);
        m_searchEdit->selectAll();
    });
    addShortcut(QKeySequence(Qt::CTRL + Qt::Key_H), this, Qt::WindowShortcut, "historyShortcut",
                [this] { showHistory(); });
    addShortcut(QKeySequence(Qt::Key_F5), this, Qt::WindowShortcut, "reloadShortcut", [this] { reload(); });
    addShortcut(QKeySequence(Qt::Key_Escape), this, Qt::WindowShortcut, "clearSearchShortcut",
                [this] { clearSearch(); });
    // Bound to the list alone, so that Delete in the search field still deletes a character.
    // Without a current row nothing happens; with one, uninstallApp() takes the shown application,
    // which follows the current row.
    addShortcut(QKeySequence::Delete, m_listView, Qt::WidgetShortcut, "uninstallShortcut", [this] {
        if (m_listView->currentIndex().isValid())
            uninstallApp();
    });
}

// Connects the answers of the workers to the widgets. It runs after both sides are built, since
// several handlers use the widgets directly.
void AppManagerWidget::connectModel()
{
    // The flag is set before the reload is asked for and stays until onLoaded() takes it, which
    // tells checkOutcomeAfterLoad() that the system changed. The content stays visible meanwhile,
    // so the user can go on working.
    connect(m_model->systemWatch(), &SystemWatch::changed, this, [this] {
        m_systemChanged = true;
        reloadKeepingView(false);
    });
    // Turns the kind of load into a category. A null action means that the view on screen is to be
    // restored; the first load of a run takes the kept category, and the remaining case shows all
    // applications.
    connect(m_reloads, &ReloadSequence::loaded, this, [this](ReloadSequence::View view) {
        // The first list of a run is the category the user looked at last time.
        onLoaded(view == ReloadSequence::View::Kept         ? nullptr
                 : view == ReloadSequence::View::FirstOfRun ? keptCategory()
                                                            : m_showAllAction);
    });
    connect(m_model, &AppManagerModel::searchTaskFinished, this, &AppManagerWidget::onSearchTaskFinished);
    connect(m_model, &AppManagerModel::createListViewModeFinished, this,
            &AppManagerWidget::onCreateListViewModeFinished);
    connect(m_model, &AppManagerModel::storeCallFinished, this, [this](const QString &pkgName, const QString &reason) {
        // Said under the package it was about only; the store's own words on demand.
        if (pkgName != m_showingAppInfo.pkgName)
            return;
        // An empty reason stands for success and clears the line, so that an earlier message does
        // not stay beside a store that has opened.
        if (reason.isEmpty())
            showOutcome(QString(), false);
        else
            showOutcome(tr("The application store could not be opened."), true, reason);
    });
    connect(m_model->conffileQuestions(), &ConffileQuestions::asked, this, &AppManagerWidget::askConffile);
    connect(m_model->debconfQuestions(), &DebconfQuestions::asked, this, &AppManagerWidget::askDebconf);
    connect(m_model, &AppManagerModel::packageSystemChecked, m_packageSystemNotice, &PackageSystemNotice::setAudit);
    // A repair may have mended only part of what was wrong, so the state is checked again after it
    // instead of being taken from the outcome.
    connect(m_aptTasks, &AptTaskController::repairFinished, this, [this](const AptOutcome &outcome) {
        m_packageSystemNotice->setRepairOutcome(outcome);
        m_model->requestPackageSystemCheck();
    });
    connect(m_aptTasks, &AptTaskController::stageChanged, this, [this](AptTaskController::Stage stage) {
        m_packageSystemNotice->setRepairState(m_aptTasks->isRepairing(), m_aptTasks->isIdle(),
                                              stage == AptTaskController::Stage::Waiting);
        if (stage != AptTaskController::Stage::Waiting)
            m_lockWait->hide();
        m_leftoversBar->setIdle(m_aptTasks->isIdle());
        // Leads on to updateActions() and from there to updateInstallButton(), so this one call
        // brings the buttons and menu entries up to the new stage.
        updateUninstallButton();
        updateUpgradeView();
    });
    // The signal brings who holds the lock, which a change of stage alone does not tell; hiding
    // the line again is left to the stage handler above.
    connect(m_aptTasks, &AptTaskController::waiting, this, [this](const LockHolder &holder) { showLockWait(holder); });
    connect(m_aptTasks, &AptTaskController::planned, this,
            [this](const AptTask &task, const AptPlan &plan) { showAptPlan(task, plan); });
    connect(m_aptTasks, &AptTaskController::finished, this,
            [this](const AptTask &task, const AptOutcome &outcome) { onAptTaskFinished(task, outcome); });
}

AppManagerWidget::~AppManagerWidget() = default;

// To be called once per button, since each call appends to the header. Putting the button into the
// layout gives it a new parent, and Qt hides a widget whose parent changes, hence the show() at
// the end.
void AppManagerWidget::placeWindowMenuButton(QWidget *button)
{
    button->setFixedSize(36, 36);
    m_headerLayout->addWidget(button);
    m_headerLayout->addSpacing(10);
    button->show();
}

QAction *AppManagerWidget::fetchListsAction() const
{
    return m_listsFetch->action();
}

// Until this is called, neither the category nor the split is read from or written to the settings
// by this widget. It has to come before the first load ends for that load to open the kept
// category.
void AppManagerWidget::keepStateBetweenRuns()
{
    m_keepsState = true;
    connect(m_splitter, &QSplitter::splitterMoved, this,
            [this] { UserSettings().setSplitterState(m_splitter->saveState()); });
}

// Finds the kept name in categoryKeys and returns the action at the same position: "gui" is at 2
// and gives m_showGuiAppAction. A name that matches none, or no wish to keep state, gives all
// applications.
QAction *AppManagerWidget::keptCategory() const
{
    if (!m_keepsState)
        return m_showAllAction;
    const QString kept = UserSettings().category();
    const QList<QAction *> actions = keptCategories();
    for (int i = 0; i < int(std::size(categoryKeys)); ++i) {
        if (kept == QLatin1String(categoryKeys[i]))
            return actions.value(i, m_showAllAction);
    }
    return m_showAllAction;
}

// Position by position the partner of categoryKeys. A category added to one has to be added to the
// other at the same place, or the names in the settings would open the wrong category.
QList<QAction *> AppManagerWidget::keptCategories() const
{
    return {m_showAllAction, m_showInstalledAction, m_showGuiAppAction, m_showRecentAction, m_showUpdatesAction};
}

// setLoading() hides the content explicitly, so isHidden() tells a running load even while the
// window itself is not on screen, where isVisible() would be false in either case.
void AppManagerWidget::reload()
{
    // The reload button is hidden with the content while a load runs; so is this.
    if (m_contentWidget->isHidden())
        return;
    reloadKeepingView(true);
}

void AppManagerWidget::startSearch()
{
    // Return may come while a key's pause is still running; without this the same text would be
    // searched a second time.
    m_searchTimer->stop();
    // Remembers where to return when the search is cleared. Once results are shown none of these
    // actions is checked, so further searches leave the category noted by the first one.
    const QList<QAction *> categories = keptCategories();
    for (QAction *action : categories) {
        if (action->isChecked())
            m_categoryBeforeSearch = action;
    }
    ++m_searchesSent;
    m_searchText = m_searchEdit->text();
    // Counted above before it is sent. The counting in onSearchTaskFinished() relies on each
    // request being answered by one finished signal, also when a newer request has followed.
    m_model->requestSearch(m_searchText);
}

// The field is emptied before the category is chosen again, so onCategoryTriggered() finds no text
// and does not end the search a second time.
void AppManagerWidget::clearSearch()
{
    m_searchTimer->stop();
    m_searchEdit->clear();
    // Results of searches already sent are not shown any more.
    m_searchesDropped = m_searchesSent;
    // When no result was on screen yet the category still is, and making its list again would only
    // lose the current row.
    if (m_showSearchResultAction->isChecked())
        onCategoryTriggered(m_categoryBeforeSearch ? m_categoryBeforeSearch : m_showAllAction);
}

// One filter for the list, its viewport, the panes and the two pane buttons, told apart by the
// watched object. Returning true ends the event here; what is not taken goes on to the widget.
bool AppManagerWidget::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_listView || watched == m_infoEdit || watched == m_fileListView)
        && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        if (!m_focusMark)
            m_focusMark = new FocusMark(this);
        // Gaining the focus names the widget to mark; losing it passes null. When the focus moves
        // from one of the three to another, the loss arrives first and the gain then sets the new
        // mark.
        m_focusMark->mark(event->type() == QEvent::FocusIn ? static_cast<QWidget *>(watched) : nullptr);
    }
    if ((watched == m_infoButton || watched == m_fileButton) && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Only Tab without Shift moves from the first button to the second; other keys keep their
        // usual way, so the focus can still leave the pair backwards.
        const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
        if (watched == m_infoButton && forward) {
            m_fileButton->setFocus(Qt::TabFocusReason);
            return true;
        }
        // Qt reports Shift+Tab as a key of its own, so the modifier needs no test here.
        if (watched == m_fileButton && key->key() == Qt::Key_Backtab) {
            m_infoButton->setFocus(Qt::BacktabFocusReason);
            return true;
        }
    } else if (watched == m_listView && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Key_Return is the main key, Key_Enter the one on the keypad. Without a current row the
        // index is invalid, its row is -1, and startAppOfRow() does nothing.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            startAppOfRow(m_listView->currentIndex());
            return true;
        }
    } else if (watched == m_listView->viewport() && event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        // The event came to the viewport, so its position is already in the coordinates that
        // indexAt() expects. Below the last row the result is -1 and a tooltip still open is
        // hidden.
        const int row = m_listView->indexAt(help->pos()).row();
        if (row >= 0 && row < m_showingAppList.size())
            QToolTip::showText(help->globalPos(), rowToolTip(m_showingAppList.at(row)), m_listView->viewport());
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Chooses the version that matters for the row: the installed one, else the newest of those
// offered, else none. The empty list is tested first because constFirst() needs at least one
// element.
QString AppManagerWidget::rowToolTip(const AM::AppInfo &info)
{
    const QString version = info.isInstalled ? info.installedPkgInfo.version
                            : info.pkgInfoList.isEmpty()
                                ? QString()
                                : DebianVersion::newestFirst(info.pkgInfoList).constFirst().version;
    // The three values are passed to one arg() call, which replaces all places at once: a "%2"
    // inside a package name stays text and is not filled with the version.
    const QString text = tr("%1\nVersion %2\n%3")
                             .arg(DisplayText::line(info.pkgName), DisplayText::line(version),
                                  info.isInstalled ? tr("Installed") : tr("Not installed"));
    return DisplayText::toolTip(text);
}

// openApp() starts the shown application, so the row has to be shown before it. A row that is
// shown already is not shown again, which keeps the files pane open if that is in use.
void AppManagerWidget::startAppOfRow(const QModelIndex &index)
{
    const int row = index.row();
    if (row < 0 || row >= m_showingAppList.size())
        return;
    if (!EntryRows::sameRow(m_showingAppList.at(row), m_showingAppInfo))
        showAppInfo(m_showingAppList.at(row));
    openApp();
}

void AppManagerWidget::showRowMenu(const QPoint &clicked)
{
    // The menu key asks where no row may lie: the menu is then the current row's.
    QPoint pos = clicked;
    QModelIndex index = m_listView->indexAt(pos);
    if (!index.isValid() && m_listView->currentIndex().isValid() && m_listView->hasFocus()) {
        index = m_listView->currentIndex();
        // The menu then opens at the middle of that row instead of at a point that has nothing to
        // do with it.
        pos = m_listView->visualRect(index).center();
    }
    const int row = index.row();
    if (row < 0 || row >= m_showingAppList.size())
        return;
    // Within a selection the menu is the selection's: its marks act on every row of it.
    if (m_listView->selectionModel()->isSelected(index))
        m_listView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    else
        m_listView->setCurrentIndex(index);
    // The menu's actions work on the shown application. Usually the change of the current row has
    // shown it already; this covers a row that was current before but is not the one in the pane.
    if (!EntryRows::sameRow(m_showingAppList.at(row), m_showingAppInfo))
        showAppInfo(m_showingAppList.at(row));

    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("rowMenu"));
    // A new menu is made for each call and deleted when it closes. The actions in it belong to
    // others and stay.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    addActionsTo(menu);
    menu->popup(m_listView->viewport()->mapToGlobal(pos));
}

void AppManagerWidget::setLoading(bool loading)
{
    if (loading) {
        m_spinner->start();
        m_spinner->show();
        m_contentWidget->hide();
    } else {
        m_spinner->hide();
        m_spinner->stop();
        m_contentWidget->show();
        // Once the content is laid out at its size: set before, the split would be stretched.
        if (m_keepsState && !m_splitRestored) {
            // Set at once, so that later loads of the same run do not undo a split the user has
            // moved since.
            m_splitRestored = true;
            QTimer::singleShot(0, m_splitter, [this] {
                // Asked for with the number of sections the splitter has now. An empty answer
                // leaves the sizes the layout chose.
                const QList<int> sizes = UserSettings().splitterSizes(m_splitter->count());
                if (!sizes.isEmpty())
                    m_splitter->setSizes(sizes);
            });
        }
    }
}

// Takes over what a load has read and then brings the view up to it. The records, the upgrades and
// the reasons are replaced before anything that compares against them: the marks, the outcome line
// and the lists all look things up in the new data.
void AppManagerWidget::onLoaded(QAction *category)
{
    // The new list takes the old one's place in the same step, and the old one is handed to the
    // model's releaseOnWorker() instead of being destroyed here in the window's thread.
    m_model->releaseOnWorker(std::exchange(m_appInfoList, m_model->getAppInfoList()));
    m_upgrades = m_model->getUpgrades();
    m_reloadNotice->setReport(m_model->getReloadReport());
    m_reasons = m_model->getInstallReasons();
    m_model->requestPackageSystemCheck();
    m_marksPanel->reconcile(m_appInfoList);
    // Taking the flag also resets it, so one change of the system is judged by one load. This
    // comes before pointAtNewLeftovers(), which may only add to a line that is still true.
    checkOutcomeAfterLoad(std::exchange(m_systemChanged, false));
    pointAtNewLeftovers();
    if (category) {
        onCategoryTriggered(category);
    } else {
        // The view as it is now: what the user chose while the reload ran counts too.
        restoreView(currentView());
    }
    setLoading(false);
}

// With busy set the content gives way to the spinner; without it the window stays usable. The view
// is not stored here but read in onLoaded(), at the end of the load.
void AppManagerWidget::reloadKeepingView(bool busy)
{
    if (busy)
        setLoading(true);
    m_reloads->request();
}

// Collects what a reload has to bring back. The category stays null when none is checked, and
// restoreView() then takes all applications.
AppManagerWidget::ViewState AppManagerWidget::currentView() const
{
    ViewState view;
    const QList<QAction *> categories = keptCategories() << m_showSearchResultAction << m_showLeftoversAction;
    for (QAction *action : categories) {
        if (action->isChecked())
            view.category = action;
    }
    view.searchText = m_searchText;
    // A list asked for by an earlier restore may not have arrived yet. The row it was to select is
    // then the one to keep, since the row on screen belongs to the list that is about to go.
    const bool pending = !m_selectAfterList.isEmpty();
    view.selected = pending ? m_selectAfterList : m_showingAppInfo.pkgName;
    view.selectedEntry = pending ? m_selectEntryAfterList : m_showingAppInfo.desktopInfo.desktopPath;
    view.row = pending ? m_selectRowAfterList : m_listView->currentIndex().row();
    view.pane = m_pane;
    return view;
}

// Stores the wishes first and asks for the list after them: onCreateListViewModeFinished() takes
// them when the list arrives, whichever of the three ways below led to it.
void AppManagerWidget::restoreView(const ViewState &view)
{
    m_selectAfterList = view.selected;
    m_selectEntryAfterList = view.selectedEntry;
    m_selectRowAfterList = view.row;
    m_nextPane = view.pane;
    // Typed while the reload ran, its search perhaps not sent yet: the field's text is searched
    // in the new records, and no category may empty the field.
    if (!m_searchEdit->text().isEmpty()) {
        startSearch();
        return;
    }
    if (view.category == m_showSearchResultAction) {
        // The results of the old records would show what was: the search runs again.
        ++m_searchesSent;
        // Uses the text of the last search sent, because the field is empty on this path. It is
        // counted like any other search, so its result passes as the newest one.
        m_model->requestSearch(view.searchText);
        return;
    }
    onCategoryTriggered(view.category ? view.category : m_showAllAction);
}

// The common way to a category, from the menu, a finished search, a cleared search, a reload or a
// change of order. It sets the marks in the menu and the bars, then calls the matching function,
// whose list arrives later.
void AppManagerWidget::onCategoryTriggered(QAction *action)
{
    // Another category ends the search: its text would only mislead.
    if (action != m_showSearchResultAction && !m_searchEdit->text().isEmpty()) {
        // Both the search not yet sent and those still under way are given up; otherwise a late
        // result would replace the category just chosen.
        m_searchTimer->stop();
        m_searchEdit->clear();
        m_searchesDropped = m_searchesSent;
    }
    const QList<QAction *> actions = keptCategories() << m_showSearchResultAction;
    for (QAction *a : actions)
        a->setChecked(false);
    // Not part of the actions above, so it is set directly; the same test decides whether the bar
    // for leftovers shows.
    m_showLeftoversAction->setChecked(action == m_showLeftoversAction);
    m_leftoversBar->setVisible(action == m_showLeftoversAction);
    // The ways back from a load lead through here, at once or after a repeated search, so the rows
    // get the reasons that belong to the records just read.
    m_listModel->setInstallReasons(m_reasons, action == m_showLeftoversAction);
    const int kept = actions.indexOf(action);
    // Only the categories with a name in categoryKeys are kept. The search result is at position
    // 5, one past the five names, and the leftovers are not found and give -1; both are passed
    // over, and the setting keeps the last real category.
    if (m_keepsState && kept >= 0 && kept < int(std::size(categoryKeys)))
        UserSettings().setCategory(QLatin1String(categoryKeys[kept]));

    if (action == m_showAllAction) {
        m_showAllAction->setChecked(true);
        showAllApps();
    } else if (action == m_showInstalledAction) {
        m_showInstalledAction->setChecked(true);
        showInstalledApps();
    } else if (action == m_showGuiAppAction) {
        m_showGuiAppAction->setChecked(true);
        showGuiApps();
    } else if (action == m_showRecentAction) {
        m_showRecentAction->setChecked(true);
        showRecentApps();
    } else if (action == m_showUpdatesAction) {
        m_showUpdatesAction->setChecked(true);
        showUpdateApps();
    } else if (action == m_showSearchResultAction) {
        m_showSearchResultAction->setChecked(true);
        showSearchResult();
    } else if (action == m_showLeftoversAction) {
        showLeftovers();
    }
}

// The lists of the categories and of the search pass through here, so the order by date is applied
// in one place. The call only asks: the rows are on screen once createListViewModeFinished() has
// been handled.
void AppManagerWidget::requestList(const AppRows &rows)
{
    m_model->requestListViewMode(m_sortByDateAction->isChecked() ? InstallDateOrder::sorted(rows) : rows);
}

// Makes the list of the checked category again in the new order. Search results are taken from the
// model as they are, without a new search. Before any category has been shown there is nothing to
// sort.
void AppManagerWidget::showSortedAgain()
{
    const QList<QAction *> categories = keptCategories() << m_showSearchResultAction << m_showLeftoversAction;
    const auto shown =
        std::find_if(categories.cbegin(), categories.cend(), [](const QAction *action) { return action->isChecked(); });
    if (shown == categories.cend())
        return;
    // The same application stays current, wherever the order puts it.
    m_selectAfterList = m_showingAppInfo.pkgName;
    m_selectEntryAfterList = m_showingAppInfo.desktopInfo.desktopPath;
    // Without this the new list would open the information pane, which is the default for a list
    // the user has chosen.
    m_nextPane = m_pane;
    onCategoryTriggered(*shown);
}

void AppManagerWidget::showAllApps()
{
    requestList(m_appInfoList);
}

void AppManagerWidget::showInstalledApps()
{
    QList<AM::AppInfo> list;
    for (const AM::AppInfo &info : qAsConst(m_appInfoList)) {
        if (info.isInstalled)
            list.append(info);
    }
    requestList(list);
}

// A package can fill several rows here, with the same name and different desktop entries. That is
// why rows are compared with EntryRows::sameRow() and selectedApps() removes repeated names.
void AppManagerWidget::showGuiApps()
{
    QList<AM::AppInfo> list;
    // One row per shown entry: a package with two programs shows both.
    for (const AM::AppInfo &info : qAsConst(m_appInfoList))
        EntryRows::appendShown(list, info);
    requestList(list);
}

void AppManagerWidget::showRecentApps()
{
    // Thirty days back from now, which is 2,592,000 seconds. The first factor is 64 bits wide, so
    // the whole product is too. A package installed exactly at the limit is still listed.
    const qint64 since = QDateTime::currentSecsSinceEpoch() - qint64(30) * 24 * 60 * 60;
    QList<AM::AppInfo> list;
    for (const AM::AppInfo &info : qAsConst(m_appInfoList)) {
        if (info.isInstalled && info.installedPkgInfo.installedAt >= since)
            list.append(info);
    }
    // Newest first. The sort is stable: packages with the same time keep the order they have in
    // m_appInfoList.
    std::stable_sort(list.begin(), list.end(), [](const AM::AppInfo &a, const AM::AppInfo &b) {
        return a.installedPkgInfo.installedAt > b.installedPkgInfo.installedAt;
    });
    requestList(list);
}

// The counts on the bar come from the reasons and not from the rows, the same source from which
// the purge button takes its names.
void AppManagerWidget::showLeftovers()
{
    const QList<AM::AppInfo> leftovers = m_reasons.leftoverApps(m_appInfoList);
    m_leftoversBar->setCounts(m_reasons.autoRemovable().size(), m_reasons.configFilesLeft().size());
    requestList(leftovers);
}

// The rows come in the order the model found them. When the search began in the updates, packages
// without an upgrade are left out, so the upgrade bar and the list stay about the same thing.
void AppManagerWidget::showSearchResult()
{
    const AppRows found = m_model->getSearchedAppInfoList();
    if (m_categoryBeforeSearch != m_showUpdatesAction) {
        requestList(found);
        return;
    }
    // A search from the updates finds among them.
    requestList(upgradableOnly(found));
}

void AppManagerWidget::showUpdateApps()
{
    requestList(upgradableOnly(m_appInfoList));
}

// A template because the search hands over AppRows and the records are a QList. The names go into
// a set first, so each row needs one lookup; the order of the rows is kept, be it by name or by
// rank.
template<typename Rows> QList<AM::AppInfo> AppManagerWidget::upgradableOnly(const Rows &rows) const
{
    QSet<QString> upgradable;
    for (const UpgradeCandidate &upgrade : qAsConst(m_upgrades))
        upgradable.insert(upgrade.name);
    QList<AM::AppInfo> list;
    for (const AM::AppInfo &info : rows) {
        if (upgradable.contains(info.pkgName))
            list.append(info);
    }
    return list;
}

// Brings the rows' upgrade texts and the bar up to date after a change of the list, the selection
// or the task's stage. Outside the updates an empty table goes to the list model, so that no
// upgrade texts stay on the rows.
void AppManagerWidget::updateUpgradeView()
{
    const bool updates = m_showUpdatesAction->isChecked()
                         || (m_showSearchResultAction->isChecked() && m_categoryBeforeSearch == m_showUpdatesAction);
    QHash<QString, UpgradeCandidate> shown;
    if (updates) {
        for (const UpgradeCandidate &upgrade : qAsConst(m_upgrades))
            shown.insert(upgrade.name, upgrade);
    }
    int chosen = 0;
    for (const QModelIndex &row : m_listView->selectionModel()->selectedRows()) {
        if (row.row() >= m_showingAppList.size())
            continue;
        const auto upgrade = shown.constFind(m_showingAppList.at(row.row()).pkgName);
        // Counts a selected row only if its package has an upgrade and is not held: three rows
        // selected, one of them held, make 2.
        chosen += upgrade != shown.constEnd() && !upgrade->held ? 1 : 0;
    }
    m_listModel->setUpgrades(std::move(shown));
    m_upgradeBar->setVisible(updates);
    const AptTask &task = m_aptTasks->task();
    // The bar shows progress only for a task equal to the one it started last; for another it is
    // just told that the controller is busy.
    const bool own = !m_aptTasks->isIdle() && !m_aptTasks->isRepairing() && task == m_upgradeBarTask;
    m_upgradeBar->setState(chosen, UpgradeTasks::offeredCount(m_upgrades), !m_aptTasks->isIdle(),
                           own ? AptTaskWords::busyText(*m_aptTasks) : QString(), !task.isInstall());
}

void AppManagerWidget::upgradeChosen()
{
    QStringList names;
    for (const QModelIndex &row : m_listView->selectionModel()->selectedRows()) {
        if (row.row() < m_showingAppList.size())
            names << m_showingAppList.at(row.row()).pkgName;
    }
    // The names go in as selected, including held ones and ones without an upgrade; choosing among
    // them is left to UpgradeTasks. An invalid task means that nothing was left to do.
    const AptTask task = UpgradeTasks::chosen(m_upgrades, names);
    if (!task.isValid()) {
        showOutcome(tr("None of the chosen packages can be upgraded: held packages are not offered."), true);
        return;
    }
    // Noted before the start, because the change of stage calls updateUpgradeView(), which
    // compares against it to find out whether the task is the bar's.
    m_upgradeBarTask = task;
    startAptTask(task, this);
}

void AppManagerWidget::upgradeAll()
{
    const AptTask task = UpgradeTasks::all(m_upgrades);
    if (!task.isValid()) {
        showOutcome(tr("Nothing can be upgraded."), true);
        return;
    }
    m_upgradeBarTask = task;
    startAptTask(task, this);
}

// Return does not wait for the pause after typing: startSearch() stops the timer and sends the
// text at once.
void AppManagerWidget::onSearchEditingFinished()
{
    // On to the results, where Return starts the application and Delete removes it.
    m_listView->setFocus(Qt::OtherFocusReason);
    startSearch();
}

// Counts answers against requests instead of comparing texts. With three searches sent, the first
// two answers give 1 and 2, less than 3, and are passed over; the third is shown. If the user
// cleared the field after the third was sent, 3 is also the dropped mark and nothing is shown; a
// fourth search counts 4 and is.
void AppManagerWidget::onSearchTaskFinished()
{
    ++m_searchesDone;
    // Only the newest search is shown, and none that the user has cleared since.
    if (m_searchesDone <= m_searchesDropped || m_searchesDone < m_searchesSent)
        return;
    onCategoryTriggered(m_showSearchResultAction);
}

// Takes over a finished list, chooses its current row and shows that row's application. The wishes
// left by restoreView() or showSortedAgain() are used up here, so they apply to one list and not
// to the next.
void AppManagerWidget::onCreateListViewModeFinished()
{
    // Shown by an earlier handling already: nothing is new, and a row the user has made
    // current since stays current.
    if (m_listModel->serial() == m_shownSerial)
        return;
    m_shownSerial = m_listModel->serial();

    m_model->releaseOnWorker(std::exchange(m_showingAppList, m_model->getShowingAppInfoList()));
    AM::AppInfo wanted;
    // Each wish is taken and reset in one step. With none left the name is empty, the row -1 and
    // the pane the information, which is how a category chosen by hand opens: at its first row.
    wanted.pkgName = std::exchange(m_selectAfterList, QString());
    wanted.desktopInfo.desktopPath = std::exchange(m_selectEntryAfterList, QString());
    const int wantedRow = std::exchange(m_selectRowAfterList, -1);
    const Pane pane = std::exchange(m_nextPane, Pane::Info);
    // While set, dropOutcomeOnMove() leaves the outcome line alone, so a package that went missing
    // in a reload does not take the message about its removal with it. The guard below resets the
    // flag however the function ends.
    m_keepingView = !wanted.pkgName.isEmpty();
    const auto userView = qScopeGuard([this] { m_keepingView = false; });
    if (!m_showingAppList.isEmpty()) {
        // The row shown before; its package's first row when that entry is gone; or the row
        // where it stood when the package is gone: the next one, in name order and in a
        // search's ranked order alike.
        int row = -1;
        if (!wanted.pkgName.isEmpty()) {
            const auto begin = m_showingAppList.cbegin();
            const auto end = m_showingAppList.cend();
            auto found = std::find_if(begin, end,
                                      [&wanted](const AM::AppInfo &info) { return EntryRows::sameRow(info, wanted); });
            if (found == end)
                found = std::find_if(begin, end,
                                     [&wanted](const AM::AppInfo &info) { return info.pkgName == wanted.pkgName; });
            // With the package gone, the old position is cut to the new list: row 7 in a list that
            // now has 5 rows becomes 4. If no position was noted, -1 passes through and the next
            // step makes it 0.
            row = found != end ? int(found - begin) : qMin(wantedRow, m_showingAppList.size() - 1);
        }
        row = qMax(row, 0);
        const QModelIndex index = m_listModel->index(row, 0);
        // Setting the current row emits currentChanged(), whose handler would show the row in the
        // pane used so far. The flag holds it back, and showRow() below shows it once, in the
        // wanted pane.
        m_settingCurrent = true;
        m_listView->setCurrentIndex(index);
        m_settingCurrent = false;
        m_listView->scrollTo(index);
        showRow(row, pane);
    } else {
        clearPane();
    }

    // The checked action of the group supplies the name in the counter, so the text always fits
    // the mark in the menu, search results and leftovers included.
    const QAction *shown = m_showAllAction->actionGroup()->checkedAction();
    const QString category = shown ? shown->text() : QString();
    m_countLabel->setFullText(tr("%1: %2 in total").arg(category).arg(m_showingAppList.size()));
    updateUpgradeView();
}

void AppManagerWidget::onCurrentRowChanged(const QModelIndex &current)
{
    // Whatever made the row current (a click, the arrows, Home/End, a page, type-ahead), the
    // pane and so every action follow it.
    if (m_settingCurrent || !current.isValid())
        return;
    // Keeps the pane in use: going through the list with the arrows while the files are shown goes
    // from file list to file list.
    showRow(current.row(), m_pane);
}

void AppManagerWidget::showRow(int row, Pane pane)
{
    if (row < 0 || row >= m_showingAppList.size())
        return;
    if (pane == Pane::Files)
        showAppFileList(m_showingAppList.at(row));
    else
        showAppInfo(m_showingAppList.at(row));
}

// Used when a list has no rows. The model is given the empty record too, so that it does not keep
// a package that no longer shows.
void AppManagerWidget::clearPane()
{
    // Has to come before the record is emptied, since it compares the new name with the one still
    // shown.
    dropOutcomeOnMove(QString());
    m_showingAppInfo = AM::AppInfo();
    m_model->setShowingAppInfo(m_showingAppInfo);
    m_iconLabel->clear();
    m_nameLabel->clear();
    m_infoEdit->clear();
    m_fileListModel->setFiles({});
    updateActions();
}

// Decides in one place what can be done with the shown application, from its record, the
// controller's state, the holds and whether a hold is being changed. The buttons copy the state of
// their actions. It has to be called after a change to any of these.
void AppManagerWidget::updateActions()
{
    const AM::AppInfo &info = m_showingAppInfo;
    const bool idle = m_aptTasks->isIdle();
    const auto enabled = [&info, idle](AppActions::Action action) { return AppActions::enabled(action, info, idle); };
    m_openAction->setEnabled(enabled(AppActions::Action::Open));
    m_installAction->setEnabled(enabled(AppActions::Action::Install));
    m_uninstallAction->setEnabled(enabled(AppActions::Action::Uninstall));
    m_storeAction->setEnabled(enabled(AppActions::Action::Store));
    m_onlineAction->setEnabled(enabled(AppActions::Action::FetchOnline));
    m_offlineAction->setEnabled(enabled(AppActions::Action::BuildOffline));
    // apt-mark takes dpkg's lock, as a running task does.
    const bool held = m_reasons.isHeld(info.pkgName);
    // At most one of the pair shows: "Hold" for an installed package that is not held, "Release"
    // for one that is, and neither when it is not installed.
    m_holdAction->setVisible(info.isInstalled && !held);
    m_releaseAction->setVisible(info.isInstalled && held);
    // A hold change already under way blocks a second one, for whichever package is shown.
    const bool canMark = info.isInstalled && idle && !m_holds->isRunning();
    m_holdAction->setEnabled(canMark && !held);
    m_releaseAction->setEnabled(canMark && held);
    const bool shown = !info.pkgName.isEmpty();
    m_infoAction->setEnabled(shown);
    m_filesAction->setEnabled(shown);
    // What cannot be installed is not offered; what is installed is removed instead.
    m_installAction->setVisible(shown && !info.isInstalled);
    m_openButton->setEnabled(m_openAction->isEnabled());
    m_uninstallButton->setEnabled(m_uninstallAction->isEnabled());
    m_moreButton->setEnabled(shown);
    const QString none = shown ? QString() : tr("No application is selected.");
    m_openButton->setToolTip(none);
    m_uninstallButton->setToolTip(none);
    updateInstallButton();
}

// Sets the text, tooltip and visibility of the install button, shows or hides Uninstall beside it,
// and passes the stage on to a download dialog if one started the task.
void AppManagerWidget::updateInstallButton()
{
    const AptTaskController::Stage stage = m_aptTasks->stage();
    const bool busy = stage != AptTaskController::Stage::Idle;
    const bool ownTask = busy && !m_aptTasks->isRepairing();
    // Only its own install shows on the button: the upgrade bar, the marks, the history's take-back
    // and a package file have words of their own.
    const bool installing = ownTask && m_aptTasks->task() == m_installButtonTask;
    const bool removing = ownTask && m_aptTasks->task().verb == QLatin1String("remove");
    // One of the two where there is room for one: the install button for an application that is
    // not installed, and either while its own task is under way.
    const bool shown = !m_showingAppInfo.pkgName.isEmpty();
    // Holds for a package that is not installed, and for any shown row while this button's own
    // install is under way, so its progress stays in sight when the user moves to an installed
    // one.
    const bool offerInstall = installing || (shown && !m_showingAppInfo.isInstalled);
    m_installButton->setVisible(offerInstall);
    // Normally the opposite of the install button. While one package is being removed and another
    // that is not installed is shown, both are visible.
    m_uninstallButton->setVisible(removing || !offerInstall);
    const AM::PkgInfo candidate = InstallChoice::candidate(m_showingAppInfo);
    const QString busyText = installing ? AptTaskWords::busyText(*m_aptTasks) : QString();
    m_installButton->setText(busyText.isEmpty() ? tr("Install") : busyText);
    m_installButton->setEnabled(m_installAction->isEnabled());
    // Versions and suites come from repositories: shown as text, never as markup.
    if (candidate.version.isEmpty())
        m_installButton->setToolTip(tr("No repository offers this package."));
    else if (candidate.suite.isEmpty())
        m_installButton->setToolTip(
            DisplayText::toolTip(tr("Installs version %1.").arg(DisplayText::line(candidate.version))));
    else
        m_installButton->setToolTip(
            DisplayText::toolTip(tr("Installs version %1 from %2.")
                                     .arg(DisplayText::line(candidate.version), DisplayText::line(candidate.suite))));

    // Set only when the task was started from a download dialog; that dialog has no view of the
    // controller and learns the stages from here.
    if (!m_aptSource)
        return;
    if (stage == AptTaskController::Stage::Planning)
        m_aptSource->showTaskState(tr("Checking what this changes…"), true);
    else if (stage == AptTaskController::Stage::Running)
        m_aptSource->showTaskState(AptTaskWords::busyText(*m_aptTasks), true);
    else if (stage == AptTaskController::Stage::Waiting)
        return; // the wait's own words, from showLockWait()
    else
        m_aptSource->showTaskState(QString(), busy);
}

// Also called when an icon arrives late, so it touches nothing but the icon and the name and can
// run at any time for the record on screen.
void AppManagerWidget::showHeader(const AM::AppInfo &info)
{
    m_iconLabel->setPixmap(m_listModel->icon(info).pixmap(QSize(40, 40), QIcon::Normal, QIcon::Off));
    m_nameLabel->setFullText(DisplayText::line(info.desktopInfo.name));
}

// Makes a record the shown one, in the information pane. The outcome line is judged first, because
// that needs the old name; the actions follow once the record is set. The argument may be
// m_showingAppInfo itself, when only the pane changes.
void AppManagerWidget::showAppInfo(const AM::AppInfo &info)
{
    dropOutcomeOnMove(info.pkgName);
    m_showingAppInfo = info;
    m_pane = Pane::Info;
    updateActions();
    m_model->setShowingAppInfo(m_showingAppInfo);
    showHeader(m_showingAppInfo);
    m_infoButton->setChecked(true);
    m_infoEdit->setPlainText(formatAppInfo(m_showingAppInfo));
    m_infoEdit->show();
    m_fileListView->hide();
    // The paths of a huge list are let go of once the user has moved on, and so is the
    // view's layout of its rows: QListView clears its vectors of row positions but keeps
    // their room (some 8 MB for a million rows) until its mode's layout is made anew.
    m_fileListModel->setFiles({});
    m_fileListView->setViewMode(QListView::IconMode);
    m_fileListView->setViewMode(QListView::ListMode);
}

// The counterpart of showAppInfo() with the same order of steps: judge the outcome line by the old
// name, set the record, then the actions, the model and the header.
void AppManagerWidget::showAppFileList(const AM::AppInfo &info)
{
    dropOutcomeOnMove(info.pkgName);
    m_showingAppInfo = info;
    m_pane = Pane::Files;
    updateActions();
    // The download dialog takes the model's record: it is the shown one in either pane.
    m_model->setShowingAppInfo(m_showingAppInfo);
    showHeader(m_showingAppInfo);
    m_fileButton->setChecked(true);
    m_infoEdit->hide();
    const InstalledFiles &files = m_showingAppInfo.installedPkgInfo.installedFileList;
    // Filled when the pane is opened and emptied by showAppInfo(), so the model holds paths only
    // while they are shown.
    m_fileListModel->setFiles(files);
    m_fileListView->scrollToTop();
    // An empty pane says why it is empty.
    const bool none = m_fileListModel->rowCount() == 0;
    m_fileListView->show();
    // Tells the two reasons for an empty list apart. The text is set even when there are files;
    // the next line decides whether it is seen.
    m_noFilesLabel->setText(!m_showingAppInfo.isInstalled
                                ? tr("This package is not installed: none of its files are on this system.")
                                : tr("dpkg lists no files for this package."));
    m_noFilesLabel->setVisible(none);
}

// The reasons are looked up when the text is made, so after a load the record has to be shown
// again for the text to follow, which the new list does.
QString AppManagerWidget::formatAppInfo(const AM::AppInfo &info)
{
    return PkgInfoText::appInfo(info, InstallReasonText::lines(reasonFacts(m_reasons, info)));
}

// Pressing on another row has already made it current and shown it in the pane in use; the
// finished click then turns to the information. A click on the row that is current already does
// the same, where currentChanged() would stay silent.
void AppManagerWidget::onListViewClicked(const QModelIndex &index)
{
    const int row = index.row();
    if (row >= 0 && row < m_showingAppList.size())
        showAppInfo(m_showingAppList.at(row));
    else
        qDebug() << AM_SIGNATURE << "列表越界";
}

void AppManagerWidget::onPaneSwitchClicked(QAbstractButton *button)
{
    if (button == m_infoButton)
        showAppInfo(m_showingAppInfo);
    else if (button == m_fileButton)
        showAppFileList(m_showingAppInfo);
}

// Starts the shown application and says on the outcome line why it could not. The checks go from
// the general to the particular, so each message names the first thing that is missing.
void AppManagerWidget::openApp()
{
    const AM::DesktopInfo &entry = m_showingAppInfo.desktopInfo;
    // Named as the header names it: a desktop entry's name can be megabytes long.
    const QString name = DisplayText::line(entry.name.isEmpty() ? m_showingAppInfo.pkgName : entry.name);
    if (m_showingAppInfo.pkgName.isEmpty()) {
        showOutcome(tr("No application is selected."), true);
        return;
    }
    // Started without files or URLs, so the field codes go; no shell takes part.
    if (ExecCommand::arguments(entry.exec).isEmpty()) {
        showOutcome(tr("%1 has no command to start it with.").arg(name), true);
        return;
    }
    // A terminal is looked for only when the entry asks for one. The function passed in accepts a
    // candidate if its program can be found; an empty result means that none was.
    const QString terminal = entry.terminal ? ExecCommand::terminalEmulator(
                                 qEnvironmentVariable("XDG_CURRENT_DESKTOP"),
                                 [](const QString &program) { return !ProcessRunner::resolve(program).isEmpty(); })
                                            : QString();
    QStringList args = ExecCommand::launchArguments(entry.exec, entry.terminal, terminal);
    // The command itself was found not to be empty above, so no arguments here mean that the entry
    // needs a terminal and there is none.
    if (args.isEmpty()) {
        showOutcome(tr("%1 runs in a terminal, and no terminal emulator (x-terminal-emulator) is installed.").arg(name),
                    true);
        return;
    }
    // The program is taken off the list, so that what remains are its arguments alone.
    const QString program = args.takeFirst();
    QString failure;
    if (!ProcessRunner::startDetached({program, args, QString()}, &failure))
        showOutcome(tr("%1 could not be started: %2").arg(name, DisplayText::line(failure, DisplayText::addressLimit)),
                    true);
    else
        showOutcome(QString(), false);
}

// Also reached by the Delete key, which does not look at the action's enabled state, so the
// conditions are tested again here. Nothing is removed yet: the task is planned first and waits
// for the user to confirm.
void AppManagerWidget::uninstallApp()
{
    if (!m_aptTasks->isIdle())
        return;
    if (m_showingAppInfo.pkgName.isEmpty()) {
        showOutcome(tr("No application is selected."), true);
        return;
    }
    if (!m_showingAppInfo.isInstalled) {
        showOutcome(
            tr("%1 is not installed: there is nothing to remove.").arg(DisplayText::line(m_showingAppInfo.pkgName)),
            true);
        return;
    }
    startAptTask(AptTask::remove(m_showingAppInfo.pkgName), this);
}

void AppManagerWidget::installApp()
{
    if (!m_aptTasks->isIdle())
        return;
    if (m_showingAppInfo.pkgName.isEmpty()) {
        showOutcome(tr("No application is selected."), true);
        return;
    }
    // The same choice that updateInstallButton() names in the tooltip, so what is started is the
    // version the user was told.
    const AM::PkgInfo candidate = InstallChoice::candidate(m_showingAppInfo);
    if (candidate.version.isEmpty()) {
        showOutcome(tr("No repository offers %1: there is nothing to install.")
                        .arg(DisplayText::line(m_showingAppInfo.pkgName)),
                    true);
        return;
    }
    installVersion(candidate, this);
}

// Shared by the install button and the download dialog. The second argument is the window over
// which the plan and any questions appear, and through which the dialog learns how its task goes.
void AppManagerWidget::installVersion(const AM::PkgInfo &version, QWidget *dialogParent)
{
    if (!m_aptTasks->isIdle())
        return;
    const AptTask task = AptTask::install(version);
    // Names and versions come from the package lists: what is not one is never handed to APT.
    if (!task.isValid()) {
        showOutcome(tr("\"%1\" \"%2\" is not a package name and version that can be installed.")
                        .arg(DisplayText::line(version.pkgName), DisplayText::line(version.version)),
                    true);
        return;
    }
    // Has to be noted before the start: updateInstallButton() compares it with the controller's
    // task as soon as the stage changes. As the download dialog comes this way too, its install
    // also shows on the button.
    m_installButtonTask = task;
    startAptTask(task, dialogParent);
}

// Begins the tasks that this window offers. A busy controller is tested first, because the lines
// below would otherwise redirect the dialogs of the task under way to another window.
void AppManagerWidget::startAptTask(const AptTask &task, QWidget *dialogParent)
{
    if (!m_aptTasks->isIdle())
        return;
    // Known before the stage changes: the download dialog shows the stages too.
    m_aptDialogParent = dialogParent;
    // The cast gives null for any parent other than a download dialog, so a task from the main
    // window reports to none.
    m_aptSource = qobject_cast<PkgDownloadDlg *>(dialogParent);
    // Clears the words of an earlier undo, which would otherwise head the next plan;
    // undoHistoryEntry() sets its own after this call.
    m_aptPurpose.reset();
    m_aptTasks->start(task);
}

void AppManagerWidget::showHistory()
{
    // One closed is on its way out (deleted on close): a new one takes its place.
    if (m_historyDialog && m_historyDialog->isVisible()) {
        m_historyDialog->raise();
        m_historyDialog->activateWindow();
        return;
    }
    auto *dialog = new HistoryDialog(m_model, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_historyDialog = dialog;
    dialog->setUndoAllowed(m_aptTasks->isIdle());
    // The dialog is the context of the connection, which therefore ends when the dialog is deleted
    // and does not reach a closed one.
    connect(m_aptTasks, &AptTaskController::stageChanged, dialog,
            [this, dialog] { dialog->setUndoAllowed(m_aptTasks->isIdle()); });
    connect(dialog, &HistoryDialog::undoRequested, this,
            [this, dialog](const HistoryEntry &entry) { undoHistoryEntry(entry, dialog); });
    dialog->show();
}

// Plans the way back from a logged run against the packages as they are now. An empty plan and an
// invalid task are explained in the dialog itself, and nothing is started.
void AppManagerWidget::undoHistoryEntry(const HistoryEntry &entry, HistoryDialog *dialog)
{
    if (!m_aptTasks->isIdle())
        return;
    const UndoPlanner::Plan plan = UndoPlanner::plan(entry, UndoPlanner::packagesOf(entry, m_appInfoList));
    if (plan.entries.isEmpty()) {
        dialog->showNote(plan.missing.isEmpty() ? tr("This run changed no version: there is nothing to take back.")
                                                : UndoPlanner::missingText(plan));
        return;
    }
    // The logs are files, not the package lists: what is not a package is never handed to APT.
    const AptTask task = plan.task();
    if (!task.isValid()) {
        dialog->showNote(tr("The log names packages or versions that cannot be handed to APT."));
        return;
    }
    startAptTask(task, dialog);
    // Set after the start, which resets it. It has to be there when planned() brings up the
    // dialog, so this relies on the plan arriving later and not from within start().
    m_aptPurpose =
        AptPlanDialog::Purpose{tr("Take back the changes of %1?").arg(HistoryModel::entryTexts(entry).value(0)),
                               tr("Take back"), UndoPlanner::missingText(plan)};
}

// Shows what a task would do before anything is done. The dialog stands over the window that asked
// for the task, or over this one if that is no longer known.
void AppManagerWidget::showAptPlan(const AptTask &task, const AptPlan &plan)
{
    auto *dialog = new AptPlanDialog(task, plan, m_aptDialogParent ? m_aptDialogParent.data() : this);
    if (m_aptPurpose)
        dialog->setPurpose(*m_aptPurpose);
    connect(dialog, &AptPlanDialog::confirmed, this, [this](const AptTask &, const AptPlan &confirmed) {
        showOutcome(QString(), false);
        m_aptTasks->confirm(confirmed);
    });
    // finished() is emitted for acceptance and rejection alike, so the plan does not stay open in
    // the controller however the dialog ends. The dialog is the sender at that moment and is
    // therefore deleted later, not at once.
    connect(dialog, &QDialog::finished, this, [this, dialog] {
        m_aptTasks->dismiss();
        dialog->deleteLater();
    });
    dialog->setWindowModality(Qt::WindowModal);
    dialog->show();
}

// Says how a task ended, wherever it was started: on the outcome line, in the download dialog and
// in the history. The package lists are fetched by a task too, but one without a package, so that
// case is handled first and apart.
void AppManagerWidget::onAptTaskFinished(const AptTask &task, const AptOutcome &outcome)
{
    if (ListsFetch::isFetch(task)) {
        showOutcome(ListsFetch::outcomeText(outcome), ListsFetch::isFailure(outcome),
                    ListsFetch::outcomeDetails(outcome));
        // About no package: it stays across the reload that the new lists bring.
        m_outcomeSubject.pkgName.clear();
        // An empty name has no record, so checkOutcomeAfterLoad() finds the version "" for it and
        // compares it with the empty one stored here: the two are equal and the line stays.
        m_outcomeSubject.fromTask = true;
        return;
    }
    showTaskOutcome(task, outcome);
    // What a removal leaves that nothing needs is known once the window has read the system again.
    if (outcome.kind == AptOutcome::Kind::Done && task.isRemoval() && task.verb != QLatin1String("autoremove")
        && !outcome.listed.removed.isEmpty()) {
        // Keeps the leftovers known before the removal, for pointAtNewLeftovers() to compare with
        // after a load. An autoremove is passed over, since removing such packages is its own
        // purpose.
        m_leftoversBefore = m_reasons.autoRemovable();
        // One of the removed packages is enough as a sign: once it is no longer installed in the
        // records, the load has seen the removal.
        m_removedPackage = AptPlan::entryName(outcome.listed.removed.constFirst());
    }
    if (m_aptSource)
        m_aptSource->showTaskState(m_outcome->text(), false);
    // Done with this task: later stages belong to others and must not write into that dialog.
    m_aptSource.clear();
    if (m_historyDialog && m_aptDialogParent == m_historyDialog)
        m_historyDialog->showNote(m_outcome->text());
}

// Runs after each load but acts once per removal. A load that still finds the removed package
// installed is too early; the names stay and the next load tries again.
void AppManagerWidget::pointAtNewLeftovers()
{
    if (m_removedPackage.isEmpty() || m_reasons.isInstalled(m_removedPackage))
        return;
    m_removedPackage.clear();
    // The difference between the two lists: with a and b known before and a, b and c now, only c
    // is named.
    QStringList added;
    for (const QString &name : m_reasons.autoRemovable()) {
        if (!m_leftoversBefore.contains(name))
            added.append(name);
    }
    // Said under the removal's own line, while it stands.
    if (added.isEmpty() || m_outcome->isHidden() || !m_outcomeSubject.fromTask)
        return;
    // Written to the line directly. showOutcome() would tie it to the package shown now and forget
    // that a task wrote it, and the next load would then judge it wrongly.
    m_outcome->setOutcome(m_outcome->text() + QLatin1Char('\n') + InstallReasonText::newLeftovers(added), false,
                          m_outcome->details());
}

// Works on the shown package only, not on a selection. If the change was started, the actions are
// updated at once so that both entries are disabled while it runs.
void AppManagerWidget::holdShownPackage(bool hold)
{
    if (!m_showingAppInfo.isInstalled || !m_aptTasks->isIdle())
        return;
    if (m_holds->start(m_showingAppInfo.pkgName, hold))
        updateActions();
}

void AppManagerWidget::onHoldFinished(const QString &pkgName, bool hold, const AptOutcome &outcome)
{
    // The change is over, so the entries can be used again; this does not depend on how it ended.
    updateActions();
    const QString name = DisplayText::line(pkgName);
    QString text;
    switch (outcome.kind) {
    case AptOutcome::Kind::Done:
        text = hold ? tr("%1 is on hold: upgrades leave it at its version.").arg(name)
                    : tr("%1 is no longer on hold: it is upgraded again.").arg(name);
        break;
    // These failures have nothing to do with holding a package, so the words for tasks in general
    // serve, with an empty task in place of a real one. Other failures name the package.
    case AptOutcome::Kind::AuthorizationRefused:
    case AptOutcome::Kind::AuthorizationUnavailable:
    case AptOutcome::Kind::ProgramMissing:
        text = AptPlanDialog::outcomeText(AptTask(), outcome);
        break;
    default:
        text = hold ? tr("%1 could not be held.").arg(name) : tr("%1 could not be released.").arg(name);
        break;
    }
    const bool failed = outcome.kind != AptOutcome::Kind::Done;
    showOutcome(text, failed, failed ? outcome.message : QString());
    // Its own change reloads the window: the line stays while the package stands as it is.
    m_outcomeSubject.pkgName = pkgName;
    m_outcomeSubject.fromTask = true;
    m_outcomeSubject.version = installedVersion(m_appInfoList, pkgName);
}

// Puts dpkg's question about a changed configuration file to the user, over the window that
// started the task, and hands the answer back through the model. The dialog is deleted later
// because it is still sending the signal.
void AppManagerWidget::askConffile(const ConffileQuestion &question)
{
    auto *dialog = new ConffileDialog(question, m_aptDialogParent ? m_aptDialogParent.data() : this);
    connect(dialog, &ConffileDialog::answered, this, [this, dialog](bool installPackageVersion) {
        m_model->conffileQuestions()->answer(installPackageVersion);
        dialog->deleteLater();
    });
    dialog->setWindowModality(Qt::WindowModal);
    dialog->show();
}

// Works as askConffile() does, with one more value: the user may leave the question unanswered,
// which is passed on as such along with the text.
void AppManagerWidget::askDebconf(const DebconfQuestion &question)
{
    auto *dialog = new DebconfDialog(question, m_aptDialogParent ? m_aptDialogParent.data() : this);
    connect(dialog, &DebconfDialog::answered, this, [this, dialog](bool answered, const QString &value) {
        m_model->debconfQuestions()->answer(answered, value);
        dialog->deleteLater();
    });
    dialog->setWindowModality(Qt::WindowModal);
    dialog->show();
}

// Says who holds the lock, with the command in the tooltip. A download dialog gets the same words,
// and updateInstallButton() leaves them alone while the stage is Waiting.
void AppManagerWidget::showLockWait(const LockHolder &holder)
{
    const QString text = tr("%1 is using the package system; waiting…").arg(holder.name());
    m_lockWaitLabel->setText(text);
    m_lockWaitLabel->setToolTip(DisplayText::toolTip(holder.command));
    m_lockWait->show();
    if (m_aptSource)
        m_aptSource->showTaskState(text, true);
}

// Writes the line and ties it to the package shown now, as the message of an action and not of a
// task. Callers that mean another package or a task have to change m_outcomeSubject afterwards. An
// empty text is how the line is cleared.
void AppManagerWidget::showOutcome(const QString &text, bool failed, const QString &details)
{
    m_outcomeSubject = OutcomeSubject();
    m_outcomeSubject.pkgName = m_showingAppInfo.pkgName;
    m_outcome->setOutcome(text, failed, details);
}

// Ties the line to the first package of the task and to the version expected for it, so that the
// reload that follows can tell whether the message is still true.
void AppManagerWidget::showTaskOutcome(const AptTask &task, const AptOutcome &outcome)
{
    // Said whatever is shown by now, since the user waits for it; it stays with its package.
    QString text = AptPlanDialog::outcomeText(task, outcome);
    if (!outcome.debconfNote.isEmpty())
        text += QLatin1Char('\n') + outcome.debconfNote;
    showOutcome(text, outcome.kind != AptOutcome::Kind::Done, AptOutcomeDetails::text(outcome));
    // A task without packages gives an empty string here, since value() does not need the element
    // to exist.
    const QString named = task.packages.value(0);
    // "name", "name:arch=version" or "name-": the records go by the name alone.
    m_outcomeSubject.pkgName = AptTask::entryName(named);
    m_outcomeSubject.fromTask = true;
    // Done, the package stands as the task left it; otherwise nothing changed.
    if (outcome.kind == AptOutcome::Kind::Done)
        m_outcomeSubject.version =
            task.isInstall() && !AptTask::entryRemoves(named) ? named.section(QLatin1Char('='), 1) : QString();
    else
        m_outcomeSubject.version = installedVersion(m_appInfoList, m_outcomeSubject.pkgName);
}

// Has to be called before m_showingAppInfo changes, because it compares the new name with the one
// shown until now. Another row or pane of the same package keeps the line.
void AppManagerWidget::dropOutcomeOnMove(const QString &pkgName)
{
    // A view kept across a load moves only when its package went; the load has judged the line.
    if (m_outcome->isHidden() || pkgName == m_showingAppInfo.pkgName || m_keepingView)
        return;
    m_outcomeSubject = OutcomeSubject();
    m_outcome->setOutcome(QString(), false);
}

// Judges the line by the records just loaded, so m_appInfoList has to be the new one already.
// After an install of 2.0 the line stays while 2.0 is installed and goes once a load finds 2.1 or
// nothing.
void AppManagerWidget::checkOutcomeAfterLoad(bool systemChanged)
{
    if (m_outcome->isHidden())
        return;
    // What an action said goes with the moment when the system changes; what a task did stays
    // while its package stands as the task left it (its own change reloads the window too).
    bool stillTrue = !systemChanged;
    if (m_outcomeSubject.fromTask) {
        // Replaces the first verdict instead of adding to it: for a task the version alone
        // decides, whether or not the system was reported as changed.
        stillTrue = installedVersion(m_appInfoList, m_outcomeSubject.pkgName) == m_outcomeSubject.version;
    }
    if (!stillTrue) {
        m_outcomeSubject = OutcomeSubject();
        m_outcome->setOutcome(QString(), false);
    }
}

void AppManagerWidget::updateUninstallButton()
{
    // The removal's stages show on its own button only.
    const bool removing = !m_aptTasks->isRepairing() && m_aptTasks->task().verb == QLatin1String("remove");
    const QString busyText = removing ? AptTaskWords::busyText(*m_aptTasks) : QString();
    // An empty text puts the button's own word back, so the same call serves the start of a
    // removal, each of its stages and its end.
    m_uninstallButton->setText(busyText.isEmpty() ? tr("Uninstall") : busyText);
    updateActions();
}

// The call's result comes back through storeCallFinished(), which writes to the line only if the
// same package is still shown.
void AppManagerWidget::viewInStore()
{
    if (m_showingAppInfo.pkgName.isEmpty()) {
        showOutcome(tr("No application is selected."), true);
        return;
    }
    m_model->openStoreAppDetailPage(m_showingAppInfo.pkgName);
}

void AppManagerWidget::fetchPkgOnline()
{
    // The dialog tells how this one ends; what the line said before is over.
    showOutcome(QString(), false);
    auto *dlg = new PkgDownloadDlg(m_model, this);
    // The dialog passes itself on as the parent of the task, by which startAptTask() recognises it
    // and sends it the stages and the outcome.
    connect(dlg, &PkgDownloadDlg::installVersionRequested, this,
            [this, dlg](const AM::PkgInfo &version) { installVersion(version, dlg); });
    // One task at a time: a dialog opened meanwhile waits like the buttons of the window.
    if (!m_aptTasks->isIdle())
        dlg->showTaskState(QString(), true);
    // Shown without waiting for it, so the window stays usable beside it and may start a task of
    // its own in the meantime.
    dlg->show();
}

// Clears the line as fetchPkgOnline() does, but hands the shown record to the dialog itself
// instead of leaving it to be taken from the model.
void AppManagerWidget::buildPkgOffline()
{
    showOutcome(QString(), false);
    auto *dialog = new PkgBuildDlg(m_model, m_showingAppInfo, this);
    dialog->start();
}
