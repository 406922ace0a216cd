// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/dialogs/folderopener.h"

#include "display/displaytext.h"

#include <DDialog>

#include <QDesktopServices>
#include <QUrl>

// Hands a local folder to the desktop through QDesktopServices and, where that reports failure,
// shows a window-modal message with the path over the parent.
DWIDGET_USE_NAMESPACE

void FolderOpener::open(const QString &path, QWidget *parent)
{
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        return;
    auto *dialog = new DDialog(tr("The folder could not be opened"),
                               tr("No file manager opened %1. Its files are there; open it from a file manager "
                                  "or a terminal.")
                                   .arg(DisplayText::line(path, DisplayText::addressLimit)),
                               parent);
    dialog->setObjectName(QStringLiteral("folderNotOpenedDialog"));
    dialog->addButton(tr("OK"), true, DDialog::ButtonNormal);
    // show() returns at once and no pointer is kept, so the dialog has to delete itself when it is
    // closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->show();
}
