// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/mainwindow.h"

#include "gui/appmanagerwidget.h"
#include "gui/packagefileopener.h"
#include "gui/programicons.h"
#include "io/usersettings.h"

#include <DFrame>
#include <DGuiApplicationHelper>
#include <DIconButton>
#include <DLabel>
#include <DPlatformHandle>
#include <DTitlebar>
#include <DWindowCloseButton>
#include <DWindowManagerHelper>
#include <DWindowMaxButton>
#include <DWindowMinButton>
#include <DWindowOptionButton>

#include <QAction>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QMenu>
#include <QScreen>
#include <QWindow>

DGUI_USE_NAMESPACE
DWIDGET_USE_NAMESPACE

namespace {

// The size the window is laid out for, where the screen has room for it.
const QSize designSize(1000, 600);
// What a window manager's frame may add around the window: borders and its title bar.
const QSize frameAllowance(16, 48);

} // namespace

QSize MainWindow::fittingSize(const QSize &size, const QSize &available)
{
    return size.boundedTo(available - frameAllowance).expandedTo(QSize(1, 1));
}

MainWindow::MainWindow(QWidget *parent)
    : MainWindow(SystemPaths::system(), parent)
{
}

MainWindow::MainWindow(const SystemPaths &paths, QWidget *parent)
    : DMainWindow(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setTitlebarShadowEnabled(false);
    setFocusPolicy(Qt::ClickFocus);

    titlebar()->setIcon(ProgramIcons::program());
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
    m_appManagerWidget->keepStateBetweenRuns();
    layout->addWidget(m_appManagerWidget);

    // The window's menu (theme, about, quit: DTK adds its own entries to it) also fetches the
    // lists and opens package files to install them.
    QMenu *menu = titlebar()->menu();
    if (!menu) {
        menu = new QMenu(titlebar());
        titlebar()->setMenu(menu);
    }
    menu->addAction(m_appManagerWidget->fetchListsAction());
    menu->addAction(m_appManagerWidget->packageFiles()->chooseAction());
    setAcceptDrops(true);

    addHistoryToMenu();
    nameForScreenReaders();
    // Without DTK's own window decoration the window manager draws a title bar already; DTK's
    // would be a second one. Its menu button (theme, about, quit) moves into the header.
    if (!DPlatformHandle::isDXcbPlatform() && !DWindowManagerHelper::instance()->hasNoTitlebar()) {
        if (auto *option = titlebar()->findChild<DWindowOptionButton *>())
            m_appManagerWidget->placeWindowMenuButton(option);
        // DTK shows its title bar again when the window shows; at no height it takes no room.
        titlebar()->setFixedHeight(0);
        titlebar()->hide();
        setWindowTitle(tr("App Manager"));
    }

    const QScreen *screen = QGuiApplication::primaryScreen();
    fitToScreen(screen);
    const UserSettings settings;
    if (!restoreGeometry(settings.windowGeometry()) && screen)
        resize(fittingSize(designSize, screen->availableGeometry().size()));
    m_blurEffectWidget->setFixedSize(size());
    // The theme picked in the title bar's menu, kept for the next run.
    DGuiApplicationHelper *helper = DGuiApplicationHelper::instance();
    helper->setPaletteType(DGuiApplicationHelper::ColorType(settings.theme()));
    connect(helper, &DGuiApplicationHelper::paletteTypeChanged, this,
            [](DGuiApplicationHelper::ColorType type) { UserSettings().setTheme(int(type)); });
}

void MainWindow::addHistoryToMenu()
{
    QMenu *menu = titlebar()->menu();
    if (!menu) {
        menu = new QMenu(titlebar());
        titlebar()->setMenu(menu);
    }
    auto *history = new QAction(tr("History of package changes…"), menu);
    history->setObjectName(QStringLiteral("historyAction"));
    // Shown in the menu; the window's own shortcut acts while the menu is closed.
    history->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_H));
    history->setShortcutContext(Qt::WidgetShortcut);
    connect(history, &QAction::triggered, m_appManagerWidget, &AppManagerWidget::showHistory);
    menu->addAction(history);
}

void MainWindow::nameForScreenReaders()
{
    // DTK's accessibility names what has no name after its class ("DMainWindow").
    setAccessibleName(tr("App Manager"));
    titlebar()->setAccessibleName(tr("Title bar"));
    if (QMenu *menu = titlebar()->menu())
        menu->setAccessibleName(tr("Menu"));
    for (QWidget *part : titlebar()->findChildren<QWidget *>()) {
        // The icon and the title (exact classes: the window buttons derive from DIconButton).
        const QByteArray className = part->metaObject()->className();
        if (className == DIconButton::staticMetaObject.className() || className == DLabel::staticMetaObject.className())
            part->setAccessibleName(tr("App Manager"));
        else if (qobject_cast<DWindowOptionButton *>(part))
            part->setAccessibleName(tr("Menu"));
        else if (qobject_cast<DWindowMinButton *>(part))
            part->setAccessibleName(tr("Minimize"));
        else if (qobject_cast<DWindowMaxButton *>(part))
            part->setAccessibleName(tr("Maximize"));
        else if (qobject_cast<DWindowCloseButton *>(part))
            part->setAccessibleName(tr("Close"));
    }
}

void MainWindow::fitToScreen(const QScreen *screen)
{
    if (!screen)
        return;
    // At a scale factor of 2 a 1600×1000 screen has room for 800×500: the window must fit
    // it, title bar and buttons included, and be able to be maximized.
    const QSize available = screen->availableGeometry().size();
    setMinimumSize(fittingSize(designSize, available));
    if (width() > available.width() || height() > available.height())
        resize(fittingSize(size(), available));
}

void MainWindow::showEvent(QShowEvent *event)
{
    DMainWindow::showEvent(event);
    if (QWindow *window = windowHandle()) {
        fitToScreen(window->screen());
        connect(window, &QWindow::screenChanged, this, &MainWindow::fitToScreen, Qt::UniqueConnection);
    }
}

MainWindow::~MainWindow() = default;

void MainWindow::openPackageFile(const QString &path)
{
    m_appManagerWidget->packageFiles()->open(path);
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    if (!PackageFileOpener::droppedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent *event)
{
    const QString path = PackageFileOpener::droppedFile(event->mimeData());
    if (path.isEmpty())
        return;
    event->acceptProposedAction();
    openPackageFile(path);
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    DMainWindow::resizeEvent(event);
    m_blurEffectWidget->setFixedSize(width(), height());
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    UserSettings().setWindowGeometry(saveGeometry());
    QWidget::closeEvent(event);
    QCoreApplication::exit(0);
}
