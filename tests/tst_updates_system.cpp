// SPDX-License-Identifier: GPL-3.0-or-later
// Upgrading with the real APT, as root (scripts/ci.d/42-updates.sh runs it): two local
// repositories, one a suite named like a security archive, offer newer versions of installed
// throwaway packages: zz-app 2.0, zz-held 2.0 (held), zz-sec 1.1 from the security suite, and
// zz-needs 2.0, which needs the new zz-newdep and conflicts with the installed zz-old. APT
// reads these repositories alone (APT_CONFIG), so nothing else of the machine is upgraded. The
// window's Updates category lists what apt list --upgradable lists; one chosen package is
// upgraded; a version published between plan and run stops the run with nothing changed,
// whatever apt.conf says of asking and of quiet; upgrade all takes the rest and keeps the hold.
// The privileged program is a stand-in that runs its arguments as they are.
#include "gui/appmanagerwidget.h"
#include "gui/mainwindow.h"
#include "localaptrepo.h"
#include "readtext.h"
#include "testfiles.h"
#include "toolrun.h"
#include "widgettestmain.h"
#include "worker/appmanagermodel.h"

#include <DDialog>

#include <QAbstractButton>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>

#include <unistd.h>

DWIDGET_USE_NAMESPACE

namespace {

// This lies in the machine's real apt.conf.d, which APT reads besides the APT_CONFIG file.
// Fragments there are read in ascending name order, so the 99 prefix lets these settings override
// earlier ones. It is outside m_dir and does not vanish with it, so the tests remove it
// themselves.
const char kAptConf[] = "/etc/apt/apt.conf.d/99zz-updates-tests";
// zz-newdep is listed though it is not installed at the start, so that a snapshot also notices
// when it appears and the purge at the end covers it.
const QStringList kThrowaways{"zz-app", "zz-held", "zz-sec", "zz-needs", "zz-old", "zz-newdep"};

using Package = LocalAptRepo::Package;
const QVector<Package> kInstalled{
    {"zz-app", "1.0", ""},   {"zz-held", "1.0", ""}, {"zz-sec", "1.0", ""},
    {"zz-needs", "1.0", ""}, {"zz-old", "1.0", ""},
};
// zz-old has no newer version here, so an upgrade can only leave or remove it. zz-sec is missing
// because its newer versions come from m_security. In the zz-needs row the third field is the
// dependency and the fourth the conflict.
const QVector<Package> kPublished{
    {"zz-app", "2.0", ""},
    {"zz-held", "2.0", ""},
    {"zz-newdep", "1.0", ""},
    {"zz-needs", "2.0", "zz-newdep", "zz-old"},
};

// Tests compare whole maps from before and after a run, so a change to a package that should have
// been left alone fails too. A package that is not installed is expected as an empty version, as
// for zz-old after the full upgrade.
QMap<QString, QString> installedVersions()
{
    QMap<QString, QString> versions;
    for (const QString &name : kThrowaways)
        versions.insert(name, ToolRun::installedVersion(name));
    return versions;
}

// Runs before the first install and after the last test. The results are not checked, because on a
// fresh machine there is nothing to unhold or purge. The hold goes first, as an interrupted run
// may have left zz-held marked.
void purgeThrowaways()
{
    ToolRun::run(QStringLiteral("apt-mark"), QStringList{QStringLiteral("unhold")} + kThrowaways);
    ToolRun::dpkg(QStringList{QStringLiteral("--purge")} + kThrowaways);
}

// "heading" rows and "  name version note" rows of the plan dialog's tree.
QStringList planRows(QTreeWidget *tree)
{
    QStringList rows;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *heading = tree->topLevelItem(i);
        rows << heading->text(0);
        // Trimming drops the blank left by an empty note but also the indent, which prepend puts
        // back: "zz-old", "1.0" and "" give "  zz-old 1.0 ", then "zz-old 1.0", then "  zz-old
        // 1.0".
        for (int j = 0; j < heading->childCount(); ++j)
            rows << QStringLiteral("  %1 %2 %3")
                        .arg(heading->child(j)->text(0), heading->child(j)->text(1), heading->child(j)->text(2))
                        .trimmed()
                        .prepend(QStringLiteral("  "));
    }
    return rows;
}

} // namespace

// The slots run in declaration order and build on one another through the packages installed on
// the machine. The listing sees four updates, upgradeOneChosen takes zz-app and leaves three, the
// stopped runs change nothing installed but raise the published zz-sec, and the full upgrade takes
// what remains. Moving a slot breaks the lists the later ones expect.
class TestUpdatesSystem : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    LocalAptRepo m_repo{QStringLiteral("zz-updates")};
    LocalAptRepo m_security{QStringLiteral("zz-updates-security")};
    SystemPaths m_paths;
    std::unique_ptr<MainWindow> m_window;
    // Borrowed from m_window, which owns it; it must not be used once cleanupTestCase has reset
    // the window.
    AppManagerWidget *m_widget = nullptr;
    // Raised once per row of versionPublishedMeanwhileStops, so three rows take it from 1 to 4 and
    // the full upgrade then expects zz-sec 1.4.
    int m_secRelease = 1; // zz-sec 1.<n>, the newest published

    // Finds a widget by its object name, so the names used here must match those the window sets.
    // An unknown name gives null, and the helpers use the result directly.
    template<typename T> T *child(const char *name) const { return m_widget->findChild<T *>(QLatin1String(name)); }
    QListView *list() const { return child<QListView>("listView"); }
    QString outcome() const { return ReadText::of(child<QLabel>("outcomeLabel")->text()); }

    // The package names of the Updates category's rows, once they show what APT offers.
    QStringList updateRows() const
    {
        QStringList names;
        // The name ends at the first space: "zz-sec   1.0 → 1.1 · security update" gives "zz-sec".
        for (int row = 0; row < list()->model()->rowCount(); ++row)
            names << list()->model()->index(row, 0).data().toString().section(QLatin1Char(' '), 0, 0);
        return names;
    }

    void showUpdates(const QStringList &expected)
    {
        // The action is matched by its English or Chinese text, so the helper works in either
        // interface language.
        for (QAction *action : child<QMenu>("categoryMenu")->actions()) {
            if (action->text() == QLatin1String("Updates") || action->text() == QStringLiteral("可更新应用"))
                action->trigger();
        }
        // The rows arrive after the trigger, hence the polling. Order counts in the comparison, so
        // expected must be sorted as the category sorts. On a timeout the macro leaves this helper
        // alone; the calling test is marked failed but goes on.
        QTRY_COMPARE_WITH_TIMEOUT(updateRows(), expected, 60000);
    }

    // The category once its zz-sec row offers version, as the newest reload read it.
    void showSecurityUpdate(const QString &version)
    {
        showUpdates({"zz-held", "zz-needs", "zz-sec"});
        // The row is looked up anew at each poll, since a reload may replace or move the rows in
        // between.
        const auto secRow = [this] {
            return list()->model()->index(updateRows().indexOf(QStringLiteral("zz-sec")), 0).data().toString();
        };
        QTRY_VERIFY_WITH_TIMEOUT(secRow().contains(QStringLiteral("→ ") + version), 60000);
    }

    DDialog *requestPlan(QAbstractButton *button)
    {
        // qWaitFor is used instead of the QTRY macros because those return without a value on
        // failure, which a function returning a pointer cannot do. Null means that the button
        // stayed disabled or that no plan appeared in time, so callers check the result first.
        if (!QTest::qWaitFor([button] { return button->isEnabled(); }, 60000))
            return nullptr;
        button->click();
        DDialog *dialog = nullptr;
        const bool shown = QTest::qWaitFor(
            [&] {
                // A dialog from an earlier request may still be a child of the widget, so only a
                // visible one counts.
                for (DDialog *found : m_widget->findChildren<DDialog *>(QStringLiteral("aptPlanDialog"))) {
                    if (found->isVisible())
                        dialog = found;
                }
                return dialog != nullptr;
            },
            120000);
        return shown ? dialog : nullptr;
    }

    void confirm(DDialog *dialog) { dialog->findChild<QAbstractButton *>(QStringLiteral("confirmButton"))->click(); }

    bool publishSecurity(const QString &version)
    {
        // The steps depend on one another and stop at the first failure, whose text the caller
        // takes from m_security. The refresh lets APT learn of the new version while a plan made
        // from the old one is still on screen.
        return m_security.add({QStringLiteral("zz-sec"), version, QString()}) && m_security.publish()
               && m_security.refresh();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Checked before anything on the machine is touched. A failure in initTestCase keeps Qt
        // Test from running the test functions.
        if (::geteuid() != 0)
            QFAIL("needs root: it upgrades packages with the real apt-get");
        QVERIFY(m_dir.isValid());
        purgeThrowaways();
        QStringList debs;
        for (const Package &package : kInstalled) {
            QVERIFY2(m_repo.add(package), qPrintable(m_repo.errorText()));
            debs << m_repo.debFile(package);
        }
        QVERIFY2(ToolRun::dpkg(QStringList{QStringLiteral("-i")} + debs).ok(), "dpkg -i failed");
        QVERIFY(ToolRun::run(QStringLiteral("apt-mark"), {QStringLiteral("hold"), QStringLiteral("zz-held")}).ok());
        // The newer versions join the 1.0 packages in the same repository, and publish() comes
        // after both sets have been added.
        for (const Package &package : kPublished)
            QVERIFY2(m_repo.add(package), qPrintable(m_repo.errorText()));
        QVERIFY2(m_repo.publish(), qPrintable(m_repo.errorText()));
        QVERIFY2(m_security.add({QStringLiteral("zz-sec"), QStringLiteral("1.1"), QString()}) && m_security.publish(),
                 qPrintable(m_security.errorText()));

        // APT reads these two repositories alone: nothing else of this machine is upgraded.
        const QString sources = m_dir.filePath(QStringLiteral("sources.list"));
        const QString parts = m_dir.filePath(QStringLiteral("sources.list.d"));
        QVERIFY(QDir().mkpath(parts));
        QVERIFY2(m_repo.enable(m_dir.filePath(QStringLiteral("repo.list"))), qPrintable(m_repo.errorText()));
        QVERIFY2(m_security.enable(m_dir.filePath(QStringLiteral("security.list"))),
                 qPrintable(m_security.errorText()));
        QVERIFY(TestFiles::write(sources, TestFiles::read(m_dir.filePath(QStringLiteral("repo.list")))
                                              + TestFiles::read(m_dir.filePath(QStringLiteral("security.list")))));
        const QString config = m_dir.filePath(QStringLiteral("apt.conf"));
        // APT reads both the source list and the directory of parts, so both are redirected;
        // leaving either at its default would bring the machine's own repositories back in. The
        // directory was created empty for this.
        QVERIFY(TestFiles::write(config, QStringLiteral("Dir::Etc::sourcelist \"%1\";\nDir::Etc::sourceparts \"%2\";\n"
                                                        "Dir::Cache::pkgcache \"\";\nDir::Cache::srcpkgcache \"\";\n")
                                             .arg(sources, parts)
                                             .toUtf8()));
        // Set before the window exists, because the programs started from here on inherit it.
        qputenv("APT_CONFIG", QFile::encodeName(config));

        // Starts from the real system paths, so the dpkg database stays the machine's own; the
        // sources, the working directories and the privileged program are replaced.
        m_paths = SystemPaths::system();
        m_paths.aptSourcesList = sources;
        m_paths.aptSourcesListDir = parts;
        m_paths.downloadDir = m_dir.filePath(QStringLiteral("downloads"));
        m_paths.pkgBuildDir = m_dir.filePath(QStringLiteral("builds"));
        m_paths.privilegedProgram = m_dir.filePath(QStringLiteral("as-root"));
        // "$@" passes each argument on as its own word, and exec makes the command's exit status
        // that of the script.
        QVERIFY(TestFiles::write(m_paths.privilegedProgram, "#!/bin/sh\nexec \"$@\"\n", true));

        m_window = std::make_unique<MainWindow>(m_paths);
        m_widget = m_window->appManagerWidget();
        m_window->show();
        QTRY_VERIFY_WITH_TIMEOUT(child<QLineEdit>("searchEdit")->isVisible(), 120000);
    }

    void cleanupTestCase()
    {
        // The window goes first, while the configuration and packages it works with are still in
        // place.
        m_window.reset();
        // dpkg's runs drop the system's caches, which APT_CONFIG's do not name
        qunsetenv("APT_CONFIG");
        QFile::remove(QString::fromLatin1(kAptConf));
        purgeThrowaways();
        m_repo.disable();
        m_security.disable();
    }

    void categoryListsWhatAptLists()
    {
        const ToolRun apt =
            ToolRun::run(QStringLiteral("apt"), {QStringLiteral("list"), QStringLiteral("--upgradable")});
        QVERIFY2(apt.ok(), qPrintable(apt.failureText()));
        QStringList listed;
        for (const QString &line : QString::fromUtf8(apt.output()).split(QLatin1Char('\n'))) {
            // A line such as "zz-app/suite 2.0 all [upgradable from: 1.0]" is cut at the slash to
            // "zz-app". Lines without the marker, such as the heading, are skipped.
            if (line.contains(QLatin1String(" [upgradable from: ")))
                listed << line.section(QLatin1Char('/'), 0, 0);
        }
        listed.sort();
        // Fixing the list here keeps an empty answer from APT from agreeing with an equally empty
        // category.
        QCOMPARE(listed, (QStringList{"zz-app", "zz-held", "zz-needs", "zz-sec"}));
        showUpdates(listed);
        const auto rowText = [this](const QString &name) {
            return list()->model()->index(updateRows().indexOf(name), 0).data().toString();
        };
        QCOMPARE(rowText(QStringLiteral("zz-held")), QStringLiteral("zz-held   1.0 → 2.0 · held, not upgraded"));
        QCOMPARE(rowText(QStringLiteral("zz-sec")), QStringLiteral("zz-sec   1.0 → 1.1 · security update"));
        QCOMPARE(rowText(QStringLiteral("zz-app")), QStringLiteral("zz-app   1.0 → 2.0"));
    }

    void upgradeOneChosen()
    {
        showUpdates({"zz-app", "zz-held", "zz-needs", "zz-sec"});
        const QMap<QString, QString> before = installedVersions();
        list()->setCurrentIndex(list()->model()->index(updateRows().indexOf(QStringLiteral("zz-app")), 0));
        DDialog *plan = requestPlan(child<QPushButton>("upgradeButton"));
        QVERIFY(plan);
        QCOMPARE(planRows(plan->findChild<QTreeWidget *>(QStringLiteral("planTree"))),
                 (QStringList{QStringLiteral("Upgraded (1)"), QStringLiteral("  zz-app 1.0 → 2.0")}));
        confirm(plan);
        QTRY_COMPARE_WITH_TIMEOUT(outcome(), QStringLiteral("Upgraded: zz-app 1.0 → 2.0."), 120000);
        // The expected state is the snapshot with one entry replaced, so an upgrade that also took
        // zz-sec or zz-needs would fail.
        QMap<QString, QString> expected = before;
        expected.insert(QStringLiteral("zz-app"), QStringLiteral("2.0"));
        QCOMPARE(installedVersions(), expected);
        // The category follows the change.
        showUpdates({"zz-held", "zz-needs", "zz-sec"});
    }

    void versionPublishedMeanwhileStops_data()
    {
        QTest::addColumn<QByteArray>("aptConf");
        QTest::newRow("as APT is") << QByteArray();
        // With this setting apt-get answers its own confirmation with yes, so the stop cannot
        // depend on that question being asked.
        QTest::newRow("Assume-Yes") << QByteArray("APT::Get::Assume-Yes \"true\";\n");
        // apt-get takes quiet level 2 to imply yes as well, besides printing less.
        QTest::newRow("quiet 2") << QByteArray("quiet \"2\";\n");
    }

    void versionPublishedMeanwhileStops()
    {
        QFETCH(QByteArray, aptConf);
        if (!aptConf.isEmpty())
            QVERIFY(TestFiles::write(QString::fromLatin1(kAptConf), aptConf));
        // Runs on every way out from here, a failed check included, so one row's setting does not
        // reach the next.
        const auto removeConf = qScopeGuard([] { QFile::remove(QString::fromLatin1(kAptConf)); });
        showSecurityUpdate(QStringLiteral("1.%1").arg(m_secRelease));
        const QMap<QString, QString> before = installedVersions();
        DDialog *plan = requestPlan(child<QPushButton>("upgradeAllButton"));
        QVERIFY(plan);
        QVERIFY(planRows(plan->findChild<QTreeWidget *>(QStringLiteral("planTree")))
                    .contains(QStringLiteral("  zz-sec 1.0 → 1.%1 Security update").arg(m_secRelease)));
        // The order makes the plan stale: the dialog already shows 1.1 in the first row, 1.2 is
        // published behind it, and then the old plan is confirmed.
        ++m_secRelease;
        QVERIFY2(publishSecurity(QStringLiteral("1.%1").arg(m_secRelease)), qPrintable(m_security.errorText()));
        confirm(plan);
        QTRY_VERIFY_WITH_TIMEOUT(outcome().startsWith(QStringLiteral("The system changed")), 120000);
        QCOMPARE(installedVersions(), before);
    }

    void upgradeAllKeepsTheHold()
    {
        const QString sec = QStringLiteral("1.%1").arg(m_secRelease);
        showSecurityUpdate(sec);
        DDialog *plan = requestPlan(child<QPushButton>("upgradeAllButton"));
        QVERIFY(plan);
        QCOMPARE(planRows(plan->findChild<QTreeWidget *>(QStringLiteral("planTree"))),
                 (QStringList{QStringLiteral("Removed (1)"), QStringLiteral("  zz-old 1.0"),
                              QStringLiteral("Upgraded (2)"), QStringLiteral("  zz-needs 1.0 → 2.0"),
                              QStringLiteral("  zz-sec 1.0 → %1 Security update").arg(sec),
                              QStringLiteral("Newly installed (1)"), QStringLiteral("  zz-newdep 1.0"),
                              QStringLiteral("Kept back (1)"),
                              QStringLiteral("  zz-held 1.0 → 2.0 Not changed: held (apt-mark hold)")}));
        confirm(plan);
        QTRY_VERIFY_WITH_TIMEOUT(
            outcome().startsWith(QStringLiteral("Upgraded: zz-needs 1.0 → 2.0, zz-sec 1.0 → %1.").arg(sec)), 120000);
        // zz-app is at 2.0 from upgradeOneChosen, not from this run.
        QCOMPARE(installedVersions(), (QMap<QString, QString>{{"zz-app", "2.0"},
                                                              {"zz-held", "1.0"},
                                                              {"zz-sec", sec},
                                                              {"zz-needs", "2.0"},
                                                              {"zz-old", ""},
                                                              {"zz-newdep", "1.0"}}));
        QVERIFY(QString::fromUtf8(ToolRun::run(QStringLiteral("apt-mark"), {QStringLiteral("showhold")}).output())
                    .split(QLatin1Char('\n'))
                    .contains(QStringLiteral("zz-held")));
        showUpdates({"zz-held"});
        // The held package is still listed but offers nothing to upgrade, so the button is off
        // although the category is not empty.
        QVERIFY(!child<QPushButton>("upgradeAllButton")->isEnabled());
    }
};

AM_WIDGET_TEST_MAIN(TestUpdatesSystem, AsRun)
#include "tst_updates_system.moc"
