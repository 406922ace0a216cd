// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/appcatalogue.h"

#include <QStandardItemModel>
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

// Who owns the item models of the list view modes, and on which thread they end up.
class TestCatalogue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // steps: "s" stores a new model, "t" takes the newest. alive: the models (by the order
    // in which they were stored) that are still there at the end; taken ones are deleted
    // by this test, their owner, only after the check.
    void modelOwnership_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QList<int>>("alive");
        QTest::addColumn<QList<int>>("taken");

        QTest::newRow("six stored, none taken") << "ssssss" << QList<int>{5} << QList<int>{};
        QTest::newRow("taken, then replaced") << "sts" << QList<int>{0, 1} << QList<int>{0};
        QTest::newRow("taken twice is one hand-over") << "sttss" << QList<int>{0, 2} << QList<int>{0};
        QTest::newRow("quick picks, two handlings") << "ssstsst" << QList<int>{2, 4} << QList<int>{2, 4};
    }

    void modelOwnership()
    {
        QFETCH(QString, steps);
        QFETCH(QList<int>, alive);
        QFETCH(QList<int>, taken);
        QList<QPointer<QStandardItemModel>> stored;
        QList<QStandardItemModel *> takenModels;
        {
            AppCatalogue catalogue;
            for (const QChar step : steps) {
                if (step == QLatin1Char('s')) {
                    stored << new QStandardItemModel;
                    catalogue.storeListView(stored.last(), {app(QString::number(stored.size()))});
                } else {
                    QStandardItemModel *model = catalogue.takeListViewModel();
                    QCOMPARE(model, stored.last().data());
                    if (!takenModels.contains(model))
                        takenModels << model;
                }
            }
            QList<int> aliveNow;
            for (int i = 0; i < stored.size(); ++i) {
                if (stored.at(i))
                    aliveNow << i;
            }
            QCOMPARE(aliveNow, alive);
            QCOMPARE(catalogue.showingAppInfoList().constFirst().pkgName, QString::number(stored.size()));
        }
        // The catalogue's end deletes the one nobody took, and only that one.
        QList<int> afterEnd;
        for (int i = 0; i < stored.size(); ++i) {
            if (stored.at(i))
                afterEnd << i;
        }
        QCOMPARE(afterEnd, taken);
        qDeleteAll(takenModels);
    }

    // A model built on the worker is taken on the thread that made the catalogue, where
    // the view uses it and its owner gives it a parent.
    void modelMovesToTheShowingThread()
    {
        AppCatalogue catalogue;
        std::thread worker([&catalogue] { catalogue.storeListView(new QStandardItemModel, {}); });
        worker.join();
        std::unique_ptr<QStandardItemModel> model(catalogue.takeListViewModel());
        QVERIFY(model);
        QCOMPARE(model->thread(), QThread::currentThread());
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
