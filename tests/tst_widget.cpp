// SPDX-License-Identifier: GPL-3.0-or-later
#include "appmanagerjob.h"
#include "appmanagermodel.h"
#include "appmanagerwidget.h"

#include <DApplication>
#include <DDialog>
#include <DSpinner>

DWIDGET_USE_NAMESPACE

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

class TestWidget : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_root;
    SystemPaths m_paths;

    static QAction *category(AppManagerWidget &widget, const QString &text)
    {
        for (QAction *action : widget.findChild<QMenu *>(QStringLiteral("categoryMenu"))->actions()) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    }

    static QStringList checkedCategories(AppManagerWidget &widget)
    {
        QStringList checked;
        for (QAction *action : widget.findChild<QMenu *>(QStringLiteral("categoryMenu"))->actions()) {
            if (action->isChecked())
                checked << action->text();
        }
        return checked;
    }

    static void waitUntilLoaded(AppManagerWidget &widget)
    {
        QTRY_VERIFY_WITH_TIMEOUT(!widget.findChild<QWidget *>(QStringLiteral("contentWidget"))->isHidden(), 10000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        m_paths = SystemPaths::underRoot(m_root.path());
    }

    void busyUntilTheFirstLoad()
    {
        AppManagerWidget widget(m_paths, nullptr);
        auto *spinner = widget.findChild<DSpinner *>(QStringLiteral("spinner"));
        auto *content = widget.findChild<QWidget *>(QStringLiteral("contentWidget"));
        auto *counter = widget.findChild<QLabel *>(QStringLiteral("countLabel"));
        QVERIFY(spinner && content && counter);
        QVERIFY(!spinner->isHidden());
        QVERIFY(content->isHidden());
        QCOMPARE(spinner->size(), QSize(30, 30));
        QCOMPARE(counter->text(), QStringLiteral("共999个应用"));
        QVERIFY(checkedCategories(widget).isEmpty());

        waitUntilLoaded(widget);
        QVERIFY(spinner->isHidden());
        QTRY_COMPARE(counter->text(), QStringLiteral("全部应用：共0个"));
        QCOMPARE(checkedCategories(widget), QStringList{QStringLiteral("全部应用")});
    }

    void reloadButtonShowsBusyAgain()
    {
        AppManagerWidget widget(m_paths, nullptr);
        waitUntilLoaded(widget);
        QSignalSpy loaded(widget.model(), &AppManagerModel::loadAppInfosFinished);
        category(widget, QStringLiteral("已安装应用"))->trigger();
        widget.findChild<QPushButton *>(QStringLiteral("reloadButton"))->click();
        QVERIFY(widget.findChild<QWidget *>(QStringLiteral("contentWidget"))->isHidden());
        QVERIFY(!widget.findChild<DSpinner *>(QStringLiteral("spinner"))->isHidden());
        QVERIFY(loaded.wait(10000));
        waitUntilLoaded(widget);
        QCOMPARE(checkedCategories(widget), QStringList{QStringLiteral("全部应用")});
    }

    void pickingACategory_data()
    {
        QTest::addColumn<QStringList>("picks");
        QTest::newRow("installed") << QStringList{QStringLiteral("已安装应用")};
        QTest::newRow("gui apps") << QStringList{QStringLiteral("界面应用")};
        QTest::newRow("search result") << QStringList{QStringLiteral("搜索结果")};
        QTest::newRow("all") << QStringList{QStringLiteral("全部应用")};
        QTest::newRow("the same twice") << QStringList{QStringLiteral("界面应用"), QStringLiteral("界面应用")};
        QTest::newRow("one after another")
            << QStringList{QStringLiteral("已安装应用"), QStringLiteral("搜索结果"), QStringLiteral("全部应用")};
    }

    // Each pick sends its list once, leaves exactly that category checked and names it in the counter.
    void pickingACategory()
    {
        QFETCH(QStringList, picks);
        AppManagerWidget widget(m_paths, nullptr);
        waitUntilLoaded(widget);
        auto *counter = widget.findChild<QLabel *>(QStringLiteral("countLabel"));
        QTRY_COMPARE(counter->text(), QStringLiteral("全部应用：共0个"));

        QSignalSpy requests(widget.model(), &AppManagerModel::notifyThreadCreateListViewMode);
        QSignalSpy built(widget.model(), &AppManagerModel::createListViewModeFinished);
        for (const QString &pick : qAsConst(picks)) {
            category(widget, pick)->trigger();
            QCOMPARE(checkedCategories(widget), QStringList{pick});
        }
        QCOMPARE(requests.count(), picks.size());
        QTRY_COMPARE(built.count(), picks.size());
        QTRY_COMPARE(counter->text(), QStringLiteral("%1：共0个").arg(picks.last()));
    }

    // Return in an empty field searches for the empty text, then shows the search result.
    void returnInTheSearchField()
    {
        AppManagerWidget widget(m_paths, nullptr);
        widget.show();
        waitUntilLoaded(widget);
        QSignalSpy searches(widget.model(), &AppManagerModel::notifyThreadStartSearchTask);
        auto *edit = widget.findChild<QLineEdit *>(QStringLiteral("searchEdit"));
        QVERIFY(edit);
        QCOMPARE(edit->placeholderText(), QStringLiteral("搜索"));
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(searches.count(), 1);
        QCOMPARE(searches.at(0).at(0).toString(), QString());
        QTRY_COMPARE(checkedCategories(widget), QStringList{QStringLiteral("搜索结果")});
        QTRY_COMPARE(widget.findChild<QLabel *>(QStringLiteral("countLabel"))->text(),
                     QStringLiteral("搜索结果：共0个"));
    }

    // With nothing shown yet the removal has nothing to act on and says so; APT is not asked.
    void actionsBeforeAnyApplication()
    {
        AppManagerWidget widget(m_paths, nullptr);
        widget.show();
        waitUntilLoaded(widget);
        QSignalSpy plans(widget.model(), &AppManagerModel::notifyThreadPlanAptTask);
        widget.findChild<QPushButton *>(QStringLiteral("uninstallButton"))->click();
        QCOMPARE(plans.count(), 0);
        QVERIFY(!widget.findChild<QLabel *>(QStringLiteral("outcomeLabel"))->text().isEmpty());
    }

    // Disabled while the build runs, retitled with its outcome, gone once closed.
    void buildDialogFollowsTheBuild()
    {
        AppManagerWidget widget(m_paths, nullptr);
        widget.show();
        waitUntilLoaded(widget);
        QSignalSpy requests(widget.model(), &AppManagerModel::notifyThreadBuildPkg);
        QSignalSpy finished(widget.model(), &AppManagerModel::buildPkgTaskFinished);
        QSemaphore entered, release;
        // Hold the worker so that the dialog is seen in its building state.
        QMetaObject::invokeMethod(
            widget.model()->job(),
            [&entered, &release] {
                entered.release();
                release.acquire();
            },
            Qt::QueuedConnection);
        entered.acquire();
        widget.findChild<QPushButton *>(QStringLiteral("offlineBuildButton"))->click();
        QCOMPARE(requests.count(), 1);

        QPointer<DDialog> dialog = widget.findChild<DDialog *>(QStringLiteral("buildDialog"));
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->windowModality(), Qt::ApplicationModal);
        QVERIFY(!dialog->isEnabled());
        QCOMPARE(dialog->title(), QStringLiteral("安装包构建中..."));
        QStringList texts;
        for (const QLabel *label : dialog->findChildren<QLabel *>())
            texts << label->text();
        QVERIFY(texts.contains(QStringLiteral("生成目录: %1").arg(widget.model()->getPkgBuildDirPath())));

        release.release();
        QVERIFY(finished.wait(10000));
        QTRY_VERIFY(dialog->isEnabled());
        const bool successed = finished.at(0).at(0).toBool();
        QCOMPARE(dialog->title(), successed ? QStringLiteral("安装包构建成功") : QStringLiteral("安装包构建失败"));

        const int okIndex = dialog->getButtonIndexByText(QStringLiteral("确定"));
        QVERIFY(okIndex >= 0);
        QAbstractButton *ok = dialog->getButton(okIndex);
        QVERIFY(ok);
        ok->click();
        QTRY_VERIFY(dialog.isNull());
    }
};

int main(int argc, char **argv)
{
    DApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    TestWidget test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_widget.moc"
