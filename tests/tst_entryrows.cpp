// SPDX-License-Identifier: GPL-3.0-or-later
// A package with several shown desktop entries: one row per entry in 界面应用 and in the search,
// each with its own name and command and tied to its package; one row per package elsewhere.
#include "catalogue.h"
#include "gui/appmanagerwidget.h"
#include "recordingstandin.h"
#include "widgettestmain.h"
#include "windowlist.h"
#include "worker/appmanagermodel.h"

#include <QLabel>
#include <QLineEdit>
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
    WindowList window() const { return WindowList(m_widget.get()); }

private Q_SLOTS:
    void initTestCase()
    {
        Catalogue::installChinese();
        QVERIFY(m_dir.isValid());
        m_launcher = RecordingStandIn::writeOnPath(m_dir.path(), QStringLiteral("zelk-test-launch"));
        QVERIFY(!m_launcher.isEmpty());
    }

    void init()
    {
        m_widget = WindowList::open(fixtureRoot, m_dir.path());
        QTRY_COMPARE_WITH_TIMEOUT(window().counter(), QStringLiteral("全部应用：共3个"), 10000);
    }

    void cleanup() { m_widget.reset(); }

    void rowsOfEachList()
    {
        QCOMPARE(window().rows(), (QStringList{QStringLiteral("zelk-plain"), QStringLiteral("Zelk Single"),
                                               QStringLiteral("泽尔克编辑器")}));
        window().showCategory(QStringLiteral("已安装应用"));
        QCOMPARE(window().counter(), QStringLiteral("已安装应用：共3个"));
        window().showCategory(guiApps);
        QCOMPARE(window().rows(), guiRows);
        QCOMPARE(window().counter(), QStringLiteral("界面应用：共4个"));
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
        QTest::newRow("listed before it")
            << QStringLiteral("泽尔克看图") << QStringLiteral("/usr/share/applications/org.zelk.Viewer.desktop")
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
        window().showCategory(guiApps);
        window().selectRow(row);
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
        // "settings" alone is a word of the package's description.
        QTest::newRow("a hidden entry's name") << QStringLiteral("suite settings") << QStringList{};
    }

    void searchFindsEntries()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, expected);
        auto *search = child<QLineEdit>("searchEdit");
        search->setFocus();
        QTest::keyClicks(search, typed);
        QTest::keyClick(search, Qt::Key_Return);
        QTRY_COMPARE(window().counter(), QStringLiteral("搜索结果：共%1个").arg(expected.size()));
        QCOMPARE(window().rows(), expected);
    }

    // A reload keeps the row of the same entry, not the package's first row.
    void reloadKeepsTheEntryRow()
    {
        window().showCategory(guiApps);
        window().selectRow(QStringLiteral("Zelk Mail"));
        QSignalSpy lists(m_widget->model(), &AppManagerModel::createListViewModeFinished);
        QTest::keyClick(window().list(), Qt::Key_F5);
        QTRY_VERIFY_WITH_TIMEOUT(lists.count() > 0, 10000);
        QTRY_COMPARE(window().counter(), QStringLiteral("界面应用：共4个"));
        QCOMPARE(window().rows().value(window().list()->currentIndex().row()), QStringLiteral("Zelk Mail"));
        QCOMPARE(child<QLabel>("nameLabel")->text(), QStringLiteral("Zelk Mail"));
    }
};

AM_WIDGET_TEST_MAIN(TestEntryRows, Chinese)

#include "tst_entryrows.moc"
