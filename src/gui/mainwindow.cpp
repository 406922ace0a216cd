// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow.h"

#include "appmanagerwidget.h"

#include <DFrame>
#include <DTitlebar>

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QIcon>

DWIDGET_USE_NAMESPACE

MainWindow::MainWindow(QWidget *parent)
    : MainWindow(SystemPaths::system(), parent)
{
}

MainWindow::MainWindow(const SystemPaths &paths, QWidget *parent)
    : DMainWindow(parent)
{
    setMinimumSize(1000, 600);
    setAttribute(Qt::WA_TranslucentBackground);
    setTitlebarShadowEnabled(false);
    setFocusPolicy(Qt::ClickFocus);

    titlebar()->setIcon(QIcon::fromTheme(QStringLiteral("chromium-app-list")));
    titlebar()->setTitle(tr("App Manager"));
    titlebar()->setFixedHeight(40);
    titlebar()->setBackgroundTransparent(true);

    m_blurEffectWidget = new DBlurEffectWidget(this);
    m_blurEffectWidget->setObjectName(QStringLiteral("blurEffectWidget"));
    m_blurEffectWidget->setBlendMode(DBlurEffectWidget::BehindWindowBlend);
    m_blurEffectWidget->setMaskAlpha(30);
    m_blurEffectWidget->setFixedSize(size());
    m_blurEffectWidget->lower();

    auto *frame = new DFrame(this);
    frame->setContentsMargins(3, 0, 3, 3);
    setCentralWidget(frame);

    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    frame->setLayout(layout);

    m_appManagerWidget = new AppManagerWidget(paths, this);
    layout->addWidget(m_appManagerWidget);
}

MainWindow::~MainWindow() = default;

void MainWindow::resizeEvent(QResizeEvent *event)
{
    DMainWindow::resizeEvent(event);
    m_blurEffectWidget->setFixedSize(width(), height());
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    QCoreApplication::exit(0);
}
