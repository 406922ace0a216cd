// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/packagefileopener.h"

#include "dpkg/debfileinfo.h"
#include "gui/dialogs/debinstalldialog.h"
#include "records/debianversion.h"
#include "records/packagefilecomparison.h"
#include "records/packagename.h"
#include "worker/appmanagermodel.h"
#include "worker/apttaskcontroller.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include <algorithm>

// Takes a path from the file dialog or from a caller and ends in a dialog that describes the
// package file and can ask for its installation. Paths pass through open(), which holds them back
// until the model has reported a load; show() then reads the file, compares it with the record of
// the same name and opens the dialog. A guarded pointer tracks the current dialog, so
// updateDialog() can follow the task controller's stages and do nothing when none is open.
PackageFileOpener::PackageFileOpener(AppManagerModel *model, AptTaskController *tasks, QWidget *window)
    : QObject(window)
    , m_model(model)
    , m_tasks(tasks)
    , m_window(window)
{
    m_chooseAction = new QAction(tr("Install a package file…"), this);
    m_chooseAction->setObjectName(QStringLiteral("installFileAction"));
    m_chooseAction->setShortcut(QKeySequence::Open);
    m_chooseAction->setShortcutContext(Qt::WindowShortcut);
    connect(m_chooseAction, &QAction::triggered, this, &PackageFileOpener::choose);
    connect(m_model, &AppManagerModel::loadAppInfosFinished, this, [this] {
        m_loaded = true;
        // The path is taken out before show() runs, so a later reload, which raises the same
        // signal, finds nothing pending and opens nothing again.
        if (!m_pending.isEmpty())
            show(std::exchange(m_pending, QString()));
    });
    connect(m_tasks, &AptTaskController::stageChanged, this, &PackageFileOpener::updateDialog);
}

void PackageFileOpener::choose()
{
    // Where the program puts the files it downloads, when that folder is there.
    QString folder = m_model->getDownloadDirPath();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    const QString path = QFileDialog::getOpenFileName(m_window, tr("Install a package file"), folder,
                                                      tr("Debian packages (*.deb);;All files (*)"));
    if (!path.isEmpty())
        open(path);
}

void PackageFileOpener::open(const QString &path)
{
    // Resolved at once: a path kept in m_pending is read later, when the current folder may be
    // another one.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // Only the last path opened before the load is kept: a.deb followed by b.deb shows b.deb
    // alone.
    if (m_loaded)
        show(absolute);
    else
        m_pending = absolute;
}

void PackageFileOpener::show(const QString &path)
{
    // A new file replaces the one on show; the old dialog deletes itself through its finished
    // signal.
    if (m_dialog)
        m_dialog->close();
    const DebFileInfo file = inspect(path, m_model->paths().waitStepMs);
    const QList<AM::AppInfo> records = m_model->getAppInfoList();
    const auto found = std::find_if(records.cbegin(), records.cend(),
                                    [&file](const AM::AppInfo &info) { return info.pkgName == file.name; });
    const PackageFileComparison comparison =
        PackageFileComparison::of(file.version, found != records.cend() ? &*found : nullptr);
    auto *dialog = new DebInstallDialog(file, comparison, m_window);
    connect(dialog, &DebInstallDialog::installRequested, this, &PackageFileOpener::installRequested);
    connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    m_dialog = dialog;
    // stageChanged tells only of later changes, so a task already on its way has to be taken into
    // account here.
    updateDialog();
    dialog->setWindowModality(Qt::WindowModal);
    dialog->show();
}

DebFileInfo PackageFileOpener::inspect(const QString &path, int stepMs)
{
    DebFileInfo file = DebFileInfo::read(path);
    // dpkg would refuse these too; the name and version reach the comparison and the texts.
    if (file.isValid() && !PackageName::isValid(file.name, PackageName::Arch::Refused))
        file.setProblem(DebFileInfo::Problem::Damaged, tr("its package name is not one Debian allows"));
    else if (file.isValid() && !DebianVersion::isValid(file.version))
        file.setProblem(DebFileInfo::Problem::Damaged, tr("its version is not one Debian allows"));
    QString native;
    QStringList foreign;
    DebFileInfo::systemArchitectures(stepMs, &native, &foreign);
    // Without a known native architecture there is nothing to compare with, and the check is left
    // out.
    if (!native.isEmpty())
        file.checkArchitecture(native, foreign);
    return file;
}

void PackageFileOpener::updateDialog()
{
    if (m_dialog)
        m_dialog->setInstallEnabled(m_tasks->isIdle());
}

QString PackageFileOpener::droppedFile(const QMimeData *data)
{
    if (!data || !data->hasUrls() || data->urls().size() != 1 || !data->urls().constFirst().isLocalFile())
        return QString();
    return data->urls().constFirst().toLocalFile();
}
