// SPDX-License-Identifier: GPL-3.0-or-later
// The installed packages with a newer candidate, as libapt-pkg's policy picks it, on a fixture
// APT tree (status file, lists with Release files, preferences), each case checked against
// what apt-cache policy says of the same tree; the window's Updates category over that tree.
#include "apt/planreview.h"
#include "apt/upgradecandidates.h"
#include "gui/appmanagerwidget.h"
#include "gui/dialogs/aptplandialog.h"
#include "io/systempaths.h"
#include "records/debianversion.h"
#include "records/upgradetasks.h"
#include "testfiles.h"
#include "toolrun.h"
#include "widgettestmain.h"

#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>

#include <QtTest>
#include <sys/stat.h>

namespace {

// One version of a package in one suite's list. extra is pasted verbatim before the Description
// field, so a non-empty value must end with a newline or the two fields would run together.
struct Offer
{
    const char *suite;
    const char *version;
    const char *extra; // further fields of the record, or ""
};

// status is written as it stands into the Status field, where the first word is the wanted state:
// "hold" there is what marks zz-held. A package without offers appears in the status file but in
// none of the lists.
struct FixturePackage
{
    const char *name;
    const char *status; // "install ok installed", "hold ok installed"
    const char *installed;
    QVector<Offer> offers;
};

// Each entry sets up one rule of APT's choice, and the names tie together the preferences, the
// data rows and the window test. zz-sec is offered at 1.0 by bookworm too, so its newer version
// can only come from the security suite.
const QVector<FixturePackage> kPackages{
    {"zz-plain", "install ok installed", "1.0", {{"bookworm", "2.0", ""}}},
    {"zz-pinned", "install ok installed", "1.0", {{"bookworm", "1.5", ""}, {"bookworm", "2.0", ""}}},
    {"zz-lowsuite", "install ok installed", "1.0", {{"bookworm", "2.0", ""}, {"zz-experimental", "3.0", ""}}},
    {"zz-held", "hold ok installed", "1.0", {{"bookworm", "2.0", ""}}},
    {"zz-sec", "install ok installed", "1.0", {{"bookworm", "1.0", ""}, {"bookworm-security", "1.1", ""}}},
    {"zz-current", "install ok installed", "2.0", {{"bookworm", "2.0", ""}}},
    {"zz-pindown", "install ok installed", "2.0", {{"bookworm", "1.0", ""}, {"bookworm", "2.0", ""}}},
    {"zz-phased",
     "install ok installed",
     "1.0",
     {{"bookworm", "1.1", ""}, {"bookworm", "2.0", "Phased-Update-Percentage: 0\n"}}},
    {"zz-local", "install ok installed", "1.0", {}},
};

const char kPreferences[] = "Package: zz-pinned\nPin: version 1.5\nPin-Priority: 990\n\n"
                            "Package: zz-pindown\nPin: version 1.0\nPin-Priority: 1001\n";

// host, path and suite form both the sources.list line and the list file names. release holds
// whole lines, each ending in a newline, that open the Release file.
struct Suite
{
    const char *host;
    const char *path;
    const char *suite;
    const char *release; // Origin, Label and the like
};

// NotAutomatic lowers a suite's default priority to 1, so version 3.0 of zz-lowsuite in the last
// suite loses to 2.0 at 500 in bookworm.
const Suite kSuites[] = {
    {"deb.example.org", "debian", "bookworm", "Origin: Debian\nLabel: Debian\n"},
    {"security.example.org", "debian-security", "bookworm-security", "Origin: Debian\nLabel: Debian-Security\n"},
    {"deb.example.org", "debian", "zz-experimental", "Origin: Debian\nLabel: Debian\nNotAutomatic: yes\n"},
};

// A package file size to tell the versions apart: "1.5" -> "415".
QString sizeOf(const QString &version)
{
    // remove() changes the string in place, hence the copy. The versions of the fixture get
    // different sizes, such as 411 for 1.1 and 420 for 2.0, so candidates() can tell from the size
    // which record was read.
    return QLatin1Char('4') + QString(version).remove(QLatin1Char('.'));
}

QString hostArch()
{
    // The fixture has to use the machine's own architecture: it is part of the Packages file name,
    // and APT looks there for the architecture it runs on.
    return QString::fromUtf8(ToolRun::run(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")}).output())
        .trimmed();
}

// The fixture tree: etc/apt with sources.list and preferences, var/lib/apt/lists, var/lib/dpkg/status.
bool writeTree(const QString &root, const QString &arch)
{
    QByteArray status;
    for (const FixturePackage &package : kPackages) {
        // Installed-Size counts KiB. The 10 here and the 12 of the offered versions make each
        // upgrade grow by 2 KiB, or 2048 bytes, which the size checks rely on.
        status +=
            QStringLiteral("Package: %1\nStatus: %2\nPriority: optional\nSection: misc\nInstalled-Size: 10\n"
                           "Maintainer: Tests <tests@example.org>\nArchitecture: %3\nVersion: %4\n"
                           "Description: fixture\n\n")
                .arg(QLatin1String(package.name), QLatin1String(package.status), arch, QLatin1String(package.installed))
                .toUtf8();
    }
    QByteArray sources;
    // The two directories stay empty but exist, as both readers are pointed at them. From here on
    // written records whether everything so far succeeded, and a failure skips the writes after
    // it.
    bool written = TestFiles::write(root + QStringLiteral("/var/lib/dpkg/status"), status)
                   && TestFiles::write(root + QStringLiteral("/etc/apt/preferences"), kPreferences)
                   && QDir().mkpath(root + QStringLiteral("/etc/apt/sources.list.d"))
                   && QDir().mkpath(root + QStringLiteral("/etc/apt/preferences.d"));
    for (const Suite &suite : kSuites) {
        const QString base = QStringLiteral("%1_%2_dists_%3")
                                 .arg(QLatin1String(suite.host), QLatin1String(suite.path), QLatin1String(suite.suite));
        sources += QStringLiteral("deb http://%1/%2 %3 main\n")
                       .arg(QLatin1String(suite.host), QLatin1String(suite.path), QLatin1String(suite.suite))
                       .toUtf8();
        QByteArray packages;
        for (const FixturePackage &package : kPackages) {
            for (const Offer &offer : package.offers) {
                // A package with offers in several suites gets a record in each of their files;
                // two offers in one suite become two records in the same file.
                if (qstrcmp(offer.suite, suite.suite) != 0)
                    continue;
                // The numbers follow the argument order, not the place in the text: %4 is the
                // extra field and %5 the size. %4 has no newline of its own because extra brings
                // one when it is not empty.
                packages += QStringLiteral("Package: %1\nVersion: %2\nArchitecture: %3\nPriority: optional\n"
                                           "Installed-Size: 12\nFilename: pool/main/z/%1_%2_%3.deb\nSize: %5\n"
                                           "%4Description: fixture\n\n")
                                .arg(QLatin1String(package.name), QLatin1String(offer.version), arch,
                                     QLatin1String(offer.extra), sizeOf(QLatin1String(offer.version)))
                                .toUtf8();
            }
        }
        const QString lists = root + QStringLiteral("/var/lib/apt/lists/");
        const QByteArray release = QStringLiteral("%1Suite: %2\nCodename: %2\nComponents: main\nArchitectures: %3\n")
                                       .arg(QLatin1String(suite.release), QLatin1String(suite.suite), arch)
                                       .toUtf8();
        written = written && TestFiles::write(lists + base + QStringLiteral("_Release"), release)
                  && TestFiles::write(lists + base + QStringLiteral("_main_binary-%1_Packages").arg(arch), packages);
    }
    return written && TestFiles::write(root + QStringLiteral("/etc/apt/sources.list"), sources);
}

// apt-cache policy over the same tree: "Candidate:" of each package, "(none)" for none.
QMap<QString, QString> aptCachePolicy(const QString &root, const QStringList &names, QString *failure)
{
    // Each path is given separately so that apt-cache reads the status, lists, sources and
    // preferences of the fixture instead of the machine's. They must name the same places as
    // writeTree and SystemPaths::underRoot, or the two answers would be about different trees.
    const QStringList options{
        QStringLiteral("Dir::State::status=%1/var/lib/dpkg/status").arg(root),
        QStringLiteral("Dir::State::lists=%1/var/lib/apt/lists/").arg(root),
        QStringLiteral("Dir::State::extended_states=%1/var/lib/apt/extended_states").arg(root),
        QStringLiteral("Dir::Etc::sourcelist=%1/etc/apt/sources.list").arg(root),
        QStringLiteral("Dir::Etc::sourceparts=%1/etc/apt/sources.list.d").arg(root),
        QStringLiteral("Dir::Etc::preferences=%1/etc/apt/preferences").arg(root),
        QStringLiteral("Dir::Etc::preferencesparts=%1/etc/apt/preferences.d").arg(root),
        QStringLiteral("Dir::Cache::pkgcache="),
        QStringLiteral("Dir::Cache::srcpkgcache="),
    };
    QStringList arguments;
    for (const QString &option : options)
        arguments << QStringLiteral("-o") << option;
    const ToolRun run = ToolRun::run(QStringLiteral("apt-cache"), arguments << QStringLiteral("policy") << names);
    // failure is written only when the command fails, so the caller passes an empty string and
    // takes a still empty one as success.
    if (!run.ok())
        *failure = run.failureText();
    QMap<QString, QString> candidates;
    QString current;
    for (const QString &line : QString::fromUtf8(run.output()).split(QLatin1Char('\n'))) {
        // An unindented line ending in a colon, "zz-plain:", starts a package, and the indented "
        // Candidate: 2.0" below it is stored under that name. The lines of the version table are
        // indented too, so they do not change current.
        if (!line.startsWith(QLatin1Char(' ')) && line.endsWith(QLatin1Char(':')))
            current = line.chopped(1);
        else if (line.trimmed().startsWith(QLatin1String("Candidate: ")))
            candidates.insert(current, line.trimmed().mid(int(qstrlen("Candidate: "))));
    }
    return candidates;
}

} // namespace

// initTestCase writes one tree and reads it twice, through UpgradeCandidates and through
// apt-cache; the tests then compare or reuse those results. Tests that damage a tree write their
// own, so the shared one stays sound for the later slots, including the window test at the end.
class TestUpgradeCandidates : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void candidates_data();
    void candidates();
    void securityArchives_data();
    void securityArchives();
    void damagedTreeSaysWhy();
    void pipeAmongTheListsIsNotOpened();
    void planFromCandidates_data();
    void planFromCandidates();
    void chosenTask_data();
    void chosenTask();
    void updatesCategory();

private:
    QTemporaryDir m_root;
    // Held packages are in this list as well, marked as held; UpgradeTasks is what leaves them
    // out.
    UpgradeList m_upgrades;
    // Looked at in candidates() rather than in initTestCase, so a failed read shows there with
    // APT's own words.
    QString m_errors;
    // The candidate apt-cache reports for each fixture package, including those that are not
    // upgradable; "(none)" is kept as text.
    QMap<QString, QString> m_policy;
};

void TestUpgradeCandidates::initTestCase()
{
    QVERIFY(m_root.isValid());
    QVERIFY(writeTree(m_root.path(), hostArch()));
    m_upgrades = UpgradeCandidates::read(SystemPaths::underRoot(m_root.path()), &m_errors);
    QStringList names;
    for (const FixturePackage &package : kPackages)
        names << QLatin1String(package.name);
    QString failure;
    m_policy = aptCachePolicy(m_root.path(), names, &failure);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

void TestUpgradeCandidates::candidates_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("candidate"); // empty: not offered as an upgrade; "policy": as apt-cache says
    QTest::addColumn<bool>("held");
    QTest::addColumn<bool>("security");

    QTest::newRow("newer in the lists") << "zz-plain"
                                        << "2.0" << false << false;
    QTest::newRow("pinned below the newest") << "zz-pinned"
                                             << "1.5" << false << false;
    QTest::newRow("higher version in a NotAutomatic suite") << "zz-lowsuite"
                                                            << "2.0" << false << false;
    QTest::newRow("held, shown as held") << "zz-held"
                                         << "2.0" << true << false;
    QTest::newRow("from the security suite") << "zz-sec"
                                             << "1.1" << false << true;
    QTest::newRow("installed is the newest") << "zz-current"
                                             << "" << false << false;
    QTest::newRow("pinned to an older version") << "zz-pindown"
                                                << "" << false << false;
    // Whether the policy takes 2.0 or falls back to 1.1 is left to the installed APT, so the row
    // takes its expectation from apt-cache and the phased check in candidates() covers both
    // outcomes.
    QTest::newRow("phased update") << "zz-phased"
                                   << "policy" << false << false;
    QTest::newRow("in no list") << "zz-local"
                                << "" << false << false;
}

void TestUpgradeCandidates::candidates()
{
    QFETCH(QString, name);
    QFETCH(QString, candidate);
    QFETCH(bool, held);
    QFETCH(bool, security);
    QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors));

    const auto found = std::find_if(m_upgrades.cbegin(), m_upgrades.cend(),
                                    [&name](const UpgradeCandidate &upgrade) { return upgrade.name == name; });
    const QString policyCandidate = m_policy.value(name);
    // The search result is used unchecked, so a name in a data row must also be in kPackages.
    const QString installed =
        QLatin1String(std::find_if(kPackages.cbegin(), kPackages.cend(), [&name](const FixturePackage &package) {
                          return name == QLatin1String(package.name);
                      })->installed);
    // APT's own tool says the same: offered exactly when its candidate is another, newer version.
    const bool aptOffers =
        policyCandidate != QLatin1String("(none)") && DebianVersion::compare(policyCandidate, installed) > 0;
    // zz-pindown shows why the versions are compared: its candidate 1.0 differs from the installed
    // 2.0 but is older, so it must not be offered.
    QCOMPARE(found != m_upgrades.cend(), aptOffers);
    if (candidate == QLatin1String("policy"))
        candidate = aptOffers ? policyCandidate : QString();
    // The check against the row comes on top of the one against apt-cache. Without it, a fixture
    // that failed to set up its case would pass as long as both readers agreed.
    QCOMPARE(found != m_upgrades.cend(), !candidate.isEmpty());
    if (found == m_upgrades.cend())
        return;
    QCOMPARE(found->candidateVersion, candidate);
    QCOMPARE(found->candidateVersion, policyCandidate);
    QCOMPARE(found->installedVersion, installed);
    QCOMPARE(found->held, held);
    QCOMPARE(found->security, security);
    // Held back by its phasing exactly when the policy took the version before it.
    QCOMPARE(found->phased, name == QLatin1String("zz-phased") && candidate != QLatin1String("2.0"));
    QCOMPARE(found->entry(), name + QLatin1Char('=') + candidate);
    // The size comes from the record of the chosen version: 1.5 of zz-pinned must give 415, while
    // 420 would mean the 2.0 record was read.
    QCOMPARE(found->downloadSize, sizeOf(candidate).toLongLong());
    // 12 KiB offered less 10 KiB installed, in bytes: 2048.
    QCOMPARE(found->installedSizeDelta, qint64(2) * 1024);
}

void TestUpgradeCandidates::securityArchives_data()
{
    QTest::addColumn<QString>("archive");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("security");

    QTest::newRow("Debian's security suite") << "bookworm-security"
                                             << "Debian-Security" << true;
    QTest::newRow("suite alone") << "stable-security"
                                 << "" << true;
    // Either the suite or the label is enough, and the other may be empty.
    QTest::newRow("label alone") << ""
                                 << "Debian-Security" << true;
    QTest::newRow("Ubuntu's") << "jammy-security"
                              << "Ubuntu" << true;
    QTest::newRow("updates") << "bookworm-updates"
                             << "Debian" << false;
    // Both strings contain "security" without naming a security archive, so a plain substring
    // search would fail this row.
    QTest::newRow("a word inside") << "securityfixes"
                                   << "insecurity-tools" << false;
    QTest::newRow("plain") << "bookworm"
                           << "Debian" << false;
}

void TestUpgradeCandidates::securityArchives()
{
    QFETCH(QString, archive);
    QFETCH(QString, label);
    QFETCH(bool, security);
    QCOMPARE(UpgradeCandidates::isSecurityArchive(archive, label), security);
}

void TestUpgradeCandidates::damagedTreeSaysWhy()
{
    // A status file APT cannot parse: nothing is offered, and APT's words say why.
    QTemporaryDir root;
    // A separate tree, because m_root is read again below and by the window test.
    QVERIFY(writeTree(root.path(), hostArch()));
    QVERIFY(TestFiles::write(root.path() + QStringLiteral("/var/lib/dpkg/status"),
                             "Package: zz-plain\nStatus: install ok installed\n Version broken\n"));
    QString errors;
    QVERIFY(UpgradeCandidates::read(SystemPaths::underRoot(root.path()), &errors).isEmpty());
    QVERIFY2(!errors.isEmpty(), "no message");
    // The next read of a sound tree is not held back by the failed one.
    QString again;
    // libapt-pkg collects its messages in a stack that outlives a single call, so errors left over
    // from the broken tree could otherwise turn up in this read.
    QVERIFY(!UpgradeCandidates::read(SystemPaths::underRoot(m_root.path()), &again).isEmpty());
    QVERIFY2(again.isEmpty(), qPrintable(again));
}

void TestUpgradeCandidates::pipeAmongTheListsIsNotOpened()
{
    // libapt-pkg would wait for the pipe's writer for good.
    QTemporaryDir root;
    QVERIFY(writeTree(root.path(), hostArch()));
    const QString pipe =
        root.path() + QStringLiteral("/var/lib/apt/lists/deb.example.org_debian_dists_bookworm_Release");
    // mkfifo fails on an existing name, so the regular file goes first. The check also proves that
    // the path is one writeTree created; a misspelt one would leave a pipe nobody looks at.
    QVERIFY(QFile::remove(pipe));
    QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
    QString errors;
    QVERIFY(UpgradeCandidates::read(SystemPaths::underRoot(root.path()), &errors).isEmpty());
    // The message must name the pipe, so that the user can tell which file to remove.
    QVERIFY2(errors.contains(pipe), qPrintable(errors));
}

void TestUpgradeCandidates::planFromCandidates_data()
{
    QTest::addColumn<QString>("simulation");   // apt-get -s full-upgrade's lines
    QTest::addColumn<QStringList>("security"); // the upgrades marked so
    QTest::addColumn<qint64>("spaceBytes");    // 0: unknown
    QTest::addColumn<QStringList>("keptBack"); // "name from to: reason"

    // In these lines the version in brackets is the installed one and the first word in
    // parentheses the new one. Both packages are in m_upgrades with the same versions, which is
    // what lets the plan take their marks and sizes from there.
    const QString sec = QStringLiteral("Inst zz-sec [1.0] (1.1 Zelk:1/bookworm-security [all])\n");
    const QString plain = QStringLiteral("Inst zz-plain [1.0] (2.0 Zelk:1/bookworm [all])\n");
    // Each of the two upgrades adds 2048 bytes, 4096 together, and only zz-sec has a candidate
    // marked as security.
    QTest::newRow("security update, sizes from the candidates")
        << sec + plain << QStringList{"zz-sec"} << qint64(2 * 2048) << QStringList();
    // The line names the security suite, yet 1.2 is not the candidate 1.1 that was read. The mark
    // has to come from the matching candidate and not from the suite in the text, and one unknown
    // size leaves the total at 0.
    QTest::newRow("a version other than the candidate is not marked, its size unknown")
        << QStringLiteral("Inst zz-sec [1.0] (1.2 Zelk:1/bookworm-security [all])\n") << QStringList() << qint64(0)
        << QStringList();
    // The upgrade adds 2048 bytes and the removal frees 10 KiB, so the sum is 2048 - 10240 =
    // -8192: a negative value means space gained.
    QTest::newRow("a removal frees its installed size") << plain + QStringLiteral("Remv zz-current [2.0]\n")
                                                        << QStringList() << qint64(2048 - 10 * 1024) << QStringList();
    // APT prints only the names of kept back packages, so versions and reasons come from the
    // candidates. zz-held carries the hold mark; zz-plain does not, which leaves its dependencies
    // as the reason. Neither counts in the 2048 bytes, which are those of zz-sec.
    QTest::newRow("kept back, with the reason")
        << QStringLiteral("The following packages have been kept back:\n  zz-held zz-plain\n") + sec
        << QStringList{"zz-sec"} << qint64(2048)
        << QStringList{"zz-held 1.0 2.0: held (apt-mark hold)", "zz-plain 1.0 2.0: its dependencies cannot be met now"};
}

void TestUpgradeCandidates::planFromCandidates()
{
    QFETCH(QString, simulation);
    QFETCH(QStringList, security);
    QFETCH(qint64, spaceBytes);
    QFETCH(QStringList, keptBack);
    AptPlan plan = AptPlan::parse(simulation);
    // The simulation gives no sizes, and zz-current is not among the candidates, so the size of a
    // removed package has to be set before annotateUpgrades adds up the total.
    for (AptPlan::Change &change : plan.removed)
        change.installedSize = 10; // the catalogue's KiB
    PlanReview::annotateUpgrades(plan, m_upgrades);
    QStringList marked;
    for (const AptPlan::Change &change : qAsConst(plan.upgraded)) {
        if (change.security)
            marked << change.name;
    }
    QCOMPARE(marked, security);
    QCOMPARE(plan.spaceBytes, spaceBytes);
    QStringList kept;
    for (const AptPlan::Change &change : qAsConst(plan.keptBack))
        kept << QStringLiteral("%1 %2 %3: %4")
                    .arg(change.name, change.fromVersion, change.toVersion, change.keptBecause);
    QCOMPARE(kept, keptBack);
}

void TestUpgradeCandidates::chosenTask_data()
{
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<QStringList>("entries"); // empty: no task

    QTest::newRow("one") << QStringList{"zz-sec"} << QStringList{"zz-sec=1.1"};
    // Chosen in reverse on purpose: the task follows the order of the candidate list, not that of
    // the selection.
    QTest::newRow("several, in APT's order")
        << QStringList{"zz-sec", "zz-plain"} << QStringList{"zz-plain=2.0", "zz-sec=1.1"};
    QTest::newRow("held left out") << QStringList{"zz-held", "zz-plain"} << QStringList{"zz-plain=2.0"};
    QTest::newRow("held alone") << QStringList{"zz-held"} << QStringList();
    QTest::newRow("not upgradable") << QStringList{"zz-current"} << QStringList();
}

void TestUpgradeCandidates::chosenTask()
{
    QFETCH(QStringList, chosen);
    QFETCH(QStringList, entries);
    const AptTask task = UpgradeTasks::chosen(m_upgrades, chosen);
    // When nothing upgradable is left of the selection the task is invalid, so a held package
    // alone does not become an install command without packages.
    QCOMPARE(task.isValid(), !entries.isEmpty());
    if (!entries.isEmpty()) {
        QCOMPARE(task.verb, QStringLiteral("install"));
        QCOMPARE(task.packages, entries);
    }
    // Upgrading everything is a full upgrade without a list of names, which leaves the hold to
    // APT. The one package missing from the offered count is zz-held.
    QCOMPARE(UpgradeTasks::all(m_upgrades), AptTask::fullUpgrade());
    QCOMPARE(UpgradeTasks::offeredCount(m_upgrades), m_upgrades.size() - 1);
}

void TestUpgradeCandidates::updatesCategory()
{
    AppManagerWidget widget(SystemPaths::underRoot(m_root.path()), nullptr);
    widget.show();
    auto *menu = widget.findChild<QMenu *>(QStringLiteral("categoryMenu"));
    auto *list = widget.findChild<QListView *>(QStringLiteral("listView"));
    auto *counter = widget.findChild<QLabel *>(QStringLiteral("countLabel"));
    auto *upgrade = widget.findChild<QPushButton *>(QStringLiteral("upgradeButton"));
    auto *upgradeAll = widget.findChild<QPushButton *>(QStringLiteral("upgradeAllButton"));
    // The first load runs in the background, so the category is not switched before some rows have
    // arrived.
    QTRY_VERIFY_WITH_TIMEOUT(list->model()->rowCount() > 0, 30000);
    QVERIFY(!upgradeAll->isVisible());
    QAction *updates = nullptr;
    for (QAction *action : menu->actions()) {
        if (action->text() == QLatin1String("Updates"))
            updates = action;
    }
    QVERIFY(updates);
    updates->trigger();
    // The held package counts as a row, so the number equals the whole candidate list and not the
    // offered count.
    QTRY_COMPARE(list->model()->rowCount(), m_upgrades.size());
    QCOMPARE(counter->text(), QStringLiteral("%1: %2 in total").arg(updates->text()).arg(m_upgrades.size()));
    QStringList rows;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        rows << list->model()->index(row, 0).data().toString();
    QVERIFY2(rows.contains(QStringLiteral("zz-plain   1.0 → 2.0")), qPrintable(rows.join(QLatin1Char('|'))));
    QVERIFY2(rows.contains(QStringLiteral("zz-sec   1.0 → 1.1 · security update")), qPrintable(rows.join('|')));
    QVERIFY2(rows.contains(QStringLiteral("zz-held   1.0 → 2.0 · held, not upgraded")), qPrintable(rows.join('|')));
    QVERIFY(upgradeAll->isVisible());
    QVERIFY(upgradeAll->isEnabled());

    // A held row alone offers nothing; with another beside it (Ctrl), the other is offered.
    const int held = rows.indexOf(QStringLiteral("zz-held   1.0 → 2.0 · held, not upgraded"));
    const int plain = rows.indexOf(QStringLiteral("zz-plain   1.0 → 2.0"));
    list->selectionModel()->select(list->model()->index(held, 0), QItemSelectionModel::ClearAndSelect);
    QVERIFY(!upgrade->isEnabled());
    // A real click on the viewport, where an item view takes its mouse events. With Ctrl it adds
    // to the selection instead of replacing it, which the count of two confirms.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      list->visualRect(list->model()->index(plain, 0)).center());
    QCOMPARE(list->selectionModel()->selectedRows().size(), 2);
    QVERIFY(upgrade->isEnabled());

    // While APT is asked the button says so; while the plan is shown nothing runs, so no
    // button says it upgrades or installs: they are only off until the dialog goes.
    auto *install = widget.findChild<QPushButton *>(QStringLiteral("installButton"));
    upgradeAll->click();
    // Compared without waiting: the click itself must change the text, before the event loop runs
    // again.
    QCOMPARE(upgradeAll->text(), QStringLiteral("Checking…"));
    AptPlanDialog *plan = nullptr;
    // The assignment is part of the polled condition, so the dialog is searched for again until it
    // exists and is visible; afterwards plan points to it.
    QTRY_VERIFY_WITH_TIMEOUT((plan = widget.findChild<AptPlanDialog *>()) && plan->isVisible(), 30000);
    QCOMPARE(upgradeAll->text(), QStringLiteral("Upgrade all"));
    QCOMPARE(upgrade->text(), QStringLiteral("Upgrade"));
    QVERIFY(!upgradeAll->isEnabled());
    QVERIFY(!upgrade->isEnabled());
    QVERIFY(install->isHidden() || install->text() == QLatin1String("Install"));
    // Rejecting stands for the user cancelling: nothing is run, and the buttons must come back on.
    plan->reject();
    QTRY_VERIFY(upgradeAll->isEnabled());
    QCOMPARE(upgradeAll->text(), QStringLiteral("Upgrade all"));

    // Another category shows names alone, and no upgrade buttons.
    menu->actions().at(1)->trigger();
    QTRY_VERIFY(!upgradeAll->isVisible());
    for (int row = 0; row < list->model()->rowCount(); ++row)
        QVERIFY(!list->model()->index(row, 0).data().toString().contains(QStringLiteral("→")));
}

AM_WIDGET_TEST_MAIN(TestUpgradeCandidates, AsRun)
#include "tst_upgradecandidates.moc"
