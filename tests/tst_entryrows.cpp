// SPDX-License-Identifier: GPL-3.0-or-later
// A package with several shown desktop entries: one row per entry in 界面应用 and in the search,
// each with its own name and command and tied to its package; one row per package elsewhere.
#include "catalogue.h"
#include "gui/appmanagerwidget.h"
#include "recordingstandin.h"
#include "widgettestmain.h"
#include "worker/appmanagermodel.h"

#include <DListView>

DWIDGET_USE_NAMESPACE

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTextEdit>
#include <QtTest>

namespace {

const QString fixtureRoot = QStringLiteral(AM_TEST_DATA_DIR "/view/entries-root");
const QString guiApps = QStringLiteral("界面应用");
// zelk-suite lists its settings entry (NoDisplay) and a second program before the entry
// named after it, and a third program after.
const QStringList guiRows{QStringLiteral("Zelk Single"), QStringLiteral("泽尔克编辑器"), QStringLiteral("泽尔克看图"),
                          QStringLiteral("Zelk Mail")};

} // namespace

class TestEntryRows : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_launcher; // the program of every entry of the fixture
    std::unique_ptr<AppManagerWidget> m_widget;

    template<typename T> T *child(const char *name) const { return m_widget->findChild<T *>(QLatin1String(name)); }
    DListView *list() const { return child<DListView>("listView"); }
    QString counter() const { return child<QLabel>("countLabel")->text(); }

    QStringList rows() const
    {
        QStringList texts;
        for (int row = 0; row < list()->model()->rowCount(); ++row)
            texts << list()->model()->index(row, 0).data().toString();
        return texts;
    }

    void showCategory(const QString &category) const
    {
        for (QAction *action : child<QMenu>("categoryMenu")->actions()) {
            if (action->text() == category)
                action->trigger();
        }
        QTRY_VERIFY(counter().startsWith(category + QStringLiteral("：")));
    }

    void selectRow(const QString &text) const
    {
        const int row = rows().indexOf(text);
        QVERIFY(row >= 0);
        const QRect rect = list()->visualRect(list()->model()->index(row, 0));
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
        QTRY_COMPARE(child<QLabel>("nameLabel")->text(), text);
    }

private Q_SLOTS:
    void initTestCase()
    {
        Catalogue::installChinese();
        QVERIFY(m_dir.isValid());
        m_launcher = RecordingStandIn::write(m_dir.path(), QStringLiteral("zelk-test-launch"));
        QVERIFY(!m_launcher.isEmpty());
        qputenv("PATH", m_dir.path().toLocal8Bit() + ':' + qgetenv("PATH"));
    }

    void init()
    {
        SystemPaths paths = SystemPaths::underRoot(fixtureRoot);
        paths.downloadDir = m_dir.filePath(QStringLiteral("download"));
        paths.pkgBuildDir = m_dir.filePath(QStringLiteral("build"));
        m_widget = std::make_unique<AppManagerWidget>(paths, nullptr);
        m_widget->resize(1000, 700);
        m_widget->show();
        QTRY_COMPARE_WITH_TIMEOUT(counter(), QStringLiteral("全部应用：共3个"), 10000);
    }

    void cleanup() { m_widget.reset(); }

    void rowsOfEachList()
    {
        QCOMPARE(rows(), (QStringList{QStringLiteral("zelk-plain"), QStringLiteral("Zelk Single"),
                                      QStringLiteral("泽尔克编辑器")}));
        showCategory(QStringLiteral("已安装应用"));
        QCOMPARE(counter(), QStringLiteral("已安装应用：共3个"));
        showCategory(guiApps);
        QCOMPARE(rows(), guiRows);
        QCOMPARE(counter(), QStringLiteral("界面应用：共4个"));
    }

    // Each entry's row shows its own name and starts its own command; the information and the
    // package actions are the package's.
    void eachRowStartsItsOwnCommand_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("call");
        QTest::newRow("named after the package")
            << QStringLiteral("泽尔克编辑器") << QStringLiteral("/usr/share/applications/zelk-suite.desktop")
            << QStringLiteral("--editor|");
        QTest::newRow("listed before it") << QStringLiteral("泽尔克看图")
                                          << QStringLiteral("/usr/share/applications/org.zelk.Viewer.desktop")
                                          << QStringLiteral("--viewer|");
        QTest::newRow("listed after it") << QStringLiteral("Zelk Mail")
                                         << QStringLiteral("/usr/share/applications/zelk-mail.desktop")
                                         << QStringLiteral("--mail|");
    }

    void eachRowStartsItsOwnCommand()
    {
        QFETCH(QString, row);
        QFETCH(QString, entry);
        QFETCH(QString, call);
        showCategory(guiApps);
        selectRow(row);
        const QString info = child<QTextEdit>("infoEdit")->toPlainText();
        QVERIFY2(info.contains(entry), qPrintable(info));
        QVERIFY2(info.contains(QStringLiteral("zelk-suite")), qPrintable(info));
        QFile::remove(m_launcher + QStringLiteral(".calls"));
        child<QPushButton>("openButton")->click();
        QTRY_COMPARE(RecordingStandIn::calls(m_launcher), QStringList{call});
    }

    // The search finds an entry by its own name alone, and every entry by the package's name.
    void searchFindsEntries_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("one entry's name") << QStringLiteral("mail") << QStringList{QStringLiteral("Zelk Mail")};
        QTest::newRow("pinyin of one entry's name")
            << QStringLiteral("kantu") << QStringList{QStringLiteral("泽尔克看图")};
        QTest::newRow("the package's name")
            << QStringLiteral("zelk-suite")
            << QStringList{QStringLiteral("泽尔克编辑器"), QStringLiteral("泽尔克看图"), QStringLiteral("Zelk Mail")};
        QTest::newRow("a hidden entry's name") << QStringLiteral("settings") << QStringList{};
    }

    void searchFindsEntries()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, expected);
        auto *search = child<QLineEdit>("searchEdit");
        search->setFocus();
        QTest::keyClicks(search, typed);
        QTest::keyClick(search, Qt::Key_Return);
        QTRY_COMPARE(counter(), QStringLiteral("搜索结果：共%1个").arg(expected.size()));
        QCOMPARE(rows(), expected);
    }

    // A reload keeps the row of the same entry, not the package's first row.
    void reloadKeepsTheEntryRow()
    {
        showCategory(guiApps);
        selectRow(QStringLiteral("Zelk Mail"));
        QSignalSpy lists(m_widget->model(), &AppManagerModel::createListViewModeFinished);
        QTest::keyClick(list(), Qt::Key_F5);
        QTRY_VERIFY_WITH_TIMEOUT(lists.count() > 0, 10000);
        QTRY_COMPARE(counter(), QStringLiteral("界面应用：共4个"));
        QCOMPARE(rows().value(list()->currentIndex().row()), QStringLiteral("Zelk Mail"));
        QCOMPARE(child<QLabel>("nameLabel")->text(), QStringLiteral("Zelk Mail"));
    }
};

AM_WIDGET_TEST_MAIN(TestEntryRows, Chinese)

#include "tst_entryrows.moc"
