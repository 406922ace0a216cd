// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue.h"
#include "gui/appmanagerwidget.h"
#include "gui/dialogs/aptplandialog.h"
#include "gui/mainwindow.h"
#include "gui/programcatalogues.h"

#include <DApplication>
#include <DBlurEffectWidget>
#include <DPlatformHandle>
#include <DTitlebar>
#include <DWindowOptionButton>

// DTK's qApp names DApplication unqualified; QtTest's headers use qApp.
DGUI_USE_NAMESPACE
DWIDGET_USE_NAMESPACE

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QtTest>

class TestMainWindow : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_root;
    SystemPaths m_paths;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        m_paths = SystemPaths::underRoot(m_root.path());
        // DTK looks for the catalogue in translations/ of the working folder too, where the
        // build puts it beside the program: run from there, wherever this was started.
        QVERIFY(QDir::setCurrent(QStringLiteral(AM_BINARY_DIR "/src")));
    }

    void windowSettings()
    {
        Catalogue::installChinese();
        const auto english = qScopeGuard([] { Catalogue::removeChinese(); });
        MainWindow window(m_paths);
        // 1000×600 where the screen has room (the offscreen screen is 800×600).
        QCOMPARE(
            window.minimumSize(),
            MainWindow::fittingSize(QSize(1000, 600), QGuiApplication::primaryScreen()->availableGeometry().size()));
        QVERIFY(window.testAttribute(Qt::WA_TranslucentBackground));
        QCOMPARE(window.focusPolicy(), Qt::ClickFocus);
        // DTK's 40-pixel title bar is drawn where DTK decorates the window itself (its platform
        // plugin); elsewhere, here too, the window manager's title bar is the only one: DTK's
        // takes no room, the title goes to the window manager and the menu button to the header.
        if (DPlatformHandle::isDXcbPlatform()) {
            QCOMPARE(window.titlebar()->height(), 40);
        } else {
            QCOMPARE(window.titlebar()->height(), 0);
            QCOMPARE(window.windowTitle(), QStringLiteral("应用管理器"));
            auto *menuButton = window.findChild<DWindowOptionButton *>();
            QVERIFY(menuButton);
            QVERIFY(window.appManagerWidget()->isAncestorOf(menuButton));
        }
        QVERIFY(window.appManagerWidget());
        // the window's menu fetches the lists, in the catalogue's words
        QVERIFY(window.titlebar()->menu());
        QVERIFY(window.titlebar()->menu()->actions().contains(window.appManagerWidget()->fetchListsAction()));
        QCOMPARE(window.appManagerWidget()->fetchListsAction()->text(), QStringLiteral("获取软件源列表"));
        QCOMPARE(window.appManagerWidget()->parentWidget(), window.centralWidget());
        QCOMPARE(window.centralWidget()->contentsMargins(), QMargins(3, 0, 3, 3));
    }

    void cannotShrinkBelowMinimum()
    {
        MainWindow window(m_paths);
        window.show();
        window.resize(400, 300);
        QCoreApplication::processEvents();
        QCOMPARE(window.size(), window.minimumSize());
    }

    void backdropCoversTheWindow_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("grown") << QSize(1200, 800);
        QTest::newRow("shrunk to the minimum") << QSize(1000, 600);
        QTest::newRow("wide") << QSize(1600, 650);
    }

    void backdropCoversTheWindow()
    {
        QFETCH(QSize, size);
        MainWindow window(m_paths);
        auto *backdrop = window.findChild<DBlurEffectWidget *>(QStringLiteral("blurEffectWidget"));
        QVERIFY(backdrop);
        QCOMPARE(backdrop->size(), window.size());
        QCOMPARE(backdrop->blendMode(), DBlurEffectWidget::BehindWindowBlend);
        QCOMPARE(backdrop->maskAlpha(), quint8(30));
        window.show();
        window.resize(size);
        QTRY_COMPARE(window.size(), size);
        QCOMPARE(backdrop->size(), size);
        QCOMPARE(backdrop->pos(), QPoint(0, 0));
    }

    void closingEndsTheEventLoopWithZero()
    {
        MainWindow window(m_paths);
        window.show();
        QTimer::singleShot(200, &window, &QWidget::close);
        QCOMPARE(QCoreApplication::exec(), 0);
    }

    // The catalogue of the build tree, found like the installed one.
    void displayNameTranslation_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no catalogue for fr_FR") << QStringLiteral("fr_FR") << QStringLiteral("App Manager");
        QTest::newRow("zh_CN") << QStringLiteral("zh_CN") << QStringLiteral("应用管理器");
    }

    void displayNameTranslation()
    {
        QFETCH(QString, locale);
        QFETCH(QString, expected);
        auto *app = qobject_cast<DApplication *>(QCoreApplication::instance());
        QVERIFY(app);
        app->loadTranslator(QList<QLocale>() << QLocale(locale));
        QCOMPARE(QObject::tr("App Manager"), expected);
    }

    // The sources' "%n package(s)" in the words of each language; English (C and any
    // language without a catalogue read it) has a singular. The catalogue loaded last wins,
    // so the Chinese row comes last.
    void countedTexts_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("one");
        QTest::addColumn<QString>("two");
        QTest::newRow("C") << QStringLiteral("C") << QStringLiteral("Upgrade 1 package?")
                           << QStringLiteral("Upgrade 2 packages?");
        QTest::newRow("en_GB") << QStringLiteral("en_GB") << QStringLiteral("Upgrade 1 package?")
                               << QStringLiteral("Upgrade 2 packages?");
        QTest::newRow("no catalogue for fr_FR")
            << QStringLiteral("fr_FR") << QStringLiteral("Upgrade 1 package?") << QStringLiteral("Upgrade 2 packages?");
        QTest::newRow("zh_CN") << QStringLiteral("zh_CN") << QStringLiteral("升级 1 个软件包？")
                               << QStringLiteral("升级 2 个软件包？");
    }

    void countedTexts()
    {
        QFETCH(QString, locale);
        auto *app = qobject_cast<DApplication *>(QCoreApplication::instance());
        QVERIFY(app);
        ProgramCatalogues::install(*app, QLocale(locale));
        AptPlan plan;
        plan.upgraded.append({QStringLiteral("zz-app"), QStringLiteral("1.0"), QStringLiteral("2.0")});
        QTEST(AptPlanDialog(AptTask::fullUpgrade(), plan, nullptr).title(), "one");
        plan.upgraded.append({QStringLiteral("zz-lib"), QStringLiteral("1.0"), QStringLiteral("2.0")});
        QTEST(AptPlanDialog(AptTask::fullUpgrade(), plan, nullptr).title(), "two");
    }
};

int main(int argc, char **argv)
{
    DApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("zelk-app-manager"));
    app.setQuitOnLastWindowClosed(false);
    TestMainWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainwindow.moc"
