// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "io/systempaths.h"

#include <DBlurEffectWidget>
#include <DMainWindow>

class AppManagerWidget;
class QScreen;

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
    // Shows what the package file is and offers to install it (the command line's file).
    void openPackageFile(const QString &path);

    // size made to fit a screen's available area, room left for a window manager's frame.
    static QSize fittingSize(const QSize &size, const QSize &available);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // A package file dropped on the window is opened to install it.
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // The minimum and the size bounded by the screen the window is on.
    void fitToScreen(const QScreen *screen);
    void nameForScreenReaders();
    // The history of package changes, in the window's menu.
    void addHistoryToMenu();

    Dtk::Widget::DBlurEffectWidget *m_blurEffectWidget = nullptr;
    AppManagerWidget *m_appManagerWidget = nullptr;
};
