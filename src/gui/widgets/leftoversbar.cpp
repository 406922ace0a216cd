// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/widgets/leftoversbar.h"

#include <QPushButton>
#include <QVBoxLayout>

// Keeps two counts and an idle flag, and rebuilds both buttons from them after either setter runs,
// so setCounts and setIdle may come in any order. Clicks leave as signals; nothing is removed
// here.
LeftoversBar::LeftoversBar(QWidget *parent)
    : QWidget(parent)
    , m_removeButton(new QPushButton(this))
    , m_purgeButton(new QPushButton(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 0, 10, 0);
    m_removeButton->setObjectName(QStringLiteral("removeNotNeededButton"));
    m_purgeButton->setObjectName(QStringLiteral("purgeConfigurationButton"));
    layout->addWidget(m_removeButton);
    layout->addWidget(m_purgeButton);
    connect(m_removeButton, &QPushButton::clicked, this, &LeftoversBar::removeNotNeededRequested);
    connect(m_purgeButton, &QPushButton::clicked, this, &LeftoversBar::purgeConfigurationRequested);
    // The buttons were made without text; this gives them their first labels, disabled at zero.
    updateButtons();
}

void LeftoversBar::setCounts(int notNeeded, int configurationLeft)
{
    m_notNeeded = notNeeded;
    m_configurationLeft = configurationLeft;
    updateButtons();
}

void LeftoversBar::setIdle(bool idle)
{
    m_idle = idle;
    updateButtons();
}

void LeftoversBar::updateButtons()
{
    m_removeButton->setText(tr("Remove all that nothing needs (%1)").arg(m_notNeeded));
    m_purgeButton->setText(tr("Purge leftover configuration (%1)").arg(m_configurationLeft));
    // With 3 not needed and 0 configurations, only this button is on when idle; otherwise both are
    // off, their labels still showing the counts.
    m_removeButton->setEnabled(m_idle && m_notNeeded > 0);
    m_purgeButton->setEnabled(m_idle && m_configurationLeft > 0);
}
