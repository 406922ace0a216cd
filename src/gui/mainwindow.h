// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "systempaths.h"

#include <DBlurEffectWidget>
#include <DMainWindow>

class AppManagerWidget;

class MainWindow : public Dtk::Widget::DMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY(MainWindow)

public:
    explicit MainWindow(QWidget *parent = nullptr);
    // The same window over other system paths (tests give a fixture tree).
    explicit MainWindow(const SystemPaths &paths, QWidget *parent = nullptr);
    ~MainWindow() override;

    AppManagerWidget *appManagerWidget() const { return m_appManagerWidget; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    Dtk::Widget::DBlurEffectWidget *m_blurEffectWidget = nullptr;
    AppManagerWidget *m_appManagerWidget = nullptr;
};
