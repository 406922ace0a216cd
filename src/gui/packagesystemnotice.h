// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "apt/aptrun.h"
#include "records/dpkgaudit.h"

#include <QWidget>

class QLabel;
class QPushButton;

// A line over the actions, shown while dpkg's work was left unfinished: it names the packages
// and offers the repair, which the window runs like a confirmed task; then how the repair
// ended, a failure with dpkg's words on demand.
class PackageSystemNotice : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(PackageSystemNotice)

public:
    explicit PackageSystemNotice(QWidget *parent = nullptr);

    // The last look at the package system; a sound one takes a failed repair's words away.
    void setAudit(const DpkgAudit &audit);
    // repairing: the repair waits for the lock or runs (waiting: the former); allowed: no
    // other task is on its way.
    void setRepairState(bool repairing, bool allowed, bool waiting = false);
    // Stays until the user closes it once the system is sound, or until the next repair.
    void setRepairOutcome(const AptOutcome &outcome);

    static QString outcomeText(const AptOutcome &outcome);

Q_SIGNALS:
    void repairRequested();

private:
    void refresh();

    DpkgAudit m_audit;
    bool m_repairing = false;
    bool m_waiting = false;
    bool m_allowed = true;
    bool m_outcomeShown = false;
    bool m_repairFailed = false;
    QLabel *m_text;
    QPushButton *m_repairButton;
    QLabel *m_outcome;
    QPushButton *m_detailsButton;
    QLabel *m_details;
    QPushButton *m_closeButton;
};
