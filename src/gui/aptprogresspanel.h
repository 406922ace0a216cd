// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "records/aptprogress.h"

#include <QWidget>

class AptTaskController;
class QLabel;
class QProgressBar;
class QPushButton;

// The running APT task's progress under the pane: its step and package in words, the run's
// percent as a bar, and a Cancel button while the task still downloads (once dpkg runs,
// stopping would leave packages half installed). Shown while a task runs, hidden otherwise;
// the rest of the window stays usable meanwhile.
class AptProgressPanel : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(AptProgressPanel)

public:
    explicit AptProgressPanel(AptTaskController *tasks, QWidget *parent = nullptr);

    QString text() const;
    int percent() const;
    bool canCancel() const;

private:
    void onStageChanged();
    void onProgress(const AptProgress &progress);

    AptTaskController *m_tasks;
    QLabel *m_label;
    QProgressBar *m_bar;
    QPushButton *m_cancel;
    bool m_cancelAsked = false;
};
