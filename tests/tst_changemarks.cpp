// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/changemarks.h"

#include <QtTest>

// Checks how marks to install, upgrade or remove packages are accepted or refused, and how they
// become the entries of one apt-get task. Short strings are turned into package records, so that a
// case fits in a table row. Two table-driven tests set a single mark, one looking at the answer
// and the entry, the other at what a reload leaves of it. The remaining tests follow several marks
// through replacing, unmarking and a finished run. Every test starts from an empty set of marks.
// The enums are registered as metatypes because the test tables pass their values through
// QVariant.
Q_DECLARE_METATYPE(ChangeMarks::Kind)
Q_DECLARE_METATYPE(ChangeMarks::Problem)

namespace {

// The architecture follows the slash and is amd64 without one: "2.0" gives 2.0 for amd64,
// "1.0/all" gives 1.0 for all.
AM::PkgInfo version(const QString &pkgName, const QString &spec)
{
    // "2.0" or "2.0/i386"
    AM::PkgInfo pkg;
    pkg.pkgName = pkgName;
    // Without a slash the first section is the whole string, so a plain version needs no special
    // case.
    pkg.version = spec.section(QLatin1Char('/'), 0, 0);
    pkg.arch = spec.contains(QLatin1Char('/')) ? spec.section(QLatin1Char('/'), 1) : QStringLiteral("amd64");
    return pkg;
}

// A package installed at installed ("" for not installed) and offered in the versions offered.
AM::AppInfo record(const QString &pkgName, const QString &installed, const QStringList &offered)
{
    AM::AppInfo app;
    app.pkgName = pkgName;
    for (const QString &spec : offered)
        app.pkgInfoList << version(pkgName, spec);
    // The installed version is not added to the offered ones. record("zz-app", "1.0", {}) is
    // therefore a package that is installed but that nobody offers any more.
    app.isInstalled = !installed.isEmpty();
    if (app.isInstalled)
        app.installedPkgInfo = version(pkgName, installed);
    return app;
}

} // namespace

class TestChangeMarks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // What each kind of mark asks of a package, and the entry apt-get gets for it.
    void markOne_data()
    {
        // QFETCH finds the columns by these names, and each row must give its values in this order
        // and with these types, or the test aborts.
        QTest::addColumn<AM::AppInfo>("app");
        QTest::addColumn<ChangeMarks::Kind>("kind");
        QTest::addColumn<QString>("chosen"); // a version of the install, empty for the newest
        QTest::addColumn<ChangeMarks::Problem>("problem");
        QTest::addColumn<QString>("entry");
        using K = ChangeMarks::Kind;
        using P = ChangeMarks::Problem;
        const QStringList both{"1.0", "2.0"};
        // The offers are out of order on purpose: taking the last would give 1.5. In the "upgrade"
        // row below 2.0 stands in the middle, so taking the first fails as well.
        QTest::newRow("install the newest")
            << record("zz-app", "", {"2.0", "1.0", "1.5"}) << K::Install << "" << P::None << "zz-app:amd64=2.0";
        QTest::newRow("install a chosen older one")
            << record("zz-app", "", both) << K::Install << "1.0" << P::None << "zz-app:amd64=1.0";
        // A package for all architectures gets no ":arch" part in its entry.
        QTest::newRow("install one for every architecture")
            << record("zz-data", "", {"1.0/all"}) << K::Install << "" << P::None << "zz-data=1.0";
        // An install without a chosen version is refused for an installed package even though 2.0
        // is newer than 1.0. Going to the newest takes an upgrade mark.
        QTest::newRow("install the newest of an installed one")
            << record("zz-app", "1.0", both) << K::Install << "" << P::AlreadyInstalled << "";
        QTest::newRow("install the installed version")
            << record("zz-app", "2.0", both) << K::Install << "2.0" << P::AlreadyInstalled << "";
        // Naming a version other than the installed one is allowed, even an older one, so this
        // mark is a downgrade from 2.0 to 1.0.
        QTest::newRow("install a chosen older one over an installed one")
            << record("zz-app", "2.0", both) << K::Install << "1.0" << P::None << "zz-app:amd64=1.0";
        QTest::newRow("install what nobody offers")
            << record("zz-app", "", {}) << K::Install << "" << P::NotOffered << "";
        QTest::newRow("install a version nobody offers")
            << record("zz-app", "", both) << K::Install << "3.0" << P::NotOffered << "";
        QTest::newRow("upgrade") << record("zz-app", "1.0", {"1.5", "2.0", "1.0"}) << K::Upgrade << "" << P::None
                                 << "zz-app:amd64=2.0";
        QTest::newRow("upgrade the newest") << record("zz-app", "2.0", both) << K::Upgrade << "" << P::UpToDate << "";
        // Only builds for the installed architecture count. 2.0 exists for i386 alone, so the
        // amd64 package at 1.0 has nothing to upgrade to.
        QTest::newRow("upgrade to another architecture's newer build")
            << record("zz-app", "1.0", {"1.0", "2.0/i386"}) << K::Upgrade << "" << P::UpToDate << "";
        QTest::newRow("upgrade what is not installed")
            << record("zz-app", "", both) << K::Upgrade << "" << P::NotInstalled << "";
        // A removal does not need the package to be offered. The minus at the end tells apt-get to
        // remove it, and the entry names neither version nor architecture.
        QTest::newRow("remove") << record("zz-app", "1.0", {}) << K::Remove << "" << P::None << "zz-app-";
        QTest::newRow("remove what is not installed")
            << record("zz-app", "", both) << K::Remove << "" << P::NotInstalled << "";
        // A record without a package name is reported as gone, not as not installed, although it
        // is not installed either.
        QTest::newRow("no package") << AM::AppInfo() << K::Remove << "" << P::Gone << "";
    }
    void markOne()
    {
        QFETCH(AM::AppInfo, app);
        QFETCH(ChangeMarks::Kind, kind);
        QFETCH(QString, chosen);
        QFETCH(ChangeMarks::Problem, problem);
        QFETCH(QString, entry);
        // An empty PkgInfo means that no version was chosen, which leaves the choice of the newest
        // to the marks.
        const AM::PkgInfo chosenVersion = chosen.isEmpty() ? AM::PkgInfo() : version(app.pkgName, chosen);
        // check() only answers, mark() also stores. Both must give the same problem for the same
        // input.
        QCOMPARE(ChangeMarks::check(app, kind, chosenVersion), problem);
        ChangeMarks marks;
        QCOMPARE(marks.mark(app, kind, chosenVersion), problem);
        // A refused mark must leave nothing behind, so the rows with a problem expect an empty
        // list.
        QCOMPARE(marks.entries(), entry.isEmpty() ? QStringList() : QStringList{entry});
    }

    // Marks on several packages make one valid task; a package keeps one mark, the last.
    void severalMarksOneTask()
    {
        ChangeMarks marks;
        const AM::AppInfo app = record("zz-app", "1.0", {"1.0", "2.0"});
        QCOMPARE(marks.mark(record("zz-lib", "", {"1.0"}), ChangeMarks::Kind::Install), ChangeMarks::Problem::None);
        QCOMPARE(marks.mark(app, ChangeMarks::Kind::Remove), ChangeMarks::Problem::None);
        QCOMPARE(marks.mark(record("zz-old", "0.1", {}), ChangeMarks::Kind::Remove), ChangeMarks::Problem::None);
        // Replaces the removal set above but keeps its place: zz-app stays between zz-lib and
        // zz-old in the task below.
        QCOMPARE(marks.mark(app, ChangeMarks::Kind::Upgrade), ChangeMarks::Problem::None);
        // A mark that cannot be set leaves the one there.
        QCOMPARE(marks.mark(app, ChangeMarks::Kind::Install), ChangeMarks::Problem::AlreadyInstalled);
        const AptTask task = marks.task();
        QCOMPARE(task, AptTask::changes({"zz-lib:amd64=1.0", "zz-app:amd64=2.0", "zz-old-"}));
        QVERIFY(task.isValid());
        QCOMPARE(marks.find("zz-app")->kind, ChangeMarks::Kind::Upgrade);

        // unmark() tells whether there was a mark to take away, so the second call for the same
        // package returns false.
        QVERIFY(marks.unmark("zz-app"));
        QVERIFY(!marks.unmark("zz-app"));
        QCOMPARE(marks.entries(), QStringList({"zz-lib:amd64=1.0", "zz-old-"}));
        QVERIFY(!marks.find("zz-app"));
        marks.clear();
        QVERIFY(marks.isEmpty());
    }

    // After a reload a mark stays only while it still makes sense for the package as it is now.
    void reconcile_data()
    {
        // "before" is the package when the mark is set, "now" the whole list after the reload.
        QTest::addColumn<AM::AppInfo>("before");
        QTest::addColumn<ChangeMarks::Kind>("kind");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QList<AM::AppInfo>>("now");
        QTest::addColumn<ChangeMarks::Problem>("problem"); // None: kept
        QTest::addColumn<QString>("entry");                // of the kept mark
        using K = ChangeMarks::Kind;
        using P = ChangeMarks::Problem;
        const QStringList both{"1.0", "2.0"};
        const AM::AppInfo offered = record("zz-app", "", both);
        const AM::AppInfo installed = record("zz-app", "1.0", both);
        // Keeps the list non-empty in the "package gone" row, so that the mark is dropped because
        // zz-app is missing and not because nothing was loaded.
        const QList<AM::AppInfo> others{record("zz-lib", "1.0", {"1.0"})};
        QTest::newRow("unchanged") << offered << K::Install << "" << (others + QList<AM::AppInfo>{offered}) << P::None
                                   << "zz-app:amd64=2.0";
        QTest::newRow("package gone") << offered << K::Install << "" << others << P::Gone << "";
        QTest::newRow("installed meanwhile")
            << offered << K::Install << "" << QList<AM::AppInfo>{record("zz-app", "2.0", both)} << P::AlreadyInstalled
            << "";
        QTest::newRow("removed meanwhile")
            << installed << K::Remove << "" << QList<AM::AppInfo>{offered} << P::NotInstalled << "";
        QTest::newRow("upgraded meanwhile")
            << installed << K::Upgrade << "" << QList<AM::AppInfo>{record("zz-app", "2.0", both)} << P::UpToDate << "";
        // A chosen version is not exchanged for another: with 1.0 gone the mark is dropped,
        // although 2.0 is offered.
        QTest::newRow("chosen version withdrawn")
            << offered << K::Install << "1.0" << QList<AM::AppInfo>{record("zz-app", "", {"2.0"})} << P::NotOffered
            << "";
        // The mark named no version, so its entry moves with the offers, from 2.0 when it was set
        // to 3.0 after the reload.
        QTest::newRow("a newer version came")
            << installed << K::Upgrade << "" << QList<AM::AppInfo>{record("zz-app", "1.0", {"1.0", "2.0", "3.0"})}
            << P::None << "zz-app:amd64=3.0";
        QTest::newRow("a chosen version stays chosen")
            << offered << K::Install << "1.0" << QList<AM::AppInfo>{record("zz-app", "", {"1.0", "3.0"})} << P::None
            << "zz-app:amd64=1.0";
    }
    void reconcile()
    {
        QFETCH(AM::AppInfo, before);
        QFETCH(ChangeMarks::Kind, kind);
        QFETCH(QString, chosen);
        QFETCH(QList<AM::AppInfo>, now);
        QFETCH(ChangeMarks::Problem, problem);
        QFETCH(QString, entry);
        ChangeMarks marks;
        // The mark has to be accepted first. Otherwise an empty set after reconcile() would say
        // nothing about dropping.
        QCOMPARE(marks.mark(before, kind, chosen.isEmpty() ? AM::PkgInfo() : version(before.pkgName, chosen)),
                 ChangeMarks::Problem::None);
        // Returns only the marks it dropped, each with the reason; those that still make sense
        // stay in the set.
        const QVector<ChangeMarks::Dropped> dropped = marks.reconcile(now);
        if (problem == ChangeMarks::Problem::None) {
            QVERIFY(dropped.isEmpty());
            QCOMPARE(marks.entries(), QStringList{entry});
        } else {
            // Checked before first(), which must not be called on an empty vector.
            QCOMPARE(dropped.size(), 1);
            QCOMPARE(dropped.first().problem, problem);
            QCOMPARE(dropped.first().mark.pkgName, before.pkgName);
            QVERIFY(marks.isEmpty());
        }
    }

    // A run carried out what it named; a mark changed or added since stays.
    void carriedOutMarksGo()
    {
        ChangeMarks marks;
        const AM::AppInfo app = record("zz-app", "1.0", {"1.0", "2.0"});
        marks.mark(record("zz-lib", "", {"1.0"}), ChangeMarks::Kind::Install);
        marks.mark(app, ChangeMarks::Kind::Upgrade);
        // The task is a copy of the marks at this moment, with the entries zz-lib:amd64=1.0 and
        // zz-app:amd64=2.0. The marks set below do not alter it.
        const AptTask ran = marks.task();
        marks.mark(app, ChangeMarks::Kind::Remove);
        marks.mark(record("zz-old", "0.1", {}), ChangeMarks::Kind::Remove);
        // Only the zz-lib mark still matches an entry of the run, hence 1. The mark on zz-app now
        // reads "zz-app-" instead of "zz-app:amd64=2.0", and zz-old was not part of the run, so
        // both stay.
        QCOMPARE(marks.removeCarriedOut(ran), 1);
        QCOMPARE(marks.entries(), QStringList({"zz-app-", "zz-old-"}));
    }
};

QTEST_GUILESS_MAIN(TestChangeMarks)
#include "tst_changemarks.moc"
