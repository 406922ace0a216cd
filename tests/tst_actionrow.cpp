// SPDX-License-Identifier: GPL-3.0-or-later
// The actions of the shown application read whole: in English and Chinese, at the first-run
// size, the smallest size and maximized, for an installed application and for one that is
// not. CTest runs it at scale 1 and at scale 2.
#include "catalogue.h"
#include "gui/appmanagerwidget.h"
#include "gui/mainwindow.h"

#include <DApplication>
#include <DListView>

DWIDGET_USE_NAMESPACE

#include <QAbstractButton>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

namespace {

const QString dataDir = QStringLiteral(AM_TEST_DATA_DIR "/view");

// Each visible button whose text is not shown whole, or that lies outside the window, with
// what it shows.
QStringList unreadableButtons(MainWindow &window)
{
    QStringList found;
    const QRect inside = window.rect();
    for (QAbstractButton *button : window.findChildren<QAbstractButton *>()) {
        if (!button->isVisible() || button->text().isEmpty())
            continue;
        // The style cuts a text when the button is narrower than the text asks.
        const bool whole = button->width() >= button->sizeHint().width();
        const QRect where(button->mapTo(&window, QPoint(0, 0)), button->size());
        if (!whole || !inside.contains(where))
            found << QStringLiteral("%1 \"%2\": %3 wide of %4, at %5,%6 in %7×%8")
                         .arg(button->objectName(), button->text())
                         .arg(button->width())
                         .arg(button->sizeHint().width())
                         .arg(where.x())
                         .arg(where.y())
                         .arg(inside.width())
                         .arg(inside.height());
    }
    return found;
}

} // namespace

class TestActionRow : public QObject
{
    Q_OBJECT

private:
    SystemPaths m_paths;

private Q_SLOTS:
    void initTestCase() { m_paths = SystemPaths::underRoot(dataDir + QStringLiteral("/root")); }

    void wholeTexts_data()
    {
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("size");
        for (const bool chinese : {false, true}) {
            for (const char *size : {"first-run", "minimum", "maximized"})
                QTest::addRow("%s, %s", chinese ? "zh_CN" : "C", size) << chinese << QString::fromLatin1(size);
        }
    }

    void wholeTexts()
    {
        QFETCH(bool, chinese);
        QFETCH(QString, size);
        if (chinese)
            Catalogue::installChinese();
        const auto english = qScopeGuard([] { Catalogue::removeChinese(); });
        MainWindow window(m_paths);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *count = window.findChild<QLabel *>(QStringLiteral("countLabel"));
        QTRY_VERIFY_WITH_TIMEOUT(!count->text().contains(QStringLiteral("999")), 10000);
        if (size == QLatin1String("minimum")) {
            window.resize(10, 10);
            QTRY_COMPARE(window.size(), window.minimumSize());
        } else if (size == QLatin1String("maximized")) {
            window.showMaximized();
            QTRY_COMPARE(window.frameGeometry(), window.windowHandle()->screen()->availableGeometry());
        }
        // Every application of the fixture: installed ones with and without a command, and
        // those that only a repository offers, each with its own buttons.
        auto *list = window.findChild<DListView *>(QStringLiteral("listView"));
        const int rows = list->model()->rowCount();
        QVERIFY(rows > 5);
        bool sawInstall = false;
        bool sawUninstall = false;
        for (int row = 0; row < rows; ++row) {
            list->setCurrentIndex(list->model()->index(row, 0));
            QApplication::processEvents();
            sawInstall |= window.findChild<QAbstractButton *>(QStringLiteral("installButton"))->isVisible();
            sawUninstall |= window.findChild<QAbstractButton *>(QStringLiteral("uninstallButton"))->isVisible();
            const QStringList unreadable = unreadableButtons(window);
            QVERIFY2(unreadable.isEmpty(), qPrintable(QStringLiteral("row %1 at %2×%3, scale %4:\n")
                                                          .arg(row)
                                                          .arg(window.width())
                                                          .arg(window.height())
                                                          .arg(window.devicePixelRatioF())
                                                      + unreadable.join(QLatin1Char('\n'))));
        }
        QVERIFY(sawInstall && sawUninstall);
    }

    // The buttons and the row's menu offer the same actions for the same package: a package
    // that is not installed can be neither opened, nor removed, nor rebuilt from either.
    void buttonsAndRowMenuAgree()
    {
        MainWindow window(m_paths);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *list = window.findChild<DListView *>(QStringLiteral("listView"));
        QTRY_VERIFY_WITH_TIMEOUT(list->model()->rowCount() > 5, 10000);
        auto *install = window.findChild<QAbstractButton *>(QStringLiteral("installButton"));
        auto *uninstall = window.findChild<QAbstractButton *>(QStringLiteral("uninstallButton"));
        auto *open = window.findChild<QAbstractButton *>(QStringLiteral("openButton"));
        QMenu *more = window.findChild<QPushButton *>(QStringLiteral("moreButton"))->menu();
        int notInstalled = 0;
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            const QModelIndex index = list->model()->index(row, 0);
            list->setCurrentIndex(index);
            // The row's menu, as a right click opens it.
            QMetaObject::invokeMethod(list, "customContextMenuRequested",
                                      Q_ARG(QPoint, list->visualRect(index).center()));
            QMenu *rowMenu = nullptr;
            QTRY_VERIFY((rowMenu = window.findChild<QMenu *>(QStringLiteral("rowMenu"))) != nullptr);
            const auto entry = [](QMenu *menu, const char *name) {
                for (QAction *action : menu->actions()) {
                    if (action->objectName() == QLatin1String(name))
                        return action;
                }
                return static_cast<QAction *>(nullptr);
            };
            const bool installed = uninstall->isVisible();
            notInstalled += installed ? 0 : 1;
            for (QMenu *menu : {rowMenu, more}) {
                QCOMPARE(entry(menu, "openAction")->isEnabled(), open->isEnabled());
                QCOMPARE(entry(menu, "uninstallAction")->isEnabled(), uninstall->isVisible() && uninstall->isEnabled());
                QCOMPARE(entry(menu, "installAction")->isEnabled(), install->isVisible() && install->isEnabled());
                QCOMPARE(entry(menu, "offlineBuildAction")->isEnabled(), installed);
            }
            if (!installed)
                QVERIFY(!open->isEnabled());
            rowMenu->close();
            QTRY_VERIFY(!window.findChild<QMenu *>(QStringLiteral("rowMenu")));
        }
        QVERIFY(notInstalled > 0);
    }
};

int main(int argc, char **argv)
{
    DApplication app(argc, argv);
    app.setAttribute(Qt::AA_UseHighDpiPixmaps);
    app.setQuitOnLastWindowClosed(false);
    TestActionRow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_actionrow.moc"
