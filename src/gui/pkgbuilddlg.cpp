// SPDX-License-Identifier: GPL-3.0-or-later
#include "pkgbuilddlg.h"

#include "appmanagermodel.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>

// Follows the build of one package file from the request to its result. start() sends the record
// to the model, whose progress and report signals come back to onProgress() and onReported(); both
// act only while m_running is set and the package name matches. If the report says that files
// could not be read, the dialog lists them and offers a second run through startPrivileged(),
// which enters the same running state again. The dialog deletes itself once finished, so it has to
// be created on the heap.
DWIDGET_USE_NAMESPACE

PkgBuildDlg::PkgBuildDlg(AppManagerModel *model, const AM::AppInfo &info, QWidget *parent)
    : DDialog(parent)
    , m_model(model)
    , m_info(info)
{
    setObjectName(QStringLiteral("buildDialog"));
    setCloseButtonVisible(false);
    setWordWrapTitle(true);
    // Read once, so the label and the button that opens the folder name the same place.
    const QString buildDirPath = m_model->getPkgBuildDirPath();
    auto *folderLabel = new QLabel(QStringLiteral("生成目录: %1").arg(buildDirPath), this);
    // Plain text keeps a path with markup characters from being rendered as rich text.
    folderLabel->setTextFormat(Qt::PlainText);
    addContent(folderLabel);

    m_statusLabel = new QLabel(this);
    m_statusLabel->setObjectName(QStringLiteral("buildStatusLabel"));
    m_statusLabel->setTextFormat(Qt::PlainText);
    m_statusLabel->setWordWrap(true);
    m_statusLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_statusLabel->setMinimumWidth(420);
    addContent(m_statusLabel);

    m_unreadableList = new QPlainTextEdit(this);
    m_unreadableList->setObjectName(QStringLiteral("unreadableFileList"));
    m_unreadableList->setReadOnly(true);
    m_unreadableList->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_unreadableList->setMaximumHeight(120);
    m_unreadableList->hide();
    addContent(m_unreadableList);

    m_privilegedButton = new QPushButton(tr("Build with administrator rights"), this);
    m_privilegedButton->setObjectName(QStringLiteral("privilegedBuildButton"));
    m_privilegedButton->hide();
    connect(m_privilegedButton, &QAbstractButton::clicked, this, [this] { startPrivileged(); });
    addContent(m_privilegedButton);

    auto *openDirButton = new QPushButton(QStringLiteral("打开目录"), this);
    openDirButton->setObjectName(QStringLiteral("openBuildDirButton"));
    connect(openDirButton, &QAbstractButton::clicked, this,
            [buildDirPath] { QDesktopServices::openUrl(QUrl::fromLocalFile(buildDirPath)); });
    addContent(openDirButton);
    addButton(QStringLiteral("确定"), true, DDialog::ButtonNormal);

    connect(m_model, &AppManagerModel::buildPkgProgressChanged, this,
            [this](const QString &pkgName, int step, int done, int total) { onProgress(pkgName, step, done, total); });
    connect(m_model, &AppManagerModel::buildPkgReported, this,
            [this](const QString &pkgName, const BuildReport &report) { onReported(pkgName, report); });
    connect(this, &QDialog::finished, this, &QObject::deleteLater);
    setWindowModality(Qt::ApplicationModal);
}

PkgBuildDlg::~PkgBuildDlg() = default;

void PkgBuildDlg::start()
{
    // The state is set before the request goes out: a signal delivered while m_running is still
    // false would be dropped.
    setRunning();
    Q_EMIT m_model->notifyThreadBuildPkg(m_info);
    show();
}

// Serves both the first and the privileged run; for the second one it also takes away the file
// list and the button left by the first report.
void PkgBuildDlg::setRunning()
{
    m_running = true;
    setTitle(QStringLiteral("%1安装包构建中...").arg(m_info.pkgName));
    m_statusLabel->setText(tr("Waiting for the build to start…"));
    m_unreadableList->hide();
    m_privilegedButton->hide();
    // Disabled, and without a close button, until the build has ended.
    setEnabled(false);
}

void PkgBuildDlg::onProgress(const QString &pkgName, int step, int done, int total)
{
    if (!m_running || pkgName != m_info.pkgName)
        return;
    // Only staging has a count, as in "30 of 120"; a step without a case here leaves the last text
    // standing.
    switch (step) {
    case BuildReport::Preparing:
        m_statusLabel->setText(tr("Reading what dpkg keeps for the package…"));
        break;
    case BuildReport::Staging:
        m_statusLabel->setText(tr("Copying the installed files: %1 of %2").arg(done).arg(total));
        break;
    case BuildReport::Packing:
        m_statusLabel->setText(tr("Compressing the package file (dpkg-deb)…"));
        break;
    case BuildReport::Privileged:
        m_statusLabel->setText(tr("Building with administrator rights…"));
        break;
    default:
        break;
    }
}

void PkgBuildDlg::onReported(const QString &pkgName, const BuildReport &report)
{
    // Clearing m_running below makes a report count once: another one for the same run, or
    // progress that comes late, is ignored.
    if (!m_running || pkgName != m_info.pkgName)
        return;
    m_running = false;
    // Done before the outcome is looked at, since a dialog left disabled could not be closed after
    // a failure.
    setEnabled(true);
    const QString pattern = report.built() ? QStringLiteral("%1安装包构建成功") : QStringLiteral("%1安装包构建失败");
    setTitle(pattern.arg(m_info.pkgName));
    if (report.built()) {
        m_statusLabel->setText(tr("Written: %1").arg(report.outputFile));
        return;
    }
    m_statusLabel->setText(report.reason);
    // Other failures end with their reason alone; only unreadable files give administrator rights
    // something to solve.
    if (report.outcome != BuildReport::Unreadable)
        return;
    m_statusLabel->setText(report.reason + QLatin1Char('\n')
                           + tr("The administrator may read them: with administrator rights the whole package "
                                "is built, and the file is yours all the same."));
    m_unreadableList->setPlainText(report.unreadableFiles.join(QLatin1Char('\n')));
    m_unreadableList->show();
    m_privilegedButton->show();
}

void PkgBuildDlg::startPrivileged()
{
    setRunning();
    // Has to follow setRunning(), which writes its own waiting text into the same label.
    m_statusLabel->setText(tr("Asking for administrator rights…"));
    Q_EMIT m_model->notifyThreadBuildPkgPrivileged(m_info);
}
