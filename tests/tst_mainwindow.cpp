// SPDX-License-Identifier: GPL-3.0-or-later
#include "appmanagerwidget.h"
#include "catalogue.h"
#include "mainwindow.h"

#include <DApplication>
#include <DBlurEffectWidget>
#include <DTitlebar>

// DTK's qApp names DApplication unqualified; QtTest's headers use qApp.
DWIDGET_USE_NAMESPACE

#include <QLabel>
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
    }

    void windowSettings()
    {
        Catalogue::installChinese();
        const auto english = qScopeGuard([] { Catalogue::removeChinese(); });
        MainWindow window(m_paths);
        QCOMPARE(window.minimumSize(), QSize(1000, 600));
        QVERIFY(window.testAttribute(Qt::WA_TranslucentBackground));
        QCOMPARE(window.focusPolicy(), Qt::ClickFocus);
        QCOMPARE(window.titlebar()->height(), 40);
        // Where the title bar draws no title of its own (no DTK platform plugin) it hands the
        // title to the window, for the window manager to show.
        QStringList titles{window.windowTitle()};
        for (const QLabel *label : window.titlebar()->findChildren<QLabel *>())
            titles << label->text();
        QVERIFY2(titles.contains(QStringLiteral("应用管理器")), qPrintable(titles.join(QLatin1Char('|'))));
        QVERIFY(window.appManagerWidget());
        QCOMPARE(window.appManagerWidget()->parentWidget(), window.centralWidget());
        QCOMPARE(window.centralWidget()->contentsMargins(), QMargins(3, 0, 3, 3));
    }

    void cannotShrinkBelowMinimum()
    {
        MainWindow window(m_paths);
        window.show();
        window.resize(400, 300);
        QCoreApplication::processEvents();
        QCOMPARE(window.size(), QSize(1000, 600));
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
