// SPDX-License-Identifier: GPL-3.0-or-later
#include "appmanagerwidget.h"

#include "appmanagermodel.h"
#include "aptplandialog.h"
#include "displaytext.h"
#include "execcommand.h"
#include "installchoice.h"
#include "pkgdownloaddlg.h"
#include "pkginfotext.h"

#include <DDialog>
#include <DFrame>
#include <DPaletteHelper>
#include <DSuggestButton>

#include <QAction>
#include <QDebug>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>

#include <utility>

DWIDGET_USE_NAMESPACE

namespace {

// Transparent base so that a pane shows the frame's background.
void makeTransparentPane(QTextEdit *edit)
{
    edit->setLineWidth(0);
    edit->setReadOnly(true);
    DPalette palette = DPaletteHelper::instance()->palette(edit);
    palette.setBrush(QPalette::All, QPalette::Base, QBrush(Qt::transparent, Qt::SolidPattern));
    DPaletteHelper::instance()->setPalette(edit, palette);
}

} // namespace

AppManagerWidget::AppManagerWidget(QWidget *parent)
    : AppManagerWidget(SystemPaths::system(), parent)
{
}

AppManagerWidget::AppManagerWidget(const SystemPaths &paths, QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::ClickFocus);
    m_model = new AppManagerModel(paths, this);

    auto *mainLayout = new QHBoxLayout(this);
    mainLayout->setContentsMargins(0, 0, 0, 0);

    m_spinner = new DSpinner(this);
    m_spinner->setObjectName(QStringLiteral("spinner"));
    m_spinner->setFixedSize(30, 30);
    m_spinner->hide();
    mainLayout->addWidget(m_spinner);

    m_contentWidget = new QWidget(this);
    m_contentWidget->setObjectName(QStringLiteral("contentWidget"));
    m_contentWidget->setContentsMargins(0, 0, 0, 0);
    mainLayout->addWidget(m_contentWidget);
    auto *contentLayout = new QHBoxLayout(m_contentWidget);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    auto *splitter = new QSplitter(m_contentWidget);
    contentLayout->addWidget(splitter);

    // Left pane: tool row, list, counter.
    auto *leftWidget = new QWidget(splitter);
    auto *leftLayout = new QVBoxLayout(leftWidget);
    leftLayout->addSpacing(5);

    auto *toolLayout = new QHBoxLayout;
    toolLayout->addSpacing(5);
    auto *reloadButton = new QPushButton(leftWidget);
    reloadButton->setObjectName(QStringLiteral("reloadButton"));
    reloadButton->setFlat(true);
    reloadButton->setToolTip(QStringLiteral("重载所有应用信息"));
    reloadButton->setIcon(QIcon::fromTheme(QStringLiteral("ukuu")));
    reloadButton->setIconSize(QSize(30, 30));
    reloadButton->setFixedSize(30, 30);
    toolLayout->addWidget(reloadButton);

    m_searchEdit = new QLineEdit(leftWidget);
    m_searchEdit->setObjectName(QStringLiteral("searchEdit"));
    m_searchEdit->setPlaceholderText(QStringLiteral("搜索"));
    m_searchEdit->setClearButtonEnabled(true);
    toolLayout->addWidget(m_searchEdit);

    auto *categoryButton = new QPushButton(leftWidget);
    categoryButton->setObjectName(QStringLiteral("categoryButton"));
    categoryButton->setToolTip(QStringLiteral("展示类别"));
    categoryButton->setFixedWidth(30);
    m_categoryMenu = new QMenu(categoryButton);
    m_categoryMenu->setObjectName(QStringLiteral("categoryMenu"));
    m_showAllAction = m_categoryMenu->addAction(QStringLiteral("全部应用"));
    m_showInstalledAction = m_categoryMenu->addAction(QStringLiteral("已安装应用"));
    m_showGuiAppAction = m_categoryMenu->addAction(QStringLiteral("界面应用"));
    m_showSearchResultAction = m_categoryMenu->addAction(QStringLiteral("搜索结果"));
    for (QAction *action : m_categoryMenu->actions())
        action->setCheckable(true);
    categoryButton->setMenu(m_categoryMenu);
    toolLayout->addWidget(categoryButton);
    leftLayout->addLayout(toolLayout);

    m_listView = new DListView(leftWidget);
    m_listView->setObjectName(QStringLiteral("listView"));
    m_listView->setSpacing(0);
    m_listView->setItemSpacing(1);
    m_listView->setTextElideMode(Qt::ElideMiddle);
    m_listView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_listView->setAutoFillBackground(true);
    m_listView->setItemSize(QSize(80, 48));
    m_listModel = new QStandardItemModel(this);
    m_listView->setModel(m_listModel);
    leftLayout->addWidget(m_listView, 1);

    m_countLabel = new QLabel(QStringLiteral("共999个应用"), leftWidget);
    m_countLabel->setObjectName(QStringLiteral("countLabel"));
    m_countLabel->setAlignment(Qt::AlignLeft);
    leftLayout->addWidget(m_countLabel);

    // Right pane: header, switch, panes, actions.
    auto *rightFrame = new DFrame(splitter);
    rightFrame->setContentsMargins(0, 0, 0, 0);
    rightFrame->setBackgroundRole(DPalette::ItemBackground);
    auto *rightLayout = new QVBoxLayout(rightFrame);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);

    auto *headerLayout = new QHBoxLayout;
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->setSpacing(0);
    m_iconLabel = new QLabel(rightFrame);
    m_iconLabel->setObjectName(QStringLiteral("iconLabel"));
    m_iconLabel->setContentsMargins(5, 5, 5, 5);
    headerLayout->addWidget(m_iconLabel);
    m_nameLabel = new QLabel(rightFrame);
    m_nameLabel->setObjectName(QStringLiteral("nameLabel"));
    headerLayout->addWidget(m_nameLabel);
    headerLayout->addStretch(1);
    auto *openButton = new DSuggestButton(QStringLiteral("打开"), rightFrame);
    openButton->setObjectName(QStringLiteral("openButton"));
    headerLayout->addWidget(openButton);
    headerLayout->addSpacing(10);
    rightLayout->addLayout(headerLayout);

    auto *separator = new DFrame(rightFrame);
    separator->setBackgroundRole(DPalette::ItemBackground);
    separator->setFixedHeight(2);
    rightLayout->addWidget(separator);
    rightLayout->addSpacing(5);

    m_paneSwitchBox = new DButtonBox(rightFrame);
    m_paneSwitchBox->setObjectName(QStringLiteral("paneSwitchBox"));
    m_infoButton = new DButtonBoxButton(QStringLiteral("信息"), m_paneSwitchBox);
    m_infoButton->setObjectName(QStringLiteral("infoButton"));
    m_infoButton->setMinimumWidth(100);
    m_fileButton = new DButtonBoxButton(QStringLiteral("文件"), m_paneSwitchBox);
    m_fileButton->setObjectName(QStringLiteral("fileButton"));
    m_fileButton->setMinimumWidth(100);
    m_paneSwitchBox->setButtonList({m_infoButton, m_fileButton}, true);
    rightLayout->addWidget(m_paneSwitchBox, 0, Qt::AlignLeft);

    m_infoEdit = new QTextEdit(rightFrame);
    m_infoEdit->setObjectName(QStringLiteral("infoEdit"));
    makeTransparentPane(m_infoEdit);
    rightLayout->addWidget(m_infoEdit);
    m_fileListEdit = new QTextEdit(rightFrame);
    m_fileListEdit->setObjectName(QStringLiteral("fileListEdit"));
    makeTransparentPane(m_fileListEdit);
    rightLayout->addWidget(m_fileListEdit);
    rightLayout->addSpacing(5);

    // How the last change to the system ended.
    m_outcomeLabel = new QLabel(rightFrame);
    m_outcomeLabel->setObjectName(QStringLiteral("outcomeLabel"));
    m_outcomeLabel->setTextFormat(Qt::PlainText);
    m_outcomeLabel->setWordWrap(true);
    m_outcomeLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_outcomeLabel->setContentsMargins(10, 0, 10, 5);
    m_outcomeLabel->hide();
    rightLayout->addWidget(m_outcomeLabel);

    auto *actionLayout = new QHBoxLayout;
    actionLayout->setContentsMargins(0, 0, 0, 0);
    actionLayout->setSpacing(0);
    actionLayout->addSpacing(10);
    auto addActionButton = [&](const QString &text, const char *name) {
        auto *button = new QPushButton(text, rightFrame);
        button->setObjectName(QLatin1String(name));
        button->setMaximumWidth(170);
        actionLayout->addWidget(button);
        actionLayout->addSpacing(10);
        return button;
    };
    m_installButton = addActionButton(tr("Install"), "installButton");
    m_uninstallButton = addActionButton(QStringLiteral("卸载"), "uninstallButton");
    QPushButton *storeButton = addActionButton(QStringLiteral("在应用商店中查看"), "storeButton");
    QPushButton *onlineButton = addActionButton(QStringLiteral("在线获取安装包"), "onlineFetchButton");
    QPushButton *offlineButton = addActionButton(QStringLiteral("离线获取安装包"), "offlineBuildButton");
    actionLayout->addStretch(1);
    rightLayout->addLayout(actionLayout);
    rightLayout->addSpacing(10);

    connect(m_searchEdit, &QLineEdit::editingFinished, this, &AppManagerWidget::onSearchEditingFinished);
    connect(m_categoryMenu, &QMenu::triggered, this, [this](QAction *action) { onCategoryTriggered(action); });
    connect(reloadButton, &QAbstractButton::clicked, this, [this] {
        setLoading(true);
        Q_EMIT m_model->notifyThreadreloadAppInfos();
    });
    connect(m_listView, &QAbstractItemView::clicked, this,
            [this](const QModelIndex &index) { onListViewClicked(index); });
    connect(openButton, &QAbstractButton::clicked, this, [this] { openApp(); });
    connect(m_paneSwitchBox, &DButtonBox::buttonClicked, this,
            [this](QAbstractButton *button) { onPaneSwitchClicked(button); });
    connect(m_installButton, &QAbstractButton::clicked, this, [this] { installApp(); });
    connect(m_uninstallButton, &QAbstractButton::clicked, this, [this] { uninstallApp(); });
    connect(storeButton, &QAbstractButton::clicked, this, [this] { viewInStore(); });
    connect(onlineButton, &QAbstractButton::clicked, this, [this] { fetchPkgOnline(); });
    connect(offlineButton, &QAbstractButton::clicked, this, [this] { buildPkgOffline(); });
    connect(m_model, &AppManagerModel::loadAppInfosFinished, this, [this] { onLoadAppInfosFinished(); });
    connect(m_model, &AppManagerModel::searchTaskFinished, this, &AppManagerWidget::onSearchTaskFinished);
    connect(m_model, &AppManagerModel::createListViewModeFinished, this,
            &AppManagerWidget::onCreateListViewModeFinished);
    connect(m_model, &AppManagerModel::aptTaskPlanned, this,
            [this](const AptTask &task, const AptPlan &plan) { onAptTaskPlanned(task, plan); });
    connect(m_model, &AppManagerModel::aptTaskFinished, this,
            [this](const AptTask &task, const AptOutcome &outcome) { onAptTaskFinished(task, outcome); });

    setLoading(true);
}

AppManagerWidget::~AppManagerWidget() = default;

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
    }
}

void AppManagerWidget::onLoadAppInfosFinished()
{
    m_model->releaseOnWorker(std::exchange(m_appInfoList, m_model->getAppInfoList()));
    Q_EMIT m_categoryMenu->triggered(m_showAllAction);
    setLoading(false);
}

void AppManagerWidget::onCategoryTriggered(QAction *action)
{
    const QList<QAction *> actions{m_showAllAction, m_showInstalledAction, m_showGuiAppAction,
                                   m_showSearchResultAction};
    for (QAction *a : actions)
        a->setChecked(false);

    if (action == m_showAllAction) {
        m_showAllAction->setChecked(true);
        showAllApps();
    } else if (action == m_showInstalledAction) {
        m_showInstalledAction->setChecked(true);
        showInstalledApps();
    } else if (action == m_showGuiAppAction) {
        m_showGuiAppAction->setChecked(true);
        showGuiApps();
    } else if (action == m_showSearchResultAction) {
        m_showSearchResultAction->setChecked(true);
        showSearchResult();
    }
}

void AppManagerWidget::showAllApps()
{
    Q_EMIT m_model->notifyThreadCreateListViewMode(m_appInfoList);
}

void AppManagerWidget::showInstalledApps()
{
    QList<AM::AppInfo> list;
    for (const AM::AppInfo &info : qAsConst(m_appInfoList)) {
        if (info.isInstalled)
            list.append(info);
    }
    Q_EMIT m_model->notifyThreadCreateListViewMode(list);
}

void AppManagerWidget::showGuiApps()
{
    QList<AM::AppInfo> list;
    for (const AM::AppInfo &info : qAsConst(m_appInfoList)) {
        if (!info.desktopInfo.desktopPath.isEmpty())
            list.append(info);
    }
    Q_EMIT m_model->notifyThreadCreateListViewMode(list);
}

void AppManagerWidget::showSearchResult()
{
    Q_EMIT m_model->notifyThreadCreateListViewMode(m_model->getSearchedAppInfoList());
}

void AppManagerWidget::onSearchEditingFinished()
{
    setFocus(Qt::OtherFocusReason);
    Q_EMIT m_model->notifyThreadStartSearchTask(m_searchEdit->text());
}

void AppManagerWidget::onSearchTaskFinished()
{
    Q_EMIT m_categoryMenu->triggered(m_showSearchResultAction);
}

void AppManagerWidget::onCreateListViewModeFinished()
{
    QStandardItemModel *newModel = m_model->getListViewModel();
    m_listView->setModel(newModel);
    if (m_listModel && m_listModel != newModel)
        m_listModel->deleteLater();
    m_listModel = newModel;

    m_model->releaseOnWorker(std::exchange(m_showingAppList, m_model->getShowingAppInfoList()));
    if (!m_showingAppList.isEmpty()) {
        m_listView->setCurrentIndex(m_listModel->index(0, 0));
        showAppInfo(m_showingAppList.constFirst());
    }

    QString category;
    for (QAction *action : m_categoryMenu->actions()) {
        if (action->isChecked()) {
            category = action->text();
            break;
        }
    }
    m_countLabel->setText(QStringLiteral("%1：共%2个").arg(category).arg(m_showingAppList.size()));
}

void AppManagerWidget::showHeader(const AM::AppInfo &info)
{
    const QString iconName =
        info.desktopInfo.iconName.isEmpty() ? QStringLiteral("application-x-executable") : info.desktopInfo.iconName;
    m_iconLabel->setPixmap(QIcon::fromTheme(iconName).pixmap(QSize(40, 40), QIcon::Normal, QIcon::Off));
    m_nameLabel->setText(info.desktopInfo.name);
}

void AppManagerWidget::showAppInfo(const AM::AppInfo &info)
{
    m_showingAppInfo = info;
    m_model->setShowingAppInfo(m_showingAppInfo);
    showHeader(m_showingAppInfo);
    m_infoButton->setChecked(true);
    m_infoEdit->setText(formatAppInfo(m_showingAppInfo));
    m_infoEdit->show();
    m_fileListEdit->hide();
    updateActionButtons();
}

void AppManagerWidget::showAppFileList(const AM::AppInfo &info)
{
    m_showingAppInfo = info;
    showHeader(m_showingAppInfo);
    m_fileButton->setChecked(true);
    m_infoEdit->hide();
    QString text;
    for (const QString &path : qAsConst(m_showingAppInfo.installedPkgInfo.installedFileList))
        text += QStringLiteral("%1\n").arg(path);
    m_fileListEdit->setText(text);
    m_fileListEdit->show();
}

QString AppManagerWidget::formatAppInfo(const AM::AppInfo &info)
{
    return PkgInfoText::appInfo(info);
}

void AppManagerWidget::onListViewClicked(const QModelIndex &index)
{
    const int row = index.row();
    if (row >= 0 && row < m_showingAppList.size())
        showAppInfo(m_showingAppList.at(row));
    else
        qDebug() << Q_FUNC_INFO << "列表越界";
}

void AppManagerWidget::onPaneSwitchClicked(QAbstractButton *button)
{
    if (button == m_infoButton)
        showAppInfo(m_showingAppInfo);
    else if (button == m_fileButton)
        showAppFileList(m_showingAppInfo);
}

void AppManagerWidget::openApp()
{
    // Started without files or URLs, so the field codes go; no shell takes part.
    QStringList args = ExecCommand::arguments(m_showingAppInfo.desktopInfo.exec);
    if (args.isEmpty())
        return;
    const QString program = args.takeFirst();
    QProcess::startDetached(program, args);
}

void AppManagerWidget::uninstallApp()
{
    if (m_aptStage != AptStage::Idle)
        return;
    if (m_showingAppInfo.pkgName.isEmpty()) {
        showOutcome(tr("No application is selected."), true);
        return;
    }
    if (!m_showingAppInfo.isInstalled) {
        showOutcome(tr("%1 is not installed: there is nothing to remove.").arg(m_showingAppInfo.pkgName), true);
        return;
    }
    startAptTask(AptTask::remove(m_showingAppInfo.pkgName), this);
}

void AppManagerWidget::installApp()
{
    if (m_aptStage != AptStage::Idle)
        return;
    if (m_showingAppInfo.pkgName.isEmpty()) {
        showOutcome(tr("No application is selected."), true);
        return;
    }
    const AM::PkgInfo candidate = InstallChoice::candidate(m_showingAppInfo);
    if (candidate.version.isEmpty()) {
        showOutcome(tr("No repository offers %1: there is nothing to install.").arg(m_showingAppInfo.pkgName), true);
        return;
    }
    installVersion(candidate, this);
}

void AppManagerWidget::installVersion(const AM::PkgInfo &version, QWidget *dialogParent)
{
    if (m_aptStage != AptStage::Idle)
        return;
    const AptTask task = AptTask::install(version);
    // Names and versions come from the package lists: what is not one is never handed to APT.
    if (!task.isValid()) {
        showOutcome(tr("\"%1\" \"%2\" is not a package name and version that can be installed.")
                        .arg(DisplayText::line(version.pkgName), DisplayText::line(version.version)),
                    true);
        return;
    }
    startAptTask(task, dialogParent);
}

void AppManagerWidget::startAptTask(const AptTask &task, QWidget *dialogParent)
{
    // APT's simulation first: nothing runs before the user has seen what changes.
    m_aptTask = task;
    m_aptDialogParent = dialogParent;
    m_aptSource = qobject_cast<PkgDownloadDlg *>(dialogParent);
    m_aptStage = AptStage::Planning;
    updateActionButtons();
    Q_EMIT m_model->notifyThreadPlanAptTask(task);
}

void AppManagerWidget::onAptTaskPlanned(const AptTask &task, const AptPlan &plan)
{
    if (m_aptStage != AptStage::Planning)
        return;
    m_aptStage = AptStage::Confirming;
    updateActionButtons();
    auto *dialog = new AptPlanDialog(task, plan, m_aptDialogParent ? m_aptDialogParent.data() : this);
    connect(dialog, &AptPlanDialog::confirmed, this, [this](const AptTask &confirmedTask, const AptPlan &confirmed) {
        m_aptStage = AptStage::Running;
        updateActionButtons();
        showOutcome(QString(), false);
        Q_EMIT m_model->notifyThreadRunAptTask(confirmedTask, confirmed);
    });
    connect(dialog, &QDialog::finished, this, [this, dialog] {
        if (m_aptStage == AptStage::Confirming) {
            m_aptStage = AptStage::Idle;
            updateActionButtons();
        }
        dialog->deleteLater();
    });
    dialog->setWindowModality(Qt::WindowModal);
    dialog->show();
}

void AppManagerWidget::onAptTaskFinished(const AptTask &task, const AptOutcome &outcome)
{
    m_aptStage = AptStage::Idle;
    updateActionButtons();
    showOutcome(AptPlanDialog::outcomeText(task, outcome), outcome.kind != AptOutcome::Kind::Done);
    if (m_aptSource)
        m_aptSource->showTaskState(AptPlanDialog::outcomeText(task, outcome), false);
    m_aptSource.clear();
    if (outcome.kind == AptOutcome::Kind::Done) {
        setLoading(true);
        Q_EMIT m_model->notifyThreadreloadAppInfos();
    }
}

void AppManagerWidget::showOutcome(const QString &text, bool failed)
{
    QPalette palette = m_outcomeLabel->palette();
    palette.setColor(QPalette::WindowText, failed ? QColor(0xd7, 0x1a, 0x1a) : palette.color(QPalette::Text));
    m_outcomeLabel->setPalette(palette);
    m_outcomeLabel->setText(text);
    m_outcomeLabel->setVisible(!text.isEmpty());
}

void AppManagerWidget::updateActionButtons()
{
    const bool busy = m_aptStage != AptStage::Idle;
    const bool installing = busy && m_aptTask.isInstall();
    const bool removing = busy && !m_aptTask.isInstall();
    m_uninstallButton->setText(removing && m_aptStage == AptStage::Running    ? tr("Removing…")
                               : removing && m_aptStage == AptStage::Planning ? tr("Checking…")
                                                                              : QStringLiteral("卸载"));
    m_uninstallButton->setEnabled(!busy);

    // Shown for an application that is not installed, and while an install is under way.
    const AM::PkgInfo candidate = InstallChoice::candidate(m_showingAppInfo);
    m_installButton->setVisible(installing || (!m_showingAppInfo.isInstalled && !m_showingAppInfo.pkgName.isEmpty()));
    m_installButton->setText(installing && m_aptStage == AptStage::Running    ? tr("Installing…")
                             : installing && m_aptStage == AptStage::Planning ? tr("Checking…")
                                                                              : tr("Install"));
    m_installButton->setEnabled(!busy && !candidate.version.isEmpty());
    if (candidate.version.isEmpty())
        m_installButton->setToolTip(tr("No repository offers this package."));
    else if (candidate.suite.isEmpty())
        m_installButton->setToolTip(tr("Installs version %1.").arg(DisplayText::line(candidate.version)));
    else
        m_installButton->setToolTip(tr("Installs version %1 from %2.")
                                        .arg(DisplayText::line(candidate.version), DisplayText::line(candidate.suite)));

    if (!m_aptSource)
        return;
    if (m_aptStage == AptStage::Planning)
        m_aptSource->showTaskState(tr("Checking what this changes…"), true);
    else if (m_aptStage == AptStage::Running)
        m_aptSource->showTaskState(tr("Installing…"), true);
    else
        m_aptSource->showTaskState(QString(), busy);
}

void AppManagerWidget::viewInStore()
{
    m_model->openStoreAppDetailPage(m_showingAppInfo.pkgName);
}

void AppManagerWidget::fetchPkgOnline()
{
    auto *dlg = new PkgDownloadDlg(m_model, this);
    connect(dlg, &PkgDownloadDlg::installVersionRequested, this,
            [this, dlg](const AM::PkgInfo &version) { installVersion(version, dlg); });
    // One task at a time: a dialog opened meanwhile waits like the buttons of the window.
    if (m_aptStage != AptStage::Idle)
        dlg->showTaskState(QString(), true);
    dlg->show();
}

void AppManagerWidget::buildPkgOffline()
{
    Q_EMIT m_model->notifyThreadBuildPkg(m_showingAppInfo);

    auto *dialog = new DDialog(this);
    dialog->setObjectName(QStringLiteral("buildDialog"));
    dialog->setCloseButtonVisible(false);
    dialog->setTitle(QStringLiteral("%1安装包构建中...").arg(m_showingAppInfo.pkgName));
    const QString buildDirPath = m_model->getPkgBuildDirPath();
    dialog->addContent(new QLabel(QStringLiteral("生成目录: %1").arg(buildDirPath), dialog));
    auto *openDirButton = new QPushButton(QStringLiteral("打开目录"), dialog);
    openDirButton->setObjectName(QStringLiteral("openBuildDirButton"));
    connect(openDirButton, &QAbstractButton::clicked, dialog,
            [buildDirPath] { QDesktopServices::openUrl(QUrl::fromLocalFile(buildDirPath)); });
    dialog->addContent(openDirButton);
    dialog->addButton(QStringLiteral("确定"), true, DDialog::ButtonNormal);
    connect(m_model, &AppManagerModel::buildPkgTaskFinished, dialog, [this, dialog](bool successed) {
        dialog->setEnabled(true);
        const QString pattern = successed ? QStringLiteral("%1安装包构建成功") : QStringLiteral("%1安装包构建失败");
        dialog->setTitle(pattern.arg(m_showingAppInfo.pkgName));
    });
    // Disabled, and without a close button, until the build has ended.
    dialog->setEnabled(false);
    connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->show();
}
