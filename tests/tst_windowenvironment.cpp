// SPDX-License-Identifier: GPL-3.0-or-later
// The window on any desktop: it fits the screen at any scale factor, shows icons whatever the
// icon theme lacks and draws them for the screen's scale, reads English without a catalogue
// and Chinese with the zh_CN one, names its controls for screen readers, and keeps its size,
// split, theme and category for the next run. CTest runs it at scale 1 and at scale 2.
#include "catalogue.h"
#include "catalogue/applistmodel.h"
#include "gui/appmanagerwidget.h"
#include "gui/mainwindow.h"
#include "gui/programicons.h"
#include "gui/widgets/elidedlabel.h"
#include "io/usersettings.h"
#include "readertestutil.h"
#include "tooltiptext.h"
#include "worker/appmanagermodel.h"

#include <DApplication>
#include <DGuiApplicationHelper>
#include <DTitlebar>

DGUI_USE_NAMESPACE
DWIDGET_USE_NAMESPACE

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTextDocument>
#include <QtTest>

namespace {

const QString dataDir = QStringLiteral(AM_TEST_DATA_DIR "/view");

QImage picture(const QIcon &icon)
{
    return icon.pixmap(QSize(30, 30)).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Every text of the window a user reads or hears, one line per control, in name order.
QString windowTexts(MainWindow &window)
{
    QStringList lines{QStringLiteral("window title: ") + window.windowTitle()};
    for (const QWidget *widget : window.appManagerWidget()->findChildren<QWidget *>()) {
        if (widget->objectName().isEmpty())
            continue;
        QStringList parts;
        auto add = [&parts](const char *what, const QString &text) {
            if (!text.isEmpty())
                parts << QLatin1String(what) + QLatin1Char('=') + text;
        };
        if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
            add("text", button->text());
        if (const auto *label = qobject_cast<const QLabel *>(widget))
            add("text", label->text());
        if (const auto *edit = qobject_cast<const QLineEdit *>(widget))
            add("placeholder", edit->placeholderText());
        if (const auto *menu = qobject_cast<const QMenu *>(widget)) {
            for (const QAction *action : menu->actions())
                add("entry", action->text());
        }
        // A cut label's tooltip is its text again, and depends on the room it has. A tooltip
        // is recorded as the user reads it, markup or not.
        if (!qobject_cast<const ElidedLabel *>(widget))
            add("tooltip", ToolTipText::shown(widget->toolTip()));
        add("accessible", widget->accessibleName());
        if (!parts.isEmpty())
            lines << widget->objectName() + QStringLiteral(": ") + parts.join(QStringLiteral(" | "));
    }
    std::sort(lines.begin() + 1, lines.end());
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void clearKeptState()
{
    QSettings(QStringLiteral("zelk"), QStringLiteral("zelk-app-manager")).clear();
}

} // namespace

class TestWindowEnvironment : public QObject
{
    Q_OBJECT

private:
    SystemPaths m_paths;

    static QLabel *counter(MainWindow &window) { return window.findChild<QLabel *>(QStringLiteral("countLabel")); }

    static QAction *category(MainWindow &window, int index)
    {
        return window.findChild<QMenu *>(QStringLiteral("categoryMenu"))->actions().at(index);
    }

    static void waitForList(MainWindow &window)
    {
        // The counter's first text names 999 applications; the list's names how many it has.
        QTRY_VERIFY_WITH_TIMEOUT(!counter(window)->text().contains(QStringLiteral("999")), 10000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_paths = SystemPaths::underRoot(dataDir + QStringLiteral("/root"));
        QIcon::setThemeSearchPaths({dataDir + QStringLiteral("/icons")});
    }

    void init()
    {
        clearKeptState();
        QIcon::setThemeName(QStringLiteral("zelk-test"));
    }

    // The minimum and the first size leave room on the screen's available area, whatever the
    // scale factor; maximized, the window takes that area.
    void fitsTheScreen()
    {
        MainWindow window(m_paths);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect available = window.windowHandle()->screen()->availableGeometry();
        QVERIFY2(window.minimumWidth() < available.width() && window.minimumHeight() < available.height(),
                 qPrintable(QStringLiteral("minimum %1×%2 on %3×%4")
                                .arg(window.minimumWidth())
                                .arg(window.minimumHeight())
                                .arg(available.width())
                                .arg(available.height())));
        QVERIFY(window.width() <= available.width() && window.height() <= available.height());
        window.showMaximized();
        QTRY_COMPARE(window.frameGeometry(), available);
        window.showNormal();
        window.resize(10, 10);
        QTRY_COMPARE(window.size(), window.minimumSize());
    }

    void fittingSize_data()
    {
        QTest::addColumn<QSize>("available");
        QTest::addColumn<QSize>("fitted");
        QTest::newRow("room for the design size") << QSize(1920, 1040) << QSize(1000, 600);
        QTest::newRow("1600×1000 at scale 2") << QSize(800, 468) << QSize(784, 420);
        QTest::newRow("a low screen") << QSize(1366, 600) << QSize(1000, 552);
        QTest::newRow("nothing left") << QSize(10, 10) << QSize(1, 1);
    }

    void fittingSize()
    {
        QFETCH(QSize, available);
        QTEST(MainWindow::fittingSize(QSize(1000, 600), available), "fitted");
    }

    // The theme's icon where it has one; the bundle's where it lacks it. Never an empty button.
    void iconsWhateverTheThemeLacks_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<bool>("themeHasReload");
        QTest::newRow("a theme without ukuu") << QStringLiteral("zelk-test") << false;
        QTest::newRow("a theme with ukuu") << QStringLiteral("zelk-reload") << true;
        QTest::newRow("no theme at all") << QStringLiteral("zelk-absent") << false;
    }

    void iconsWhateverTheThemeLacks()
    {
        QFETCH(QString, theme);
        QFETCH(bool, themeHasReload);
        QIcon::setThemeName(theme);
        MainWindow window(m_paths);
        const QIcon reload = window.findChild<QPushButton *>(QStringLiteral("reloadButton"))->icon();
        QVERIFY(!reload.isNull());
        const QImage shown = picture(reload);
        QVERIFY(shown.pixelColor(15, 15).alpha() > 0 || shown.pixelColor(5, 15).alpha() > 0);
        const QImage bundled = picture(QIcon(QStringLiteral(":/icons/fallback/view-refresh.svg")));
        QCOMPARE(shown == bundled, !themeHasReload);
        QVERIFY(!window.findChild<QPushButton *>(QStringLiteral("categoryButton"))->icon().isNull());
        // An application whose icon the theme lacks shows the icon of applications without one.
        AppIconCache &icons = window.findChild<AppManagerWidget *>()->model()->getListViewModel()->icons();
        QVERIFY(!icons.icon(QStringLiteral("zelk-no-such-icon")).isNull());
        QCOMPARE(picture(icons.icon(QStringLiteral("zelk-no-such-icon"))), picture(ProgramIcons::executable()));
        QVERIFY(!window.windowIcon().isNull() || !QApplication::windowIcon().isNull()
                || !window.titlebar()->findChildren<QLabel *>().isEmpty());
    }

    // Pixmaps are drawn for the screen's scale, not scaled up from 1×.
    void iconsDrawnForTheScale()
    {
        // The bundle's icons are drawings: at any scale they have the pixels for it (the
        // fixture theme's pictures have 48×48 only).
        QIcon::setThemeName(QStringLiteral("zelk-absent"));
        MainWindow window(m_paths);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        waitForList(window);
        const qreal scale = window.devicePixelRatioF();
        const QPixmap header = window.findChild<QLabel *>(QStringLiteral("iconLabel"))->pixmap(Qt::ReturnByValue);
        QVERIFY2(!header.isNull(),
                 "the bundle's SVG icon drew nothing: DTK's icon engine (dde-qt5integration) draws SVG "
                 "through librsvg, which it loads at run time: is librsvg2-2 installed?");
        QCOMPARE(header.devicePixelRatio(), scale);
        QCOMPARE(header.size(), QSize(40, 40) * scale);
        const QPixmap reload = window.findChild<QPushButton *>(QStringLiteral("reloadButton"))
                                   ->icon()
                                   .pixmap(window.windowHandle(), QSize(30, 30));
        QCOMPARE(reload.size(), QSize(30, 30) * scale);
    }

    void texts_data()
    {
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("expected");
        QTest::newRow("C") << false << readText(dataDir + QStringLiteral("/window-texts-C.txt"));
        QTest::newRow("zh_CN") << true << readText(dataDir + QStringLiteral("/window-texts-zh_CN.txt"));
    }

    void texts()
    {
        QFETCH(bool, chinese);
        QFETCH(QString, expected);
        if (chinese)
            Catalogue::installChinese();
        const auto english = qScopeGuard([] { Catalogue::removeChinese(); });
        MainWindow window(m_paths);
        window.show();
        waitForList(window);
        QCOMPARE(windowTexts(window), expected);
    }

    // Every control and pane has a name a screen reader can say.
    void accessibleNames()
    {
        MainWindow window(m_paths);
        window.show();
        waitForList(window);
        QStringList unnamed;
        for (QWidget *widget : window.findChildren<QWidget *>()) {
            const bool control = (widget->focusPolicy() & Qt::TabFocus) && widget->isVisibleTo(&window);
            const bool pane =
                QStringList{QStringLiteral("listView"),  QStringLiteral("countLabel"), QStringLiteral("iconLabel"),
                            QStringLiteral("nameLabel"), QStringLiteral("infoEdit"),   QStringLiteral("fileListView")}
                    .contains(widget->objectName());
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
            if ((control || pane) && (!accessible || accessible->text(QAccessible::Name).isEmpty()))
                unnamed << QLatin1String(widget->metaObject()->className()) + QLatin1Char(' ') + widget->objectName();
        }
        QCOMPARE(unnamed, QStringList());

        // DTK's accessibility names what has no name after its class ("DMainWindow",
        // "DTitlebarIconLabel"), which a screen reader would read out: the window, its title bar,
        // the title bar's icon and title, and the menus have names of their own.
        QList<QObject *> parts{&window, window.titlebar(), window.titlebar()->menu(),
                               window.findChild<QMenu *>(QStringLiteral("categoryMenu"))};
        for (QWidget *widget : window.titlebar()->findChildren<QWidget *>()) {
            const QByteArray className = widget->metaObject()->className();
            if (className == "Dtk::Widget::DIconButton" || className == "Dtk::Widget::DLabel")
                parts << widget;
        }
        QStringList named;
        for (QObject *part : qAsConst(parts)) {
            QVERIFY(part);
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(part);
            QVERIFY(accessible);
            named << QLatin1String(part->metaObject()->className()) + QStringLiteral(": ")
                         + accessible->text(QAccessible::Name);
        }
        named.sort();
        QCOMPARE(named, (QStringList{QStringLiteral("Dtk::Widget::DIconButton: App Manager"),
                                     QStringLiteral("Dtk::Widget::DLabel: App Manager"),
                                     QStringLiteral("Dtk::Widget::DTitlebar: Title bar"),
                                     QStringLiteral("MainWindow: App Manager"),
                                     QStringLiteral("QMenu: Display category"), QStringLiteral("QMenu: Menu")}));
    }

    // Size, split, theme and category come back at the next start.
    void stateKeptOverARestart()
    {
        // At scale 2 the offscreen screen (400×300) has no room for the content: the split
        // is squeezed there whatever was kept.
        const bool roomForTheSplit = QGuiApplication::primaryScreen()->availableGeometry().width() >= 600;
        QList<int> split;
        QSize chosen;
        {
            MainWindow window(m_paths);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            waitForList(window);
            // Between the smallest and the largest the screen has room for.
            const QSize room = window.windowHandle()->screen()->availableGeometry().size();
            chosen = (window.minimumSize() + room) / 2 - QSize(8, 8);
            window.resize(chosen);
            QTRY_COMPARE(window.size(), chosen);
            category(window, 1)->trigger();
            QTRY_VERIFY(category(window, 1)->isChecked());

            // Dragging the handle, as a user does.
            auto *splitter = window.findChild<QSplitter *>(QStringLiteral("splitter"));
            QSplitterHandle *handle = splitter->handle(1);
            const QPoint from = handle->rect().center();
            QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, from);
            QMouseEvent move(QEvent::MouseMove, from + QPoint(-30, 0), handle->mapToGlobal(from + QPoint(-30, 0)),
                             Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(handle, &move);
            QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, from + QPoint(-30, 0));
            split = splitter->sizes();

            // As the title bar's theme menu sets it.
            DGuiApplicationHelper::instance()->setPaletteType(DGuiApplicationHelper::DarkType);
            window.close();
        }
        // With no window to keep it, so that the next one must take the theme from the settings.
        DGuiApplicationHelper::instance()->setPaletteType(DGuiApplicationHelper::LightType);

        MainWindow again(m_paths);
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QCOMPARE(again.size(), chosen);
        QCOMPARE(DGuiApplicationHelper::instance()->paletteType(), DGuiApplicationHelper::DarkType);
        QTRY_VERIFY_WITH_TIMEOUT(category(again, 1)->isChecked(), 10000);
        QTRY_VERIFY(counter(again)->text().startsWith(category(again, 1)->text()));
        if (roomForTheSplit)
            QTRY_COMPARE(again.findChild<QSplitter *>(QStringLiteral("splitter"))->sizes(), split);
        DGuiApplicationHelper::instance()->setPaletteType(DGuiApplicationHelper::UnknownType);
    }

    // A kept split is taken only as the widths of the two panes side by side: a state saying
    // otherwise would stick, a vertical split or a pane collapsed to nothing.
    void keptSplitChecked_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QList<int>>("sizes");
        QTest::addColumn<bool>("collapsible");
        QTest::newRow("vertical") << int(Qt::Vertical) << QList<int>{200, 300} << false;
        QTest::newRow("a pane collapsed") << int(Qt::Horizontal) << QList<int>{0, 500} << true;
        QTest::newRow("three panes") << int(Qt::Horizontal) << QList<int>{100, 100, 100} << false;
        QTest::newRow("no state") << 0 << QList<int>() << false;
    }

    void keptSplitChecked()
    {
        QFETCH(int, orientation);
        QFETCH(QList<int>, sizes);
        QFETCH(bool, collapsible);
        QByteArray state = "not a state";
        if (orientation != 0) {
            QSplitter kept{Qt::Orientation(orientation)};
            for (int pane = 0; pane < sizes.size(); ++pane)
                kept.addWidget(new QWidget(&kept));
            kept.setChildrenCollapsible(collapsible);
            kept.setSizes(sizes);
            state = kept.saveState();
        }
        UserSettings().setSplitterState(state);

        MainWindow window(m_paths);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        waitForList(window);
        // The kept split is set once the content is laid out, a turn of the event loop later.
        QCoreApplication::processEvents();
        auto *splitter = window.findChild<QSplitter *>(QStringLiteral("splitter"));
        QCOMPARE(splitter->orientation(), Qt::Horizontal);
        QVERIFY(!splitter->childrenCollapsible());
        for (const int size : splitter->sizes())
            QVERIFY2(size > 0, qPrintable(QString::number(size)));
    }
};

int main(int argc, char **argv)
{
    DApplication app(argc, argv);
    app.setAttribute(Qt::AA_UseHighDpiPixmaps);
    app.setQuitOnLastWindowClosed(false);
    TestWindowEnvironment test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowenvironment.moc"
