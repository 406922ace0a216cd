// SPDX-License-Identifier: GPL-3.0-or-later
// Why each installed package is there: by hand or automatically, what needs it, and what
// nothing needs any more, on a fixture status file and APT's extended states.

#include "catalogue/installreasons.h"
#include "io/systempaths.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

namespace {

// Checks InstallReasons against a small fixture, then against the machine's own APT. The data
// functions fill tables whose rows the slot of the same name fetches one at a time, so column
// names and types must agree on both sides. Each test reads the files afresh through fixture() or
// InstallReasons::read() and shares no parsed state with the others. The last test takes its
// expected answer from a simulated apt-get run instead of a written list.
const QString fixtureDir = QStringLiteral(AM_TEST_DATA_DIR "/readers/install-reasons");

// Ends the whole program on a read error, since the QTest checks cannot be used in a function that
// returns a value. Going on with an empty result would let a row such as "not installed" pass for
// the wrong reason.
InstallReasons fixture(const InstallReasons::AutoRemoveRules &rules = InstallReasons::AutoRemoveRules())
{
    QString error;
    const InstallReasons reasons = InstallReasons::read(fixtureDir + QStringLiteral("/status"),
                                                        fixtureDir + QStringLiteral("/extended_states"), rules, &error);
    if (!error.isEmpty())
        qFatal("fixture not read: %s", qPrintable(error));
    return reasons;
}

// Splits at spaces, so names("app orphan") gives two entries. The lists are compared in order, so
// the names must stand in the order InstallReasons returns them.
QStringList names(const char *list)
{
    return QString::fromLatin1(list).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

class TestInstallReasons : public QObject
{
    Q_OBJECT

private slots:
    void perPackage_data();
    void perPackage();
    void autoRemovable_data();
    void autoRemovable();
    void leftoversAndHolds();
    void matchesAptOnThisSystem();
};

void TestInstallReasons::perPackage_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<bool>("removable");
    QTest::addColumn<QStringList>("neededBy");

    QTest::newRow("by hand") << "app" << false << false << QStringList();
    QTest::newRow("versioned Depends, and of a package nothing needs")
        << "libfoo" << true << false << names("app orphan");
    QTest::newRow("an all package marked under the machine's architecture")
        << "libfoo-data" << true << false << names("libfoo");
    QTest::newRow("Pre-Depends; a removed package's relations do not count")
        << "libcore" << true << false << names("libfoo");
    QTest::newRow("first alternative") << "libbar" << true << false << names("app");
    QTest::newRow("second alternative, installed too") << "libbaz" << true << false << names("app");
    QTest::newRow("Recommends") << "extras" << true << false << names("app");
    QTest::newRow("through a virtual package") << "mta-impl" << true << false << names("extras");
    QTest::newRow("versioned Provides meeting a versioned relation") << "fonts-new" << true << false << names("extras");
    QTest::newRow("unversioned Provides never meets a versioned relation")
        << "fonts-old" << true << true << QStringList();
    // Being needed and being kept are separate answers: neededBy() is empty here, yet under the
    // default rules the package is not removable.
    QTest::newRow("Suggests keep it but do not need it") << "helper" << true << false << QStringList();
    // The reverse case: neededBy() names direct dependants even when they are removable
    // themselves, as orphan is.
    QTest::newRow("a cycle that nothing installed by hand reaches") << "orphan-dep" << true << true << names("orphan");
    QTest::newRow("too old for the one that wants it") << "old-lib" << true << true << QStringList();
    QTest::newRow("an Essential package keeps what it needs, :any and all")
        << "base-lib" << true << false << names("base-tool");
    // Nothing needs it and it is marked automatic, so only its Essential flag keeps it from being
    // removable.
    QTest::newRow("Essential, though marked automatic") << "base-tool" << true << false << QStringList();
    QTest::newRow("not installed") << "gone" << false << false << QStringList();
}

void TestInstallReasons::perPackage()
{
    QFETCH(QString, name);
    QFETCH(bool, automatic);
    QFETCH(bool, removable);
    QFETCH(QStringList, neededBy);
    const InstallReasons reasons = fixture();
    QCOMPARE(reasons.isAutomatic(name), automatic);
    QCOMPARE(reasons.isAutoRemovable(name), removable);
    QCOMPARE(reasons.neededBy(name), neededBy);
}

void TestInstallReasons::autoRemovable_data()
{
    QTest::addColumn<bool>("recommendsImportant");
    QTest::addColumn<bool>("suggestsImportant");
    QTest::addColumn<QStringList>("neverAutoRemove");
    QTest::addColumn<QStringList>("removable");

    // Matches linux-image-amd64, as "amd64" is letters and digits up to the end. A further hyphen
    // in the name would not match.
    const QStringList kept{QStringLiteral("^linux-image-[a-z0-9]*$")};
    QTest::newRow("APT's defaults") << true << true << QStringList()
                                    << names("fonts-old linux-image-amd64 old-lib orphan orphan-dep");
    // The pattern takes linux-image-amd64 off the list: five names become four, which the rows
    // below start from.
    QTest::newRow("NeverAutoRemove") << true << true << kept << names("fonts-old old-lib orphan orphan-dep");
    QTest::newRow("Suggests not important")
        << true << false << kept << names("fonts-old helper old-lib orphan orphan-dep");
    // Without Recommends nothing holds extras, and fonts-new and mta-impl, needed by extras alone,
    // go with it: four names become seven. The helper package stays off the list because Suggests
    // count again.
    QTest::newRow("Recommends not important")
        << false << true << kept << names("extras fonts-new fonts-old mta-impl old-lib orphan orphan-dep");
}

void TestInstallReasons::autoRemovable()
{
    QFETCH(bool, recommendsImportant);
    QFETCH(bool, suggestsImportant);
    QFETCH(QStringList, neverAutoRemove);
    QFETCH(QStringList, removable);
    InstallReasons::AutoRemoveRules rules;
    rules.recommendsImportant = recommendsImportant;
    rules.suggestsImportant = suggestsImportant;
    rules.neverAutoRemove = neverAutoRemove;
    QCOMPARE(fixture(rules).autoRemovable(), removable);
}

void TestInstallReasons::leftoversAndHolds()
{
    const InstallReasons reasons = fixture();
    QCOMPARE(reasons.configFilesLeft(), names("gone"));
    QCOMPARE(reasons.configFilesVersion(QStringLiteral("gone")), QStringLiteral("2.0"));
    QVERIFY(!reasons.isInstalled(QStringLiteral("gone")));
    QVERIFY(reasons.hasConfigFilesLeft(QStringLiteral("gone")));
    QVERIFY(!reasons.hasConfigFilesLeft(QStringLiteral("app")));
    QVERIFY(!reasons.isInstalled(QStringLiteral("never-here")));
    QCOMPARE(reasons.held(), names("helper"));
    QList<AM::AppInfo> apps;
    // Only three of the fixture's packages are handed over, so that the result shows which records
    // come from this list and which are added to it.
    for (const QString &name : names("app fonts-old orphan")) {
        AM::AppInfo app;
        app.pkgName = name;
        app.isInstalled = true;
        apps.append(app);
    }
    QStringList leftovers;
    // Of the three, app is dropped as installed by hand, and gone is added as a record that is not
    // installed. The packages old-lib and orphan-dep are removable too but were not handed over,
    // so they do not appear.
    for (const AM::AppInfo &app : reasons.leftoverApps(apps))
        leftovers.append(app.pkgName + (app.isInstalled ? QString() : QStringLiteral(" (removed)")));
    QCOMPARE(leftovers,
             (QStringList{QStringLiteral("fonts-old"), QStringLiteral("gone (removed)"), QStringLiteral("orphan")}));
    QVERIFY(reasons.isHeld(QStringLiteral("helper")));

    // Without extended states everything is installed by hand; an unreadable status file says why.
    const InstallReasons manual =
        InstallReasons::read(fixtureDir + QStringLiteral("/status"), fixtureDir + QStringLiteral("/none"), {});
    // The same status file gives five removable packages, and libfoo as automatic, once the
    // extended states are read with it.
    QVERIFY(manual.autoRemovable().isEmpty());
    QVERIFY(!manual.isAutomatic(QStringLiteral("libfoo")));
    QString error;
    QVERIFY(InstallReasons::read(fixtureDir + QStringLiteral("/none"), QString(), {}, &error).isEmpty());
    QVERIFY(!error.isEmpty());
}

// Needs no root and changes nothing, because -s only simulates the removal. The answer depends on
// what is installed, so both sides must see the same system.
void TestInstallReasons::matchesAptOnThisSystem()
{
    if (QStandardPaths::findExecutable(QStringLiteral("apt-get")).isEmpty())
        QSKIP("apt-get is not installed");
    QProcess apt;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Keeps the output untranslated, as the pattern below looks for APT's own words.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    apt.setProcessEnvironment(environment);
    apt.start(QStringLiteral("apt-get"), {QStringLiteral("-s"), QStringLiteral("autoremove")});
    QVERIFY(apt.waitForFinished(120000));
    QCOMPARE(apt.exitCode(), 0);
    QStringList expected;
    // The name is matched lazily and an architecture suffix is left out: "Remv libfoo:i386 [1.0]"
    // gives libfoo.
    static const QRegularExpression removal(QStringLiteral("^Remv (\\S+?)(?::\\S+)? "));
    for (const QString &line : QString::fromUtf8(apt.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = removal.match(line);
        if (match.hasMatch())
            expected.append(match.captured(1));
    }
    // APT prints removals in its own order, while autoRemovable() is compared as a sorted list.
    std::sort(expected.begin(), expected.end());
    const SystemPaths paths = SystemPaths::system();
    QString error;
    // The rules come from this machine's APT configuration, since the built-in defaults could
    // differ from what apt-get just applied.
    const InstallReasons reasons = InstallReasons::read(paths.dpkgStatusFile, paths.aptExtendedStates,
                                                        InstallReasons::AutoRemoveRules::fromAptConfig(), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // As text, so that a failure names the packages.
    QCOMPARE(reasons.autoRemovable().join(QLatin1Char(' ')), expected.join(QLatin1Char(' ')));
}

QTEST_GUILESS_MAIN(TestInstallReasons)
#include "tst_installreasons.moc"
