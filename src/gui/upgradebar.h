// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// Under the list of what can be upgraded: "Upgrade" for the chosen rows, "Upgrade all", and
// what the buttons would take.
class UpgradeBar : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(UpgradeBar)

public:
    explicit UpgradeBar(QWidget *parent);

    // chosen: the selected rows that can be upgraded; offered: all that can; busy: a task is on
    // its way. busyText: the words of the button whose task it is ("Waiting…", "Upgrading…"),
    // empty when it is none of theirs or only planned; ofAll: that button is "Upgrade all".
    void setState(int chosen, int offered, bool busy, const QString &busyText = QString(), bool ofAll = false);

    QPushButton *upgradeButton() const { return m_upgrade; }
    QPushButton *upgradeAllButton() const { return m_upgradeAll; }

Q_SIGNALS:
    void upgradeChosenRequested();
    void upgradeAllRequested();

private:
    QPushButton *m_upgrade;
    QPushButton *m_upgradeAll;
};
