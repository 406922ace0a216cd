// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QPushButton;

// Under the list of leftovers: one button for what nothing needs any more, one for the
// configuration that removed packages left; each is off when there is nothing of its kind.
class LeftoversBar : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(LeftoversBar)

public:
    explicit LeftoversBar(QWidget *parent = nullptr);

    void setCounts(int notNeeded, int configurationLeft);
    // Off while another change to the package system is under way.
    void setIdle(bool idle);

Q_SIGNALS:
    void removeNotNeededRequested();
    void purgeConfigurationRequested();

private:
    void updateButtons();

    QPushButton *m_removeButton;
    QPushButton *m_purgeButton;
    int m_notNeeded = 0;
    int m_configurationLeft = 0;
    bool m_idle = true;
};
