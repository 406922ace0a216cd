// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "records/debconfquestion.h"

#include <DDialog>

#include <functional>

// A maintainer script's debconf question: yes or no, a choice from a list (one, or several),
// a line of text, a password (shown as dots), or a note to read. Closed without an answer,
// debconf's value stays.
class DebconfDialog : public Dtk::Widget::DDialog
{
    Q_OBJECT
    Q_DISABLE_COPY(DebconfDialog)

public:
    DebconfDialog(const DebconfQuestion &question, QWidget *parent);

Q_SIGNALS:
    // Once, however the dialog ends; answered false keeps debconf's value.
    void answered(bool answered, const QString &value);

private:
    std::function<QString()> m_value; // reads the answer from the dialog's field
    bool m_answered = false;
};
