// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dpkg/debfileinfo.h"
#include "records/apttask.h"
#include "records/packagefilecomparison.h"

#include <DDialog>

class QLabel;

// Shows what a package file is (name, version, architecture, description, what it depends
// on) and how it stands against the installed version and the repositories' offer, and asks
// to install it; a file that cannot be installed only says why, with one button to close it.
class DebInstallDialog : public Dtk::Widget::DDialog
{
    Q_OBJECT
    Q_DISABLE_COPY(DebInstallDialog)

public:
    DebInstallDialog(const DebFileInfo &file, const PackageFileComparison &comparison, QWidget *parent);

    // Off while another change to the package system is on its way.
    void setInstallEnabled(bool enabled);

    // The sentences on how the file stands: against the installed version, then the offer.
    static QStringList comparisonTexts(const DebFileInfo &file, const PackageFileComparison &comparison);
    // "Install", "Upgrade" or "Downgrade": the word on the button.
    static QString installText(const PackageFileComparison &comparison);

Q_SIGNALS:
    // The user asked for the file to be installed: APT plans it first.
    void installRequested(AptTask task);

private:
    QLabel *m_busyLabel = nullptr;
    int m_installButton = -1;
};
