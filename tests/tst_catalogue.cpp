// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/appcatalogue.h"

#include <QtTest>

#include <thread>

namespace {

AM::AppInfo app(const QString &name)
{
    AM::AppInfo info;
    info.pkgName = name;
    return info;
}

} // namespace

// The catalogue's lists as the GUI thread takes them.
class TestCatalogue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each list view mode stored is counted, so that the GUI can tell a newer one from the
    // one it shows, even when both have the same list.
    void listViewModesCounted()
    {
        AppCatalogue catalogue;
        quint64 serial = 1;
        QVERIFY(catalogue.showingAppInfoList(&serial).isEmpty());
        QCOMPARE(serial, quint64(0));
        const QList<AM::AppInfo> list{app(QStringLiteral("alpha"))};
        catalogue.storeListView(list);
        QVERIFY(catalogue.showingAppInfoList(&serial).isSharedWith(list));
        QCOMPARE(serial, quint64(1));
        catalogue.storeListView(list);
        QVERIFY(catalogue.showingAppInfoList(&serial).isSharedWith(list));
        QCOMPARE(serial, quint64(2));
    }

    // While a reload runs the list is made from the map as it stands; once it has ended,
    // the list made then. A copy taken before a write stays as it was.
    void listDuringAndAfterAReload()
    {
        AppCatalogue catalogue;
        {
            const AppCatalogue::Hold hold = catalogue.hold();
            catalogue.map().insert(QStringLiteral("beta"), app(QStringLiteral("beta")));
        }
        const AppCatalogue::AppInfoMap before = catalogue.appInfosMap();
        {
            const AppCatalogue::Hold hold = catalogue.hold();
            catalogue.map().insert(QStringLiteral("alpha"), app(QStringLiteral("alpha")));
        }
        QCOMPARE(before.keys(), QStringList{QStringLiteral("beta")});
        QCOMPARE(catalogue.appInfoList().size(), 2);
        QCOMPARE(catalogue.appInfoList().constFirst().pkgName, QStringLiteral("alpha"));
        catalogue.finishReload();
        QCOMPARE(catalogue.appInfoList().size(), 2);
        catalogue.setSearchResultToAll();
        QCOMPARE(catalogue.searchedAppInfoList().size(), 2);
        catalogue.clear();
        QVERIFY(catalogue.appInfoList().isEmpty());
        QVERIFY(catalogue.appInfosMap().isEmpty());
        QCOMPARE(catalogue.searchedAppInfoList().size(), 2);
        catalogue.clearSearchResult();
        QVERIFY(catalogue.searchedAppInfoList().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
