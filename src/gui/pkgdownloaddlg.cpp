// SPDX-License-Identifier: GPL-3.0-or-later
#include "pkgdownloaddlg.h"

#include "appmanagermodel.h"
#include "debianversion.h"
#include "installchoice.h"

#include <QAction>
#include <QCloseEvent>
#include <QDebug>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

// Lets the user choose one version of the package the model is showing, then download its file or
// ask for its installation. The choice is held in m_selectedPkgInfo, found by the index that menu
// entries and version list share. Downloads are requested from the model and come back as
// progress, digest and completion signals, matched by URL. Installing is only a signal to the
// outside, which reports back through showTaskState(). Changes of selection, installed state,
// download or task end in updateInstalledMarks(), which sets the entry texts and the install
// button.
DWIDGET_USE_NAMESPACE

PkgDownloadDlg::PkgDownloadDlg(AppManagerModel *model, QWidget *parent)
    : DFrame(parent)
    , m_model(model)
    , m_appInfo(model->getShowingAppInfo())
{
    // Newest first, as a user looks for a version; the entries follow this order.
    m_appInfo.pkgInfoList = DebianVersion::newestFirst(m_appInfo.pkgInfoList);

    setMinimumSize(600, 400);
    setWindowFlag(Qt::Dialog);
    setWindowModality(Qt::ApplicationModal);
    setFocusPolicy(Qt::ClickFocus);
    // The blur blends with what lies behind the window, which shows through only if the window's
    // own background is translucent.
    setAttribute(Qt::WA_TranslucentBackground);

    m_blurEffectWidget = new DBlurEffectWidget(this);
    m_blurEffectWidget->setObjectName(QStringLiteral("blurEffectWidget"));
    m_blurEffectWidget->setBlendMode(DBlurEffectWidget::BehindWindowBlend);
    // The blur widget is in no layout, so its size is set by hand, here and again in
    // resizeEvent().
    m_blurEffectWidget->setFixedSize(size());
    m_blurEffectWidget->lower();

    auto *mainLayout = new QVBoxLayout(this);
    mainLayout->setContentsMargins(0, 0, 0, 0);

    m_titlebar = new DTitlebar(this);
    m_titlebar->setObjectName(QStringLiteral("titlebar"));
    m_titlebar->setIcon(QIcon::fromTheme(QStringLiteral("chromium-app-list")));
    m_titlebar->setTitle(QStringLiteral("应用管理器"));
    m_titlebar->setFixedHeight(40);
    m_titlebar->setBackgroundTransparent(true);
    mainLayout->addWidget(m_titlebar, 0, Qt::AlignTop);

    auto *versionLayout = new QHBoxLayout;
    versionLayout->setContentsMargins(0, 0, 0, 0);
    versionLayout->addSpacing(10);
    versionLayout->addWidget(new QLabel(QStringLiteral("选择版本："), this));
    m_versionMenu = new QMenu(this);
    m_versionMenu->setObjectName(QStringLiteral("versionMenu"));
    // One entry per version, at the same index as in the list. The texts are set later by
    // updateInstalledMarks(), because the installed mark in them can change.
    for (int i = 0; i < m_appInfo.pkgInfoList.size(); ++i) {
        auto *action = new QAction(this);
        action->setCheckable(true);
        m_versionMenu->addAction(action);
        m_versionActions.append(action);
    }
    m_versionButton = new QPushButton(this);
    m_versionButton->setObjectName(QStringLiteral("versionButton"));
    m_versionButton->setMinimumWidth(200);
    m_versionButton->setFlat(false);
    m_versionButton->setMenu(m_versionMenu);
    versionLayout->addWidget(m_versionButton);
    m_downloadButton = new QPushButton(QStringLiteral("下载"), this);
    m_downloadButton->setObjectName(QStringLiteral("downloadButton"));
    versionLayout->addWidget(m_downloadButton);
    m_installButton = new QPushButton(this);
    m_installButton->setObjectName(QStringLiteral("installVersionButton"));
    versionLayout->addWidget(m_installButton);
    versionLayout->addStretch(1);
    versionLayout->addSpacing(10);
    mainLayout->addLayout(versionLayout);

    auto *dirLayout = new QHBoxLayout;
    dirLayout->addSpacing(10);
    dirLayout->addWidget(new QLabel(QStringLiteral("保存位置："), this));
    auto *dirEdit = new QLineEdit(m_model->getDownloadDirPath(), this);
    dirEdit->setObjectName(QStringLiteral("dirEdit"));
    dirEdit->setReadOnly(true);
    dirLayout->addWidget(dirEdit);
    m_openDirButton = new QPushButton(QStringLiteral("打开目录"), this);
    m_openDirButton->setObjectName(QStringLiteral("openDirButton"));
    dirLayout->addWidget(m_openDirButton);
    dirLayout->addSpacing(10);
    mainLayout->addLayout(dirLayout);

    auto *progressLayout = new QHBoxLayout;
    progressLayout->addSpacing(10);
    progressLayout->addWidget(new QLabel(QStringLiteral("已下载/总大小："), this));
    m_progressLabel = new QLabel(QStringLiteral("500KB/900KB"), this);
    m_progressLabel->setObjectName(QStringLiteral("progressLabel"));
    progressLayout->addWidget(m_progressLabel);
    progressLayout->addSpacing(10);
    m_resultLabel = new QLabel(this);
    m_resultLabel->setObjectName(QStringLiteral("resultLabel"));
    progressLayout->addWidget(m_resultLabel);
    progressLayout->addStretch(1);
    progressLayout->addSpacing(10);
    mainLayout->addLayout(progressLayout);

    auto *barLayout = new QHBoxLayout;
    barLayout->addSpacing(10);
    m_progressBar = new DProgressBar(this);
    m_progressBar->setObjectName(QStringLiteral("progressBar"));
    m_progressBar->setMaximum(100);
    m_progressBar->setValue(50);
    m_progressBar->setTextVisible(true);
    barLayout->addWidget(m_progressBar);
    barLayout->addSpacing(10);
    mainLayout->addLayout(barLayout);

    auto *infoLayout = new QHBoxLayout;
    infoLayout->addSpacing(10);
    m_infoEdit = new QTextEdit(this);
    m_infoEdit->setObjectName(QStringLiteral("infoEdit"));
    m_infoEdit->setReadOnly(true);
    m_infoEdit->setText(QStringLiteral("info info"));
    infoLayout->addWidget(m_infoEdit, 1);
    infoLayout->addSpacing(10);
    mainLayout->addLayout(infoLayout);
    mainLayout->addSpacing(10);

    // The entries need their texts before the first one is selected, as the selection copies the
    // entry's text to the version button.
    updateInstalledMarks();
    // The signals must be connected before the emit below, which reaches onVerSelectMenuTrigered()
    // only through its connection.
    initConnection();

    // Selects the newest version as if the user had clicked it. With an empty list nothing is
    // selected and the install button stays disabled.
    if (!m_versionActions.isEmpty())
        Q_EMIT m_versionMenu->triggered(m_versionActions.first());
}

PkgDownloadDlg::~PkgDownloadDlg() = default;

void PkgDownloadDlg::initConnection()
{
    connect(m_versionMenu, &QMenu::triggered, this, &PkgDownloadDlg::onVerSelectMenuTrigered);
    connect(m_downloadButton, &QPushButton::clicked, this, [this] {
        m_resultLabel->clear();
        // The flag belongs to a single download: left over from an earlier mismatch, it would make
        // a plain network failure read as a failed checksum.
        m_digestMismatched = false;
        Q_EMIT m_model->notifyThreadDownloadFile(m_selectedPkgInfo.downloadUrl, m_selectedPkgInfo.sha256);
        m_isDownloading = true;
        updateWidgetsEnabled();
    });
    // The selection is read at the click, so the signal carries the version chosen then, not the
    // one at connection time.
    connect(m_installButton, &QPushButton::clicked, this,
            [this] { Q_EMIT installVersionRequested(m_selectedPkgInfo); });
    // After an install, an upgrade or a change made elsewhere the installed version moves.
    connect(m_model, &AppManagerModel::loadAppInfosFinished, this, &PkgDownloadDlg::onAppInfosReloaded);
    connect(m_openDirButton, &QPushButton::clicked, this,
            [this] { QDesktopServices::openUrl(QUrl::fromLocalFile(m_model->getDownloadDirPath())); });
    connect(m_model, &AppManagerModel::fileDownloadProgressChanged, this,
            &PkgDownloadDlg::onFileDownloadProgressChanged);
    // Only noted here; the words are chosen when the download finishes, so this signal has to
    // arrive before that one.
    connect(m_model, &AppManagerModel::fileDigestMismatched, this, [this](const QString &url) {
        if (url == m_selectedPkgInfo.downloadUrl)
            m_digestMismatched = true;
    });
    connect(m_model, &AppManagerModel::fileDownloadFinished, this, [this](const QString &url, bool succeeded) {
        qInfo() << Q_FUNC_INFO << url << "downloaded" << succeeded;
        // Any completion ends the waiting; only our own URL's outcome is shown.
        if (url == m_selectedPkgInfo.downloadUrl) {
            if (succeeded)
                m_resultLabel->setText(QStringLiteral("下载完成"));
            else
                m_resultLabel->setText(m_digestMismatched ? QStringLiteral("校验失败") : QStringLiteral("下载失败"));
        }
        m_isDownloading = false;
        updateWidgetsEnabled();
    });
}

void PkgDownloadDlg::onVerSelectMenuTrigered(QAction *action)
{
    // The index of an entry is used in the version list below, which holds only while both have
    // the same length.
    if (m_versionActions.size() != m_appInfo.pkgInfoList.size()) {
        qDebug() << Q_FUNC_INFO << "version list init error!";
        return;
    }
    // The entries form no exclusive group, so the old check is removed by hand. Clicking the
    // current entry would also toggle it off; setting it again below keeps it checked.
    for (QAction *a : qAsConst(m_versionActions))
        a->setChecked(false);
    // An action that is not one of the entries gives -1 and leaves the earlier selection in place.
    const int index = m_versionActions.indexOf(action);
    if (index >= 0) {
        action->setChecked(true);
        m_selectedPkgInfo = m_appInfo.pkgInfoList.at(index);
    }
    m_versionButton->setText(action->text());
    // Before a download the total comes from the record: a size of 2048 reads "0B/2048B".
    m_progressLabel->setText(QStringLiteral("%1B/%2B").arg(0).arg(m_selectedPkgInfo.pkgSize));
    m_progressBar->setMaximum(100);
    m_progressBar->setValue(0);
    m_resultLabel->clear();
    m_infoEdit->setText(m_model->formatPkgInfo(m_selectedPkgInfo));
    // Comes after the selection has changed, since the install button is worked out from
    // m_selectedPkgInfo.
    updateInstalledMarks();
}

// Brings the entry texts, the version button and the install button in line with the current
// state. It changes neither selection nor record, so it can be called after any change.
void PkgDownloadDlg::updateInstalledMarks()
{
    for (int i = 0; i < m_versionActions.size() && i < m_appInfo.pkgInfoList.size(); ++i) {
        const AM::PkgInfo &pkg = m_appInfo.pkgInfoList.at(i);
        // Version 2.0 for amd64 from the suite stable, when installed, reads
        // "2.0（amd64）（stable）（已安装）"; without a suite that part is left out.
        QString text = pkg.version + QStringLiteral("（%1）").arg(pkg.arch);
        if (!pkg.suite.isEmpty())
            text += QStringLiteral("（%1）").arg(pkg.suite);
        // Version and architecture must both match, so the same version for another architecture
        // is not marked as installed.
        if (m_appInfo.isInstalled && m_appInfo.installedPkgInfo.version == pkg.version
            && m_appInfo.installedPkgInfo.arch == pkg.arch)
            text += QStringLiteral("（已安装）");
        m_versionActions.at(i)->setText(text);
        // The button repeats the checked entry, so a mark gained or lost in a reload shows there
        // as well.
        if (m_versionActions.at(i)->isChecked())
            m_versionButton->setText(text);
    }

    // m_selectedPkgInfo is empty until an entry is selected, and an empty version is the sign of
    // that.
    const bool chosen = !m_selectedPkgInfo.version.isEmpty();
    const InstallChoice::Kind kind = InstallChoice::kindOf(m_appInfo, m_selectedPkgInfo);
    switch (kind) {
    case InstallChoice::Kind::Install:
        m_installButton->setText(tr("Install this version"));
        m_installButton->setToolTip(QString());
        break;
    case InstallChoice::Kind::Upgrade:
        m_installButton->setText(tr("Upgrade to this version"));
        m_installButton->setToolTip(tr("Installed: %1").arg(m_appInfo.installedPkgInfo.version));
        break;
    case InstallChoice::Kind::Downgrade:
        m_installButton->setText(tr("Downgrade to this version"));
        m_installButton->setToolTip(tr("Installed: %1").arg(m_appInfo.installedPkgInfo.version));
        break;
    case InstallChoice::Kind::Current:
        m_installButton->setText(tr("This version is installed"));
        m_installButton->setToolTip(tr("This version is installed: nothing to do"));
        break;
    }
    // Makes the kind readable from the button without relying on its translated words.
    m_installButton->setProperty("installKind", int(kind));
    // All four conditions must hold. An upgrade chosen during a download, for example, stays
    // disabled until the completion signal clears m_isDownloading and this runs again.
    m_installButton->setEnabled(chosen && kind != InstallChoice::Kind::Current && !m_isDownloading && !m_taskRunning);
}

// Shares the result label with the downloads, so the later text replaces the earlier one. A
// running task blocks only the install button; versions can still be chosen and downloaded.
void PkgDownloadDlg::showTaskState(const QString &text, bool running)
{
    m_taskRunning = running;
    m_resultLabel->setText(text);
    updateInstalledMarks();
}

void PkgDownloadDlg::onAppInfosReloaded()
{
    // One lookup in the model's map, whose list of records is shared, not copied.
    const QList<AM::AppInfo> apps = m_model->getAppInfoList();
    // The binary search needs the records sorted by pkgName in the order of QString's operator<;
    // in any other order it could miss the package.
    const auto found = std::lower_bound(apps.cbegin(), apps.cend(), m_appInfo.pkgName,
                                        [](const AM::AppInfo &app, const QString &name) { return app.pkgName < name; });
    // The search yields the first name not less than ours, which may be another package: looking
    // for "foo" among "bar" and "fop" stops at "fop".
    const bool present = found != apps.cend() && found->pkgName == m_appInfo.pkgName;
    // Only the installed state is taken over. The version list stays as it was when the dialog
    // opened, because the menu entries are tied to it by index. A package gone from the records
    // counts as not installed.
    m_appInfo.isInstalled = present && found->isInstalled;
    m_appInfo.installedPkgInfo = present ? found->installedPkgInfo : AM::PkgInfo();
    updateInstalledMarks();
}

void PkgDownloadDlg::onFileDownloadProgressChanged(QString url, qlonglong bytesRead, qlonglong totalBytes)
{
    // Progress for another URL would overwrite the figures of the selected version.
    if (url != m_selectedPkgInfo.downloadUrl)
        return;
    // Written before the total is checked, so the count of bytes keeps moving even when the bar
    // cannot.
    m_progressLabel->setText(QStringLiteral("%1B/%2B").arg(bytesRead).arg(totalBytes));
    // An unknown (-1) or zero total leaves the bar as it is, and so does a count past the total.
    if (totalBytes <= 0)
        return;
    // Divided as doubles, since integers would give 0 until the end: 300 of 1200 bytes gives 25.
    // The fraction is cut off, so 2 of 3 bytes shows 66.
    const double percent = double(bytesRead) / double(totalBytes) * 100;
    if (percent >= 0 && percent <= 100)
        m_progressBar->setValue(int(percent));
}

// Runs when a download starts and when it ends. The version is locked meanwhile because progress
// and outcome are matched against the selected URL, and disabling the title bar disables the
// window buttons in it too.
void PkgDownloadDlg::updateWidgetsEnabled()
{
    m_titlebar->setEnabled(!m_isDownloading);
    m_versionButton->setEnabled(!m_isDownloading);
    m_downloadButton->setEnabled(!m_isDownloading);
    updateInstalledMarks();
}

void PkgDownloadDlg::resizeEvent(QResizeEvent *event)
{
    DFrame::resizeEvent(event);
    // Keeps the background as large as the window; no layout does it.
    m_blurEffectWidget->setFixedSize(event->size());
}

void PkgDownloadDlg::closeEvent(QCloseEvent *event)
{
    DFrame::closeEvent(event);
    hide();
    // Closing ends the dialog's life, so it must be created on the heap and not used afterwards.
    // The deletion waits for the event loop, which lets this handler return first.
    deleteLater();
}
