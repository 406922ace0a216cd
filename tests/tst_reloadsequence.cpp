// SPDX-License-Identifier: GPL-3.0-or-later
// The window's reloads in their order: asked for while one runs, one more follows, however
// often it was asked; only the reloads after the run's first load keep the user's view.
#include "worker/appmanagermodel.h"
#include "worker/reloadsequence.h"
#include "workerbarrier.h"

#include <QtTest>

Q_DECLARE_METATYPE(ReloadSequence::View)

class TestReloadSequence : public QObject
{
    Q_OBJECT

private:
    // Read only: the fixture is not changed.
    const SystemPaths m_paths = SystemPaths::underRoot(QStringLiteral(AM_TEST_DATA_DIR "/removal/root"));

    static QList<ReloadSequence::View> views(const QSignalSpy &spy)
    {
        QList<ReloadSequence::View> seen;
        for (const QList<QVariant> &arguments : spy)
            seen << arguments.at(0).value<ReloadSequence::View>();
        return seen;
    }

private Q_SLOTS:
    void initTestCase() { qRegisterMetaType<ReloadSequence::View>(); }

    void requestsWhileOneRunsMakeOneMore()
    {
        AppManagerModel model(m_paths);
        ReloadSequence reloads(&model);
        QSignalSpy loaded(&reloads, &ReloadSequence::loaded);
        QSignalSpy asked(&model, &AppManagerModel::notifyThreadreloadAppInfos);
        QVERIFY(loaded.wait(10000));
        {
            WorkerBarrier::Hold hold(model);
            for (int i = 0; i < 3; ++i)
                reloads.request();
            QVERIFY(reloads.isRunning());
        }
        QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 3, 10000);
        WorkerBarrier::flush(model);
        QCoreApplication::processEvents();
        QCOMPARE(asked.count(), 2);
        QCOMPARE(views(loaded), (QList<ReloadSequence::View>{ReloadSequence::View::FirstOfRun,
                                                             ReloadSequence::View::Kept, ReloadSequence::View::Kept}));
        QVERIFY(!reloads.isRunning());
    }

    // Asked for before the first load has ended: there is no view to keep yet.
    void reloadBeforeTheFirstLoadEnds()
    {
        AppManagerModel model(m_paths);
        ReloadSequence reloads(&model);
        QSignalSpy loaded(&reloads, &ReloadSequence::loaded);
        reloads.request();
        QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 2, 10000);
        QCOMPARE(views(loaded),
                 (QList<ReloadSequence::View>{ReloadSequence::View::FirstOfRun, ReloadSequence::View::Reset}));
    }
};

QTEST_GUILESS_MAIN(TestReloadSequence)
#include "tst_reloadsequence.moc"
