// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dpkg/debfileinfo.h"
#include "records/apttask.h"

#include <QObject>
#include <QPointer>
#include <QString>

class AppManagerModel;
class AptTaskController;
class DebInstallDialog;
class QAction;
class QMimeData;
class QWidget;

// Opens package files to install them: chosen in a file dialog, dropped on the window or
// named on the command line. A file is read and shown once the catalogue has loaded, so
// that it is compared with what is installed and offered.
class PackageFileOpener : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(PackageFileOpener)

public:
    PackageFileOpener(AppManagerModel *model, AptTaskController *tasks, QWidget *window);

    // "Install a package file…" (Ctrl+O): the file dialog.
    QAction *chooseAction() const { return m_chooseAction; }
    // Shows what the file at path is and offers to install it; a relative path is taken
    // from the current folder.
    void open(const QString &path);
    // The file read, and checked as dpkg would before installing it: its name, its version and
    // its architecture against those this system takes.
    static DebFileInfo inspect(const QString &path, int stepMs);
    // The one local file among dropped data; empty when there is none or more than one.
    static QString droppedFile(const QMimeData *data);

Q_SIGNALS:
    // The user asked for the task that installs a file.
    void installRequested(AptTask task);

private:
    void choose();
    void show(const QString &path);
    void updateDialog();

    AppManagerModel *m_model;
    AptTaskController *m_tasks;
    QWidget *m_window;
    QAction *m_chooseAction = nullptr;
    bool m_loaded = false;
    QString m_pending; // opened before the catalogue had loaded
    QPointer<DebInstallDialog> m_dialog;
};
