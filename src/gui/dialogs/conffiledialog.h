// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "records/conffilequestion.h"

#include <DDialog>

// dpkg's question of a configuration file that both the administrator and the package's new
// version changed: the difference between the two, and the choice, keeping the system's file
// unless the user picks the package's. Closed without a choice, the file is kept.
class ConffileDialog : public Dtk::Widget::DDialog
{
    Q_OBJECT
    Q_DISABLE_COPY(ConffileDialog)

public:
    ConffileDialog(const ConffileQuestion &question, QWidget *parent);

Q_SIGNALS:
    // Once, however the dialog ends.
    void answered(bool installPackageVersion);

private:
    bool m_installPackageVersion = false;
};
