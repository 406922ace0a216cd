// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/dialogs/pkgdownloaddlg.h"

#include "display/displaytext.h"
#include "gui/dialogs/folderopener.h"
#include "records/debianversion.h"
#include "records/installchoice.h"
#include "text/logsignature.h"
#include "worker/appmanagermodel.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDebug>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QResizeEvent>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>

// Lets the user pick one of a package's versions, download its file or ask for it to be installed.
// A choice goes through onVerSelectMenuTrigered() into m_selectedPkgInfo; the download is then
// followed by URL through the model's signals until onFileDownloadFinished() ends it.
// m_isDownloading, m_cancelRequested and m_unverifiedAnswer say how far it has come, and the
// buttons are set from them by updateWidgetsEnabled() and updateInstalledMarks(). Two questions
// can interrupt: whether to stop when the window is closed, and whether to keep a file that could
// not be verified.
DWIDGET_USE_NAMESPACE

namespace {

// A question of the dialog's, opened at once; only its yes button says yes: Escape, the
// other button or closing the box say no.
struct Question
{
    // The box belongs to its parent and deletes itself on closing, the button belongs to the box:
    // neither pointer may be used once the box is gone.
    QMessageBox *box;
    QPushButton *yes;
};

// Returns as soon as the box is shown, without waiting for an answer. The caller connects to the
// box right after, before the event loop can deliver a click.
Question openQuestion(QWidget *parent, const char *name, QMessageBox::Icon icon, const QString &text,
                      const QString &yesText, const char *yesName, const QString &noText, const char *noName)
{
    auto *box = new QMessageBox(icon, parent->windowTitle(), text, QMessageBox::NoButton, parent);
    box->setObjectName(QLatin1String(name));
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton *yes = box->addButton(yesText, QMessageBox::AcceptRole);
    yes->setObjectName(QLatin1String(yesName));
    QPushButton *no = box->addButton(noText, QMessageBox::RejectRole);
    no->setObjectName(QLatin1String(noName));
    // Enter and Escape both mean no, so a key pressed without reading does not agree to anything.
    box->setDefaultButton(no);
    box->setEscapeButton(no);
    box->open();
    return {box, yes};
}

} // namespace

// The record is copied from the model, so the versions offered stay the same while the dialog is
// open, even if the model loads its list anew; onAppInfosReloaded() takes over only the installed
// state.
PkgDownloadDlg::PkgDownloadDlg(AppManagerModel *model, QWidget *parent)
    : DFrame(parent)
    , m_model(model)
    , m_appInfo(model->getShowingAppInfo())
    , m_downloadDirPath(model->getDownloadDirPath())
{
    // Newest first, as a user looks for a version; the entries follow this order.
    m_appInfo.pkgInfoList = DebianVersion::newestFirst(m_appInfo.pkgInfoList);

    setMinimumSize(600, 400);
    setWindowFlag(Qt::Dialog);
    setWindowModality(Qt::ApplicationModal);
    setFocusPolicy(Qt::ClickFocus);
    // The blur behind the window shows through only if the window itself is translucent.
    setAttribute(Qt::WA_TranslucentBackground);

    m_blurEffectWidget = new DBlurEffectWidget(this);
    m_blurEffectWidget->setObjectName(QStringLiteral("blurEffectWidget"));
    m_blurEffectWidget->setBlendMode(DBlurEffectWidget::BehindWindowBlend);
    // The blur widget is in no layout, so its size is set by hand, here and in resizeEvent().
    m_blurEffectWidget->setFixedSize(size());
    m_blurEffectWidget->lower();

    auto *mainLayout = new QVBoxLayout(this);
    mainLayout->setContentsMargins(0, 0, 0, 0);

    m_titlebar = new DTitlebar(this);
    m_titlebar->setObjectName(QStringLiteral("titlebar"));
    m_titlebar->setIcon(QIcon::fromTheme(QStringLiteral("chromium-app-list")));
    const QString title = DisplayText::line(tr("Download %1").arg(m_appInfo.pkgName));
    m_titlebar->setTitle(title);
    setWindowTitle(title);
    m_titlebar->setFixedHeight(40);
    m_titlebar->setBackgroundTransparent(true);
    mainLayout->addWidget(m_titlebar, 0, Qt::AlignTop);

    auto *versionLayout = new QHBoxLayout;
    versionLayout->setContentsMargins(0, 0, 0, 0);
    versionLayout->addSpacing(10);
    versionLayout->addWidget(new QLabel(tr("Version:"), this));
    m_versionMenu = new QMenu(this);
    m_versionMenu->setObjectName(QStringLiteral("versionMenu"));
    for (int i = 0; i < m_appInfo.pkgInfoList.size(); ++i) {
        // The actions get their texts from updateInstalledMarks(), which rewrites them whenever
        // the installed version moves.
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
    m_downloadButton = new QPushButton(tr("Download"), this);
    m_downloadButton->setObjectName(QStringLiteral("downloadButton"));
    versionLayout->addWidget(m_downloadButton);
    m_installButton = new QPushButton(this);
    m_installButton->setObjectName(QStringLiteral("installVersionButton"));
    versionLayout->addWidget(m_installButton);
    m_cancelButton = new QPushButton(tr("Cancel"), this);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    versionLayout->addWidget(m_cancelButton);
    versionLayout->addStretch(1);
    versionLayout->addSpacing(10);
    mainLayout->addLayout(versionLayout);

    auto *dirLayout = new QHBoxLayout;
    dirLayout->addSpacing(10);
    dirLayout->addWidget(new QLabel(tr("Saved in:"), this));
    auto *dirEdit = new QLineEdit(m_downloadDirPath, this);
    dirEdit->setObjectName(QStringLiteral("dirEdit"));
    dirEdit->setReadOnly(true);
    dirEdit->setPlaceholderText(tr("No usable home folder"));
    dirLayout->addWidget(dirEdit);
    m_openDirButton = new QPushButton(tr("Open folder"), this);
    m_openDirButton->setObjectName(QStringLiteral("openDirButton"));
    dirLayout->addWidget(m_openDirButton);
    dirLayout->addSpacing(10);
    mainLayout->addLayout(dirLayout);

    auto *progressLayout = new QHBoxLayout;
    progressLayout->addSpacing(10);
    auto *progressCaption = new QLabel(tr("Downloaded/total:"), this);
    progressCaption->setObjectName(QStringLiteral("progressCaption"));
    progressLayout->addWidget(progressCaption);
    m_progressLabel = new QLabel(this);
    m_progressLabel->setObjectName(QStringLiteral("progressLabel"));
    m_progressLabel->setTextFormat(Qt::PlainText);
    progressLayout->addWidget(m_progressLabel);
    progressLayout->addSpacing(10);
    m_resultLabel = new QLabel(this);
    m_resultLabel->setObjectName(QStringLiteral("resultLabel"));
    m_resultLabel->setTextFormat(Qt::PlainText);
    progressLayout->addWidget(m_resultLabel);
    // A server's or the system's words: plain text, bounded, the whole of it in the tooltip.
    m_reasonLabel = new QLabel(this);
    m_reasonLabel->setObjectName(QStringLiteral("reasonLabel"));
    m_reasonLabel->setTextFormat(Qt::PlainText);
    // A label otherwise asks for the width of its whole text, and a long reason would force the
    // window wider.
    m_reasonLabel->setMinimumWidth(1);
    progressLayout->addWidget(m_reasonLabel, 1);
    progressLayout->addSpacing(10);
    mainLayout->addLayout(progressLayout);

    auto *barLayout = new QHBoxLayout;
    barLayout->addSpacing(10);
    m_progressBar = new DProgressBar(this);
    m_progressBar->setObjectName(QStringLiteral("progressBar"));
    // The bar counts whole percent, not bytes, so sizes beyond an int do not matter to it.
    m_progressBar->setMaximum(100);
    m_progressBar->setValue(0);
    m_progressBar->setTextVisible(true);
    barLayout->addWidget(m_progressBar);
    barLayout->addSpacing(10);
    mainLayout->addLayout(barLayout);

    auto *infoLayout = new QHBoxLayout;
    infoLayout->addSpacing(10);
    m_infoEdit = new QTextEdit(this);
    m_infoEdit->setObjectName(QStringLiteral("infoEdit"));
    m_infoEdit->setReadOnly(true);
    m_infoEdit->setAcceptRichText(false);
    infoLayout->addWidget(m_infoEdit, 1);
    infoLayout->addSpacing(10);
    mainLayout->addLayout(infoLayout);
    mainLayout->addSpacing(10);

    // Before the first choice below, which copies the action's text to the version button.
    updateInstalledMarks();
    initConnection();

    // The newest version is chosen through the same function as a click in the menu. That function
    // clears the reason label, so the message about the missing home folder has to be set after
    // it.
    if (!m_versionActions.isEmpty()) {
        onVerSelectMenuTrigered(m_versionActions.first());
    } else {
        // Nothing to choose and nothing to download: say so instead of showing figures.
        m_versionButton->setText(tr("None"));
        m_downloadButton->hide();
        m_cancelButton->hide();
        m_progressBar->hide();
        progressCaption->hide();
        m_infoEdit->setPlainText(
            DisplayText::bounded(tr("No repository offers a version of %1, so there is nothing to download.")
                                     .arg(DisplayText::line(m_appInfo.pkgName))));
    }
    // In the job's words (the same catalogue entry): the job refuses such a download too.
    if (m_downloadDirPath.isEmpty())
        m_reasonLabel->setText(
            QCoreApplication::translate("FileDownload", "There is no usable home folder to download into"));
    updateWidgetsEnabled();
}

PkgDownloadDlg::~PkgDownloadDlg() = default;

void PkgDownloadDlg::initConnection()
{
    connect(m_versionMenu, &QMenu::triggered, this, &PkgDownloadDlg::onVerSelectMenuTrigered);
    // Everything an earlier download left behind is reset first, since onFileDownloadFinished()
    // picks its text from these flags: a mismatch left over would turn a plain failure into
    // "Verification failed".
    connect(m_downloadButton, &QPushButton::clicked, this, [this] {
        m_resultLabel->clear();
        m_reasonLabel->clear();
        m_reasonLabel->setToolTip(QString());
        m_digestMismatched = false;
        m_unverifiedAnswer = UnverifiedAnswer::None;
        m_cancelRequested = false;
        // From nothing again: the figures of a download before would read as this one's.
        m_progressLabel->setText(progressText(0, m_selectedPkgInfo.pkgSize));
        m_progressBar->setValue(0);
        // Kept apart from the selection: the signals of this download are recognized by it, and a
        // cancel is sent for it.
        m_downloadingUrl = m_selectedPkgInfo.downloadUrl;
        m_model->requestDownloadFile(m_selectedPkgInfo);
        m_isDownloading = true;
        updateWidgetsEnabled();
    });
    // The dialog installs nothing itself; it passes the wish on, and the outcome comes back
    // through showTaskState().
    connect(m_installButton, &QPushButton::clicked, this,
            [this] { Q_EMIT installVersionRequested(m_selectedPkgInfo); });
    connect(m_cancelButton, &QPushButton::clicked, this, &PkgDownloadDlg::cancelDownload);
    // After an install, an upgrade or a change made elsewhere the installed version moves.
    connect(m_model, &AppManagerModel::loadAppInfosFinished, this, &PkgDownloadDlg::onAppInfosReloaded);
    connect(m_openDirButton, &QPushButton::clicked, this, [this] {
        if (!m_downloadDirPath.isEmpty())
            FolderOpener::open(m_downloadDirPath, this);
    });
    connect(m_model, &AppManagerModel::fileDownloadProgressChanged, this,
            &PkgDownloadDlg::onFileDownloadProgressChanged);
    // Only noted here; the text appears when the download finishes. Comparing with the selected
    // version is enough, as the version button is disabled while a download runs.
    connect(m_model, &AppManagerModel::fileDigestMismatched, this, [this](const QString &url) {
        if (url == m_selectedPkgInfo.downloadUrl)
            m_digestMismatched = true;
    });
    connect(m_model, &AppManagerModel::fileDownloadUnverified, this, [this](const QString &url) {
        if (m_isDownloading && url == m_downloadingUrl)
            askToKeepUnverified();
    });
    // After a cancel the reason is left out, as the result label then says that the download was
    // cancelled.
    connect(m_model, &AppManagerModel::fileDownloadFailed, this, [this](const QString &url, const QString &reason) {
        if (m_isDownloading && url == m_downloadingUrl && !m_cancelRequested) {
            m_reasonLabel->setText(DisplayText::line(reason));
            // What a server sent may be in it: text, wrapped, never markup.
            m_reasonLabel->setToolTip(
                Qt::convertFromPlainText(DisplayText::bounded(reason, 1024), Qt::WhiteSpaceNormal));
        }
    });
    connect(m_model, &AppManagerModel::fileDownloadFinished, this, &PkgDownloadDlg::onFileDownloadFinished);
}

// Turns the end of a download into one text. Success comes first, so a file that was complete
// before a cancel took effect counts as downloaded. Among the failures, a cancel outweighs the
// answer to remove the file, and that outweighs a failed verification.
void PkgDownloadDlg::onFileDownloadFinished(const QString &url, bool succeeded)
{
    qInfo() << AM_SIGNATURE << url << "downloaded" << succeeded;
    // Only the completion of what this dialog asked for ends its waiting: another one (of a
    // dialog closed before) says nothing about ours.
    if (!m_isDownloading || url != m_downloadingUrl)
        return;
    if (succeeded)
        m_resultLabel->setText(m_unverifiedAnswer == UnverifiedAnswer::Keep ? tr("Downloaded, not verified")
                                                                            : tr("Downloaded"));
    else if (m_unverifiedAnswer == UnverifiedAnswer::Remove && !m_cancelRequested)
        m_resultLabel->setText(tr("Not verified, removed"));
    else if (m_cancelRequested)
        m_resultLabel->setText(QCoreApplication::translate("FileDownload", "Cancelled"));
    else
        m_resultLabel->setText(m_digestMismatched ? tr("Verification failed") : tr("Download failed"));
    // Has to be false before the question below is closed: closing makes it report finished, and
    // its handler would otherwise send the model a decision about a download that has ended.
    m_isDownloading = false;
    m_cancelRequested = false;
    if (auto *open = findChild<QMessageBox *>(QStringLiteral("unverifiedQuestion")))
        open->close(); // the file went another way (cancelled): nothing is left to decide
    updateWidgetsEnabled();
}

// Only asks for the cancel. The dialog goes on counting as downloading until the model reports the
// end, so no new download can be started in between; a second call does nothing.
void PkgDownloadDlg::cancelDownload()
{
    if (!m_isDownloading || m_cancelRequested)
        return;
    m_cancelRequested = true;
    m_model->requestCancelDownload(m_downloadingUrl);
    updateWidgetsEnabled();
}

void PkgDownloadDlg::askToStopAndClose()
{
    // Closing again while the question is open brings it forward instead of stacking another.
    if (auto *open = findChild<QMessageBox *>(QStringLiteral("stopQuestion"))) {
        open->raise();
        return;
    }
    const Question question = openQuestion(this, "stopQuestion", QMessageBox::Question,
                                           tr("The package is still being downloaded. Stop the download and close?"),
                                           tr("Stop and close"), "stopButton", tr("Keep downloading"), "keepButton");
    connect(question.box, &QMessageBox::buttonClicked, this, [this, stop = question.yes](QAbstractButton *button) {
        if (button != stop)
            return;
        // Does nothing if the download ended while the question was open; the dialog then simply
        // closes.
        cancelDownload();
        // Set before close(), because the download still counts as running at this point and
        // closeEvent() would ask again.
        m_closeAgreed = true;
        close();
    });
}

void PkgDownloadDlg::askToKeepUnverified()
{
    // Anything but a plain yes removes the file.
    const Question question = openQuestion(
        this, "unverifiedQuestion", QMessageBox::Warning,
        tr("The package file could not be verified: its record gives no digest (SHA256, SHA1 or MD5sum), so "
           "nothing shows that it is the file the repository published. Keep it anyway?"),
        tr("Keep the file"), "keepUnverifiedButton", tr("Remove it"), "removeUnverifiedButton");
    // The URL is held from the moment of asking, so an answer can't be applied to a later
    // download.
    const QString url = m_downloadingUrl;
    // finished rather than buttonClicked, because the model waits for an answer however the box
    // goes away.
    connect(question.box, &QMessageBox::finished, this, [this, question, url] {
        // An answer counts once, and only while the download it was asked for still runs.
        if (!m_isDownloading || url != m_downloadingUrl || m_unverifiedAnswer != UnverifiedAnswer::None)
            return;
        const bool kept = question.box->clickedButton() == question.yes;
        // Recorded before the model is told, so that the text for the end of the download can
        // already depend on it.
        m_unverifiedAnswer = kept ? UnverifiedAnswer::Keep : UnverifiedAnswer::Remove;
        m_model->requestDecideUnverifiedDownload(url, kept);
    });
}

// Called for a click in the menu and by the constructor for the first entry. It replaces the
// selection and everything shown about the one before.
void PkgDownloadDlg::onVerSelectMenuTrigered(QAction *action)
{
    // The position of an action is used as an index into the list, which holds only while both are
    // equally long.
    if (m_versionActions.size() != m_appInfo.pkgInfoList.size()) {
        qDebug() << AM_SIGNATURE << "version list init error!";
        return;
    }
    // The actions form no exclusive group, so the others are unchecked by hand. Clicking the entry
    // already chosen toggles it off, and setting it again afterwards keeps it checked.
    for (QAction *a : qAsConst(m_versionActions))
        a->setChecked(false);
    const int index = m_versionActions.indexOf(action);
    if (index >= 0) {
        action->setChecked(true);
        m_selectedPkgInfo = m_appInfo.pkgInfoList.at(index);
    }
    m_versionButton->setText(action->text());
    // Shows the size from the package's record before anything is downloaded.
    m_progressLabel->setText(progressText(0, m_selectedPkgInfo.pkgSize));
    m_progressBar->setMaximum(100);
    m_progressBar->setValue(0);
    m_resultLabel->clear();
    m_reasonLabel->clear();
    m_infoEdit->setPlainText(
        DisplayText::bounded(m_model->formatPkgInfo(DisplayText::fields(m_selectedPkgInfo)), DisplayText::textLimit));
    // The install button depends on the selection, so it has to be worked out again after each
    // choice.
    updateInstalledMarks();
}

// Writes the menu's texts and the install button anew from m_appInfo, the selection and the two
// running flags. It is called after a change to any of them and may be repeated freely, as nothing
// is added to the old texts.
void PkgDownloadDlg::updateInstalledMarks()
{
    for (int i = 0; i < m_versionActions.size() && i < m_appInfo.pkgInfoList.size(); ++i) {
        const AM::PkgInfo &pkg = m_appInfo.pkgInfoList.at(i);
        // The brackets are the language's: full-width in Chinese.
        QString text = pkg.version + tr(" (%1)").arg(pkg.arch);
        if (!pkg.suite.isEmpty())
            text += tr(" (%1)").arg(pkg.suite);
        // Version and architecture both have to match: 1.2 for i386 is not marked when 1.2 for
        // amd64 is installed. An entry reads like "1.2 (amd64) (stable) (installed)", and the same
        // version from two suites is marked in both.
        if (m_appInfo.isInstalled && m_appInfo.installedPkgInfo.version == pkg.version
            && m_appInfo.installedPkgInfo.arch == pkg.arch)
            text += tr(" (installed)");
        text = DisplayText::line(text);
        m_versionActions.at(i)->setText(text);
        // The version button shows the checked entry's text, so the mark appears there as well.
        if (m_versionActions.at(i)->isChecked())
            m_versionButton->setText(text);
    }

    // Without versions to offer, the selection is a default record with an empty version, and
    // there is nothing to install.
    const bool chosen = !m_selectedPkgInfo.version.isEmpty();
    const InstallChoice::Kind kind = InstallChoice::kindOf(m_appInfo, m_selectedPkgInfo);
    const QString installedTip =
        DisplayText::toolTip(tr("Installed: %1").arg(DisplayText::line(m_appInfo.installedPkgInfo.version)));
    switch (kind) {
    case InstallChoice::Kind::Install:
        m_installButton->setText(tr("Install this version"));
        m_installButton->setToolTip(QString());
        break;
    case InstallChoice::Kind::Upgrade:
        m_installButton->setText(tr("Upgrade to this version"));
        m_installButton->setToolTip(installedTip);
        break;
    case InstallChoice::Kind::Downgrade:
        m_installButton->setText(tr("Downgrade to this version"));
        m_installButton->setToolTip(installedTip);
        break;
    case InstallChoice::Kind::Current:
        m_installButton->setText(tr("This version is installed"));
        m_installButton->setToolTip(tr("This version is installed: nothing to do"));
        break;
    }
    // Keeps the kind on the button as a number, independent of the translated text.
    m_installButton->setProperty("installKind", int(kind));
    // Installing waits for a running download and for a running task, as well as needing a version
    // other than the installed one.
    m_installButton->setEnabled(chosen && kind != InstallChoice::Kind::Current && !m_isDownloading && !m_taskRunning);
}

void PkgDownloadDlg::showTaskState(const QString &text, bool running)
{
    // Set before updateInstalledMarks(), which reads it to disable the install button, or to allow
    // it again once the task is over.
    m_taskRunning = running;
    m_resultLabel->setText(text);
    updateInstalledMarks();
}

// Takes over only what is installed. The list of versions is left alone, because the menu's
// actions and the selection refer to it by position.
void PkgDownloadDlg::onAppInfosReloaded()
{
    // One pass over the shared list of records (no copies): a few milliseconds once a reload.
    const QList<AM::AppInfo> apps = m_model->getAppInfoList();
    const auto found = std::find_if(apps.cbegin(), apps.cend(),
                                    [this](const AM::AppInfo &app) { return app.pkgName == m_appInfo.pkgName; });
    const bool present = found != apps.cend();
    m_appInfo.isInstalled = present && found->isInstalled;
    // A package no longer in the list counts as not installed, and its old version is dropped so
    // that no entry keeps the mark.
    m_appInfo.installedPkgInfo = present ? found->installedPkgInfo : AM::PkgInfo();
    updateInstalledMarks();
}

QString PkgDownloadDlg::progressText(qint64 bytesRead, qint64 totalBytes)
{
    // In the units the rest of the window uses (KiB, MiB); a total the server did not say is unknown.
    const QLocale locale;
    // A total of 0 is a known size and is shown as such; only a negative one counts as unknown.
    const QString total = totalBytes >= 0 ? locale.formattedDataSize(totalBytes) : tr("unknown size");
    // With an English locale 1536 and 3145728 give "1.50 KiB of 3.00 MiB". A negative count is
    // shown as 0.
    return tr("%1 of %2").arg(locale.formattedDataSize(qMax<qint64>(bytesRead, 0)), total);
}

void PkgDownloadDlg::onFileDownloadProgressChanged(const QString &url, qlonglong bytesRead, qlonglong totalBytes)
{
    // Progress of another file, such as one asked for by a dialog closed before, must not move
    // this bar.
    if (url != m_selectedPkgInfo.downloadUrl)
        return;
    m_progressLabel->setText(progressText(bytesRead, totalBytes));
    // An unknown (-1) or zero total leaves the bar as it is, and so does a count past the total.
    if (totalBytes <= 0)
        return;
    // Divided as doubles, since integers would give 0 until the last byte: 512 of 2048 gives 25.
    const double percent = double(bytesRead) / double(totalBytes) * 100;
    // The fraction is cut off, not rounded: 1999 of 2000 is 99.95 and shows 99, so the bar is full
    // only when all bytes are there.
    if (percent >= 0 && percent <= 100)
        m_progressBar->setValue(int(percent));
}

// Works only from the flags, so a caller sets m_isDownloading and m_cancelRequested first and
// calls this last.
void PkgDownloadDlg::updateWidgetsEnabled()
{
    // The title bar stays usable: its close button asks before a running download stops.
    const bool canChoose = !m_isDownloading && !m_versionActions.isEmpty();
    m_versionButton->setEnabled(canChoose);
    m_downloadButton->setEnabled(canChoose && !m_downloadDirPath.isEmpty());
    // Disabled once a cancel is on its way, though the download still counts as running.
    m_cancelButton->setEnabled(m_isDownloading && !m_cancelRequested);
    // The install button depends on m_isDownloading too, and its state is set there.
    updateInstalledMarks();
}

void PkgDownloadDlg::resizeEvent(QResizeEvent *event)
{
    DFrame::resizeEvent(event);
    m_blurEffectWidget->setFixedSize(event->size());
}

// While a download runs, closing is refused and turned into a question; its yes sets m_closeAgreed
// and closes again, which then passes. The dialog deletes itself afterwards, so it has to be
// created with new and must not be used by its owner after closing.
void PkgDownloadDlg::closeEvent(QCloseEvent *event)
{
    if (m_isDownloading && !m_closeAgreed) {
        event->ignore();
        askToStopAndClose();
        return;
    }
    DFrame::closeEvent(event);
    hide();
    // Deferred, because this object's own event handler is still running.
    deleteLater();
}

void PkgDownloadDlg::keyPressEvent(QKeyEvent *event)
{
    // Only Escape alone closes; with a modifier held it goes to the base class like other keys.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close(); // asks first while a download runs
        return;
    }
    DFrame::keyPressEvent(event);
}
