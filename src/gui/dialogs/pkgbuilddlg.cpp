// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/dialogs/pkgbuilddlg.h"

#include "display/displaytext.h"
#include "gui/dialogs/folderopener.h"
#include "gui/widgets/wrappedtextlabel.h"
#include "worker/appmanagermodel.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

// Shows one package build from request to result, in a dialog that deletes itself once finished.
// start() puts it into the running state and sends the request; the model's signals then lead to
// onProgress() for the steps and to onReported() for the end. Both ignore other packages and
// whatever comes while m_running is false. A report of unreadable files leads to
// offerPrivileged(), whose button starts a second round through startPrivileged() with the same
// signals and the same report handling.
DWIDGET_USE_NAMESPACE

namespace {

// Wide enough for a package file's path on one or two lines.
const int kContentWidth = 540;

} // namespace

// Only builds the widgets and connects them; nothing is requested before start(). The dialog has
// to be created with new, since it deletes itself when finished.
PkgBuildDlg::PkgBuildDlg(AppManagerModel *model, const AM::AppInfo &info, QWidget *parent)
    : DDialog(parent)
    , m_model(model)
    , m_info(info)
{
    setObjectName(QStringLiteral("buildDialog"));
    setCloseButtonVisible(false);
    setWordWrapTitle(true);
    // Read once and captured by the button below, so the folder it opens is the one the label
    // names.
    const QString buildDirPath = m_model->getPkgBuildDirPath();
    auto *folderLabel = new QLabel(tr("Output folder: %1").arg(buildDirPath), this);
    folderLabel->setTextFormat(Qt::PlainText);
    addContent(folderLabel);

    m_statusLabel = new WrappedTextLabel(QString(), this);
    m_statusLabel->setObjectName(QStringLiteral("buildStatusLabel"));
    // The same width that setStatus() computes the height for; if the two differed, the text could
    // be cut off or leave a gap.
    m_statusLabel->setFixedWidth(kContentWidth);
    addContent(m_statusLabel);

    m_unreadableList = new QPlainTextEdit(this);
    m_unreadableList->setObjectName(QStringLiteral("unreadableFileList"));
    m_unreadableList->setReadOnly(true);
    // One path per line: a long one scrolls sideways instead of looking like two.
    m_unreadableList->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_unreadableList->setMaximumHeight(120);
    m_unreadableList->hide();
    addContent(m_unreadableList);

    m_privilegedButton = new QPushButton(tr("Build with administrator rights"), this);
    m_privilegedButton->setObjectName(QStringLiteral("privilegedBuildButton"));
    m_privilegedButton->hide();
    connect(m_privilegedButton, &QAbstractButton::clicked, this, [this] { startPrivileged(); });
    addContent(m_privilegedButton);

    auto *openDirButton = new QPushButton(tr("Open folder"), this);
    openDirButton->setObjectName(QStringLiteral("openBuildDirButton"));
    connect(openDirButton, &QAbstractButton::clicked, this,
            [this, buildDirPath] { FolderOpener::open(buildDirPath, this); });
    addContent(openDirButton);
    // without a usable home folder there is no folder to open
    openDirButton->setVisible(!buildDirPath.isEmpty());
    addButton(tr("OK"), true, DDialog::ButtonNormal);

    // The model's signals carry a package name because they are not meant for one dialog; the
    // handlers compare it with m_info.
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
    // The running state comes before the request, since the handlers drop every signal while
    // m_running is false.
    setRunning();
    m_model->requestBuildPkg(m_info);
    show();
}

void PkgBuildDlg::setRunning()
{
    m_running = true;
    setTitle(DisplayText::unbroken(tr("Building the package of %1...").arg(DisplayText::line(m_info.pkgName))));
    setStatus(tr("Waiting for the build to start…"));
    // A second round starts from the first one's result, so its file list and its button have to
    // go.
    m_unreadableList->hide();
    m_privilegedButton->hide();
    // Disabled, and without a close button, until the build has ended.
    setEnabled(false);
    adjustSize();
}

void PkgBuildDlg::onProgress(const QString &pkgName, int step, int done, int total)
{
    // done and total are used by the copying step alone. A step not named below leaves the last
    // text standing.
    if (!m_running || pkgName != m_info.pkgName)
        return;
    switch (step) {
    case BuildReport::Preparing:
        setStatus(tr("Reading what dpkg keeps for the package…"));
        break;
    case BuildReport::Staging:
        setStatus(tr("Copying the installed files: %1 of %2").arg(done).arg(total));
        break;
    case BuildReport::Packing:
        setStatus(tr("Compressing the package file (dpkg-deb)…"));
        break;
    case BuildReport::Privileged:
        setStatus(tr("Building with administrator rights…"));
        break;
    default:
        break;
    }
}

// Takes one report per round: m_running falls here, and a further report is ignored until
// setRunning() is called again. The order of the cases matters, as the first that fits decides
// what is shown. The administrator's button, hidden by setRunning(), comes back only through
// offerPrivileged().
void PkgBuildDlg::onReported(const QString &pkgName, const BuildReport &report)
{
    if (!m_running || pkgName != m_info.pkgName)
        return;
    m_running = false;
    setEnabled(true);
    // The %1 is left in the pattern and filled in below, with the name cleaned for display.
    const QString pattern =
        report.built() ? tr("The package of %1 is built") : tr("The package of %1 could not be built");
    setTitle(DisplayText::unbroken(pattern.arg(DisplayText::line(m_info.pkgName))));
    if (report.built() && m_privileged) {
        setStatus(tr("Written: %1").arg(report.outputFile) + QLatin1Char('\n')
                  + tr("It holds files that other users may not read, so it is readable by you only, in a folder "
                       "that only you may open."));
    } else if (report.built()) {
        setStatus(tr("Written: %1").arg(report.outputFile));
    } else if (!report.missingFiles.isEmpty()) {
        // Missing files are tested before unreadable ones, so a report that names some gets no
        // offer of administrator rights.
        setStatus(report.reason);
        m_unreadableList->setPlainText(report.missingFiles.join(QLatin1Char('\n')));
        m_unreadableList->show();
    } else if (report.outcome == BuildReport::Unreadable) {
        // Kept beyond this report: if the build with administrator rights then fails, the offer is
        // made again from this list.
        m_unreadableFiles = report.unreadableFiles;
        offerPrivileged(report.reason + QLatin1Char('\n')
                        + tr("The administrator may read them: with administrator rights the whole package "
                             "is built, and the file is yours, readable by you only."));
    } else if (m_privileged && report.outcome == BuildReport::Failed && !m_unreadableFiles.isEmpty()) {
        // the rights were not granted, or the build failed: the offer stands
        offerPrivileged(report.reason);
    } else {
        setStatus(report.reason);
    }
    adjustSize();
}

void PkgBuildDlg::setStatus(const QString &text)
{
    // A wrapped label asks for its height only once it knows its width: told here, so that
    // a long path is not cut off.
    m_statusLabel->setPlainText(text);
    // Has to follow setPlainText(), as the height is worked out from the text just set.
    m_statusLabel->setMinimumHeight(m_statusLabel->heightForWidth(kContentWidth));
    adjustSize();
}

// Lists m_unreadableFiles, so that has to be filled before the call.
void PkgBuildDlg::offerPrivileged(const QString &reason)
{
    setStatus(reason);
    m_unreadableList->setPlainText(m_unreadableFiles.join(QLatin1Char('\n')));
    m_unreadableList->show();
    m_privilegedButton->show();
}

void PkgBuildDlg::startPrivileged()
{
    // Stays set for the rest of the dialog's life; onReported() reads it to choose the text for a
    // finished file and to decide whether a failure renews the offer.
    m_privileged = true;
    setRunning();
    // After setRunning(), which would otherwise put its waiting text over this one.
    setStatus(tr("Asking for administrator rights…"));
    m_model->requestPrivilegedBuildPkg(m_info);
}
