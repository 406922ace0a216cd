// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/upgradebar.h"

#include <QHBoxLayout>
#include <QPushButton>

// Turns clicks on its two buttons into signals and leaves the upgrading to whoever is connected.
// The bar stores no counts: setState works out labels, tooltips and enabled states afresh from its
// arguments.
UpgradeBar::UpgradeBar(QWidget *parent)
    : QWidget(parent)
    , m_upgrade(new QPushButton(tr("Upgrade"), this))
    , m_upgradeAll(new QPushButton(tr("Upgrade all"), this))
{
    setObjectName(QStringLiteral("upgradeBar"));
    m_upgrade->setObjectName(QStringLiteral("upgradeButton"));
    m_upgradeAll->setObjectName(QStringLiteral("upgradeAllButton"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_upgrade);
    layout->addWidget(m_upgradeAll);
    layout->addStretch(1);
    connect(m_upgrade, &QPushButton::clicked, this, &UpgradeBar::upgradeChosenRequested);
    connect(m_upgradeAll, &QPushButton::clicked, this, &UpgradeBar::upgradeAllRequested);
    setState(0, 0, false);
}

void UpgradeBar::setState(int chosen, int offered, bool busy, const QString &busyText, bool ofAll)
{
    m_upgrade->setEnabled(!busy && chosen > 0);
    m_upgradeAll->setEnabled(!busy && offered > 0);
    // Only one button takes busyText; the other goes back to its own words. With "Waiting…" and
    // ofAll true, m_upgradeAll reads "Waiting…" and m_upgrade reads "Upgrade".
    m_upgrade->setText(!busyText.isEmpty() && !ofAll ? busyText : tr("Upgrade"));
    m_upgradeAll->setText(!busyText.isEmpty() && ofAll ? busyText : tr("Upgrade all"));
    // Depends on the counts alone, not on busy: chosen 0 with offered 5 asks for a choice, 0 with
    // 0 says there is nothing.
    m_upgrade->setToolTip(chosen > 0    ? tr("Upgrades the %n chosen package(s).", nullptr, chosen)
                          : offered > 0 ? tr("Choose the packages to upgrade (Ctrl or Shift for several).")
                                        : tr("Nothing can be upgraded."));
    m_upgradeAll->setToolTip(
        offered > 0 ? tr("Upgrades all %n package(s) that can be upgraded; held packages stay.", nullptr, offered)
                    : tr("Nothing can be upgraded."));
}
