// SPDX-License-Identifier: GPL-3.0-or-later
// Installing a chosen version with the real APT, as root (scripts/ci.d/41-install.sh runs it):
// a local repository offers zz-app 1.0 and 2.0 and their dependency zz-lib; the window, driven
// as a user would, installs 1.0 (zz-app and zz-lib new), is cancelled once, upgrades to 2.0,
// downgrades to 1.0 (stated as such), and stops with nothing changed when the system changes
// between the confirmation and the run, another installed version among it, while a newer
// version published meanwhile is not taken, whatever an apt.conf.d file says of asking and of
// quiet; a held package is shown so and stays held. Package files opened in the window install
// with their dependency from the repository, upgrade and downgrade. A package whose postinst
// failed leaves dpkg interrupted: the window says so on start, and its repair fails until the
// postinst passes. zz-conf 2.0 changes a configuration file that the administrator changed too:
// the window asks, showing the difference, and dpkg keeps or replaces the file as answered.
// zz-ask's config script asks a question through debconf: the window's dialog answers it.
// Changes marked on several rows (an install, a removal, an upgrade) go in one apt-get run,
// whatever apt.conf.d says. The privileged program is a stand-in that records and runs its
// arguments as they are (the test is root already).
#include "apt/aptdebconf.h"
#include "gui/appmanagerwidget.h"
#include "gui/dialogs/aptplandialog.h"
#include "gui/dialogs/conffiledialog.h"
#include "gui/dialogs/debconfdialog.h"
#include "gui/dialogs/debinstalldialog.h"
#include "gui/dialogs/pkgdownloaddlg.h"
#include "gui/mainwindow.h"
#include "gui/markspanel.h"
#include "localaptrepo.h"
#include "readtext.h"
#include "testdebs.h"
#include "testfiles.h"
#include "toolrun.h"
#include "widgettestmain.h"
#include "worker/appmanagerjob.h"
#include "worker/appmanagermodel.h"

#include <DDialog>

DWIDGET_USE_NAMESPACE

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextEdit>
#include <QTreeWidget>
#include <QtTest>

#include <algorithm>

#include <unistd.h>

namespace {

const char kSourcesList[] = "/etc/apt/sources.list.d/zz-install-tests.list";
const char kAptConf[] = "/etc/apt/apt.conf.d/99zz-install-tests";

const LocalAptRepo::Package kLib{QStringLiteral("zz-lib"), QStringLiteral("1.0"), QString()};
const LocalAptRepo::Package kApp1{QStringLiteral("zz-app"), QStringLiteral("1.0"), QStringLiteral("zz-lib (>= 1.0)")};
const LocalAptRepo::Package kApp2{QStringLiteral("zz-app"), QStringLiteral("2.0"), QStringLiteral("zz-lib (>= 1.0)")};
// A package file's package and its dependency, which the repository offers; it offers zz-file
// 2.0 as well, built apart from the package file of that version.
const LocalAptRepo::Package kFileLib{QStringLiteral("zz-filelib"), QStringLiteral("1.0"), QString()};
const LocalAptRepo::Package kFileOffered{QStringLiteral("zz-file"), QStringLiteral("2.0"), QString()};
const LocalAptRepo::Package kBroken{QStringLiteral("zz-broken"), QStringLiteral("1.0"), QString()};
const LocalAptRepo::Package kConf1{QStringLiteral("zz-conf"), QStringLiteral("1.0"), QString()};
const LocalAptRepo::Package kConf2{QStringLiteral("zz-conf"), QStringLiteral("2.0"), QString()};
const char kConfFile[] = "/etc/zz-conf.conf";
// Its config script asks a boolean through debconf, its postinst writes the answer down.
const LocalAptRepo::Package kAsk{QStringLiteral("zz-ask"), QStringLiteral("1.0"), QString()};
// Read after the others: an image's own "force-confold" (Docker's do so) would answer for the user.
const char kDpkgCfg[] = "/etc/dpkg/dpkg.cfg.d/zz-install-tests";

// "install ok installed", "install ok half-configured"; empty when dpkg knows no such package.
QString dpkgStatus(const QString &name)
{
    return QString::fromUtf8(
        ToolRun::run(QStringLiteral("dpkg-query"), {QStringLiteral("-W"), QStringLiteral("-f=${Status}"), name})
            .output());
}
// Installed with dpkg alone, never published: an older zz-app that needs nothing, and a package to remove.
const LocalAptRepo::Package kAppAlone{QStringLiteral("zz-app"), QStringLiteral("0.5"), QString()};
const LocalAptRepo::Package kOld{QStringLiteral("zz-old"), QStringLiteral("1.0"), QString()};

// An apt.conf.d file for as long as it lives.
class AptConfFile
{
public:
    explicit AptConfFile(const QByteArray &text)
    {
        if (!text.isEmpty())
            m_written = TestFiles::write(QString::fromLatin1(kAptConf), text);
    }
    ~AptConfFile() { QFile::remove(QString::fromLatin1(kAptConf)); }
    AptConfFile(const AptConfFile &) = delete;
    AptConfFile &operator=(const AptConfFile &) = delete;
    bool written() const { return m_written; }

private:
    bool m_written = true;
};

// The packages apt-mark lists: "showhold", "showauto".
QStringList marked(const QString &list)
{
    return QString::fromUtf8(ToolRun::run(QStringLiteral("apt-mark"), {list}).output())
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList heldPackages()
{
    return marked(QStringLiteral("showhold"));
}

QStringList automaticallyInstalled()
{
    return marked(QStringLiteral("showauto"));
}

void purgeThrowaways()
{
    // dpkg leaves a held package as it is
    ToolRun::run(QStringLiteral("apt-mark"),
                 {QStringLiteral("unhold"), QStringLiteral("zz-app"), QStringLiteral("zz-lib")});
    ToolRun::dpkg({QStringLiteral("--purge"), QStringLiteral("zz-app"), QStringLiteral("zz-lib"),
                   QStringLiteral("zz-file"), QStringLiteral("zz-filelib"), QStringLiteral("zz-old")});
}

// The packages of the package system's own tests; a purge takes the kept and set-aside
// configuration files along.
void purgeSystemThrowaways()
{
    ToolRun::dpkg(
        {QStringLiteral("--purge"), QStringLiteral("zz-broken"), QStringLiteral("zz-conf"), QStringLiteral("zz-ask")});
}

// The texts of the plan dialog's tree: "heading" rows and "  name version" rows.
QStringList planRows(QTreeWidget *tree)
{
    QStringList rows;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *heading = tree->topLevelItem(i);
        rows << heading->text(0);
        for (int j = 0; j < heading->childCount(); ++j)
            rows << QStringLiteral("  %1 %2").arg(heading->child(j)->text(0), heading->child(j)->text(1));
    }
    return rows;
}

} // namespace

class TestInstallSystem : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    LocalAptRepo m_repo;
    SystemPaths m_paths;
    std::unique_ptr<MainWindow> m_window;
    AppManagerWidget *m_widget = nullptr;
    QPointer<PkgDownloadDlg> m_versions;
    int m_libRelease = 0; // the last of the newer zz-lib versions published

    // The newest zz-lib the repository offers.
    QString newestLib() const { return m_libRelease == 0 ? kLib.version : QStringLiteral("1.0.%1").arg(m_libRelease); }

    template<typename T> T *child(const char *name) const { return m_widget->findChild<T *>(QLatin1String(name)); }

    // The window shows the package, found through the search field once the catalogue has it.
    void showApp(const QString &name = QStringLiteral("zz-app"))
    {
        auto *edit = child<QLineEdit>("searchEdit");
        // Loaded: the content with the search field is back in place of the spinner.
        QTRY_VERIFY_WITH_TIMEOUT(edit->isVisible() && catalogueHas(name), 120000);
        edit->clear();
        QTest::keyClicks(edit, name);
        QTest::keyClick(edit, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(m_widget->model()->getShowingAppInfo().pkgName, name, 60000);
    }

    bool catalogueHas(const QString &name) const
    {
        for (const AM::AppInfo &app : m_widget->model()->getAppInfoList()) {
            if (app.pkgName == name)
                return true;
        }
        return false;
    }

    // The download dialog open on zz-app with `version` chosen.
    void chooseVersion(const QString &version)
    {
        if (!m_versions) {
            child<QAction>("onlineFetchAction")->trigger();
            m_versions = m_widget->findChild<PkgDownloadDlg *>();
            QVERIFY(m_versions);
        }
        for (QAction *action : m_versions->findChild<QMenu *>(QStringLiteral("versionMenu"))->actions()) {
            // "1.0 (all) (zz-install)", with the language's brackets.
            const QString text = action->text();
            if (text.startsWith(version + QLatin1Char(' ')) || text.startsWith(version + QStringLiteral("（")))
                action->trigger();
        }
        QVERIFY(m_versions->findChild<QPushButton *>(QStringLiteral("versionButton"))->text().startsWith(version));
    }

    // The download dialog goes, so that the next one is of the package shown then.
    void closeVersions()
    {
        if (m_versions)
            m_versions->close();
        QTRY_VERIFY(!m_versions);
    }

    QPushButton *installButton() const
    {
        return m_versions->findChild<QPushButton *>(QStringLiteral("installVersionButton"));
    }

    // Clicks the install button and waits for the plan dialog that APT's simulation fills.
    DDialog *requestPlan()
    {
        installButton()->click();
        DDialog *dialog = nullptr;
        const bool shown = QTest::qWaitFor(
            [&] {
                dialog = m_versions->findChild<DDialog *>(QStringLiteral("aptPlanDialog"));
                return dialog && dialog->isVisible();
            },
            60000);
        return shown ? dialog : nullptr;
    }

    void confirm(DDialog *dialog) { dialog->findChild<QAbstractButton *>(QStringLiteral("confirmButton"))->click(); }

    QString outcome() const { return ReadText::of(child<QLabel>("outcomeLabel")->text()); }
    QString askAnswer() const { return m_dir.filePath(QStringLiteral("zz-ask-answer")); }

    // How many times apt-get ran through the privileged program.
    int aptGetRuns() const
    {
        QFile calls(m_paths.privilegedProgram + QStringLiteral(".calls"));
        if (!calls.open(QIODevice::ReadOnly))
            return 0;
        int runs = 0;
        for (const QByteArray &line : calls.readAll().split('\n'))
            // apt-get, or env that starts it with debconf's front end
            runs +=
                line.startsWith("apt-get ") || (line.startsWith("env DEBIAN_FRONTEND=") && line.contains(" apt-get "))
                    ? 1
                    : 0;
        return runs;
    }

    // The installed version of a package as the window knows it, empty when not installed.
    QString versionInView(const QString &name) const
    {
        for (const AM::AppInfo &app : m_widget->model()->getAppInfoList()) {
            if (app.pkgName == name)
                return app.isInstalled ? app.installedPkgInfo.version : QString();
        }
        return QString();
    }

    // Selects the row of the package in the shown list and triggers the mark action on it. The
    // list follows the reloads that the changes before started: until it shows the package as
    // it stands now, the action is off for it.
    void markRow(const QString &pkgName, const char *action)
    {
        auto *list = child<QAbstractItemView>("listView");
        auto *mark = child<QAction>(action);
        const auto selected = [&] {
            const QModelIndex row = rowOf(list, pkgName);
            if (row.isValid())
                list->selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect);
            return row.isValid();
        };
        QTRY_VERIFY_WITH_TIMEOUT(selected() && mark->isEnabled(), 60000);
        mark->trigger();
    }

    static QModelIndex rowOf(QAbstractItemView *list, const QString &pkgName)
    {
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            if (list->model()->index(row, 0).data().toString().startsWith(pkgName))
                return list->model()->index(row, 0);
        }
        return QModelIndex();
    }

    // The model follows the package database: zz-app is installed in `version` and the
    // download dialog marks that entry; shown again, the pane says so.
    void viewShowsInstalled(const QString &version)
    {
        const auto installed = [this] {
            for (const AM::AppInfo &app : m_widget->model()->getAppInfoList()) {
                if (app.pkgName == QLatin1String("zz-app"))
                    return app.isInstalled ? app.installedPkgInfo.version : QString();
            }
            return QString();
        };
        QTRY_COMPARE_WITH_TIMEOUT(installed(), version, 60000);
        const auto marked = [this] {
            QStringList versions;
            for (const QAction *action : m_versions->findChild<QMenu *>(QStringLiteral("versionMenu"))->actions()) {
                // "2.0 (all) (zz-install) (installed)", with the language's brackets.
                const QString text = action->text();
                if (text.endsWith(QStringLiteral(" (installed)")) || text.endsWith(QStringLiteral("（已安装）")))
                    versions << text.section(QRegularExpression(QStringLiteral(" \\(|（")), 0, 0);
            }
            return versions;
        };
        QTRY_COMPARE_WITH_TIMEOUT(marked(), QStringList{version}, 60000);
        showApp();
        QTRY_COMPARE(m_widget->model()->getShowingAppInfo().installedPkgInfo.version, version);
        QCOMPARE(child<QTextEdit>("infoEdit")->toPlainText(),
                 m_widget->formatAppInfo(m_widget->model()->getShowingAppInfo()));
    }

    // Confirms the plan; while APT runs the dialog says so in the words of the change, and
    // the outcome follows in them.
    void confirmAndWait(DDialog *plan, const QString &running = QStringLiteral("Installing…"),
                        const QString &done = QStringLiteral("Installed: "))
    {
        confirm(plan);
        QCOMPARE(m_versions->findChild<QLabel *>(QStringLiteral("resultLabel"))->text(), running);
        QVERIFY(!installButton()->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(outcome().startsWith(done), 120000);
        QCOMPARE(m_versions->findChild<QLabel *>(QStringLiteral("resultLabel"))->text(), outcome());
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (::geteuid() != 0)
            QFAIL("needs root: it installs packages with the real apt-get");
        QVERIFY(m_dir.isValid());
        purgeThrowaways();
        purgeSystemThrowaways();
        for (const LocalAptRepo::Package &package : {kLib, kApp1, kApp2, kFileLib, kFileOffered})
            QVERIFY2(m_repo.add(package), qPrintable(m_repo.errorText()));
        const QString passes = m_dir.filePath(QStringLiteral("zz-broken-passes"));
        QVERIFY2(m_repo.add(kBroken, {{},
                                      {{QStringLiteral("postinst"),
                                        "#!/bin/sh\n[ -e '" + QFile::encodeName(passes)
                                            + "' ] || { echo 'zz-broken: not configured yet' >&2; exit 1; }\n"}}}),
                 qPrintable(m_repo.errorText()));
        QVERIFY2(m_repo.add(kConf1, {{{QString::fromLatin1(kConfFile), "setting=1\n"}}, {}})
                     && m_repo.add(kConf2, {{{QString::fromLatin1(kConfFile), "setting=2\n"}}, {}}),
                 qPrintable(m_repo.errorText()));
        QVERIFY2(
            m_repo.add(kAsk, {{},
                              {{QStringLiteral("templates"),
                                "Template: zz-ask/enable\nType: boolean\nDefault: false\nDescription: Enable zz-ask?\n"
                                " It runs at boot.\n"},
                               {QStringLiteral("config"), "#!/bin/sh\nset -e\n. /usr/share/debconf/confmodule\n"
                                                          "db_input high zz-ask/enable || true\ndb_go\n"},
                               {QStringLiteral("postinst"), "#!/bin/sh\nset -e\n. /usr/share/debconf/confmodule\n"
                                                            "db_get zz-ask/enable\nprintf %s \"$RET\" > '"
                                                                + QFile::encodeName(askAnswer()) + "'\n"},
                               // purged, debconf forgets the question, which the next install asks again
                               {QStringLiteral("postrm"), "#!/bin/sh\nset -e\nif [ \"$1\" = purge ]; then\n"
                                                          "  . /usr/share/debconf/confmodule\n  db_purge\nfi\n"}}}),
            qPrintable(m_repo.errorText()));
        QVERIFY(TestFiles::write(QString::fromLatin1(kDpkgCfg),
                                 "no-force-confold\nno-force-confnew\nno-force-confdef\nno-force-confmiss\n"));
        // Its postinst fails: dpkg leaves it half-configured, as the window finds it on start.
        QVERIFY(!ToolRun::dpkg({QStringLiteral("-i"), m_repo.debFile(kBroken)}).ok());
        QCOMPARE(dpkgStatus(QStringLiteral("zz-broken")), QStringLiteral("install ok half-configured"));
        QVERIFY2(m_repo.publish(), qPrintable(m_repo.errorText()));
        QVERIFY2(m_repo.enable(QString::fromLatin1(kSourcesList)), qPrintable(m_repo.errorText()));

        QVERIFY2(m_repo.programPaths(m_dir.path(), m_paths), qPrintable(m_repo.errorText()));

        m_window = std::make_unique<MainWindow>(m_paths);
        m_widget = m_window->appManagerWidget();
        m_window->show();
    }

    void cleanupTestCase()
    {
        if (m_versions)
            m_versions->close();
        m_window.reset();
        QFile::remove(QString::fromLatin1(kAptConf));
        purgeThrowaways();
        purgeSystemThrowaways();
        QFile::remove(QString::fromLatin1(kDpkgCfg));
        m_repo.disable();
    }

    // The window says on start that dpkg was interrupted; the repair fails while the postinst
    // does, and passes once it lets the package be configured.
    void interruptedDpkgRepaired()
    {
        auto *text = child<QLabel>("packageSystemText");
        QTRY_VERIFY_WITH_TIMEOUT(text->isVisible(), 120000);
        QVERIFY2(text->text().contains(QStringLiteral("zz-broken (configuration unfinished)")),
                 qPrintable(text->text()));
        auto *repair = child<QPushButton>("repairButton");
        auto *said = child<QLabel>("repairOutcomeLabel");
        repair->click();
        QTRY_VERIFY_WITH_TIMEOUT(said->isVisible() && repair->isEnabled(), 120000);
        QCOMPARE(said->text(), QStringLiteral("The package system could not be repaired."));
        const QString details = child<QLabel>("repairDetailsLabel")->text();
        QVERIFY2(details.contains(QStringLiteral("zz-broken")), qPrintable(details));
        QCOMPARE(dpkgStatus(QStringLiteral("zz-broken")), QStringLiteral("install ok half-configured"));

        QVERIFY(TestFiles::write(m_dir.filePath(QStringLiteral("zz-broken-passes")), QByteArray()));
        repair->click();
        QTRY_COMPARE_WITH_TIMEOUT(said->text(), QStringLiteral("The package system was repaired."), 120000);
        // dpkg changed the database behind APT's back: its caches go (ToolRun::dpkg drops them)
        QVERIFY(ToolRun::dpkg({QStringLiteral("--audit")}).ok());
        QCOMPARE(dpkgStatus(QStringLiteral("zz-broken")), QStringLiteral("install ok installed"));
        QTRY_VERIFY_WITH_TIMEOUT(!text->isVisible(), 60000);
        showApp();
    }

    void installListsTheDependencyAsNew()
    {
        chooseVersion(QStringLiteral("1.0"));
        QCOMPARE(installButton()->text(), QStringLiteral("Install this version"));
        DDialog *plan = requestPlan();
        QVERIFY(plan);
        QCOMPARE(planRows(plan->findChild<QTreeWidget *>(QStringLiteral("planTree"))),
                 (QStringList{QStringLiteral("Newly installed (2)"), QStringLiteral("  zz-lib 1.0"),
                              QStringLiteral("  zz-app 1.0")}));
        confirmAndWait(plan);
        QCOMPARE(ToolRun::installedVersion(QStringLiteral("zz-app")), QStringLiteral("1.0"));
        QCOMPARE(ToolRun::installedVersion(QStringLiteral("zz-lib")), QStringLiteral("1.0"));
        // named at its version to hold APT to the plan, and yet a dependency as ever
        QVERIFY(automaticallyInstalled().contains(QStringLiteral("zz-lib")));
        QVERIFY(!automaticallyInstalled().contains(QStringLiteral("zz-app")));
        viewShowsInstalled(QStringLiteral("1.0"));
    }

    void cancelChangesNothing()
    {
        chooseVersion(QStringLiteral("2.0"));
        QCOMPARE(installButton()->text(), QStringLiteral("Upgrade to this version"));
        QSignalSpy finished(m_widget->model(), &AppManagerModel::aptTaskFinished);
        DDialog *plan = requestPlan();
        QVERIFY(plan);
        plan->findChild<QAbstractButton *>(QStringLiteral("cancelButton"))->click();
        // Whatever the cancel might have sent is ahead of this call on the worker.
        QVERIFY(QMetaObject::invokeMethod(
            m_widget->model()->job(), [] {}, Qt::BlockingQueuedConnection));
        QCOMPARE(finished.count(), 0);
        QCOMPARE(ToolRun::installedVersion(QStringLiteral("zz-app")), QStringLiteral("1.0"));
        QVERIFY(installButton()->isEnabled());
    }

    void upgrade()
    {
        chooseVersion(QStringLiteral("2.0"));
        DDialog *plan = requestPlan();
        QVERIFY(plan);
        QCOMPARE(planRows(plan->findChild<QTreeWidget *>(QStringLiteral("planTree"))),
                 (QStringList{QStringLiteral("Upgraded (1)"), QStringLiteral("  zz-app 1.0 → 2.0")}));
        confirmAndWait(plan, QStringLiteral("Upgrading…"), QStringLiteral("Upgraded: zz-app 1.0 → 2.0."));
        QCOMPARE(ToolRun::installedVersion(QStringLiteral("zz-app")), QStringLiteral("2.0"));
        viewShowsInstalled(QStringLiteral("2.0"));
    }

    void downgradeIsStated()
    {
        chooseVersion(QStringLiteral("1.0"));
        QCOMPARE(installButton()->text(), QStringLiteral("Downgrade to this version"));
        DDialog *plan = requestPlan();
        QVERIFY(plan);
        QCOMPARE(planRows(plan->findChild<QTreeWidget *>(QStringLiteral("planTree"))),
                 (QStringList{QStringLiteral("Downgraded (1)"), QStringLiteral("  zz-app 2.0 → 1.0")}));
        QVERIFY2(ReadText::of(plan->findChild<QLabel *>(QStringLiteral("changeLabel"))->text())
                     .contains(QStringLiteral("downgrade")),
                 qPrintable(ReadText::of(plan->findChild<QLabel *>(QStringLiteral("changeLabel"))->text())));
        confirmAndWait(plan, QStringLiteral("Downgrading…"), QStringLiteral("Downgraded: zz-app 2.0 → 1.0."));
        QCOMPARE(ToolRun::installedVersion(QStringLiteral("zz-app")), QStringLiteral("1.0"));
        viewShowsInstalled(QStringLiteral("1.0"));
    }

    void changedPlanStopsWithNothingChanged()
    {
        purgeThrowaways();
        QTRY_VERIFY_WITH_TIMEOUT(!m_widget->model()->getShowingAppInfo().isInstalled, 60000);
        chooseVersion(QStringLiteral("2.0"));
        DDialog *plan = requestPlan();
        QVERIFY(plan);
        QCOMPARE(planRows(plan->findChild<QTreeWidget *>(QStringLiteral("planTree"))),
                 (QStringList{QStringLiteral("Newly installed (2)"), QStringLiteral("  zz-lib 1.0"),
                              QStringLiteral("  zz-app 2.0")}));
        // Meanwhile zz-lib comes by another way: APT would now install zz-app alone.
        ToolRun::dpkg({QStringLiteral("-i"), m_repo.debFile(kLib)});
        QCOMPARE(ToolRun::installedVersion(QStringLiteral("zz-lib")), QStringLiteral("1.0"));
        confirm(plan);
        QTRY_VERIFY_WITH_TIMEOUT(outcome().contains(QStringLiteral("nothing was changed")), 120000);
        QCOMPARE(ToolRun::installedVersion(QStringLiteral("zz-app")), QString());
    }

    // A downgrade of a held package says so apart, and the package is held afterwards too.
    void heldPackageStaysHeld()
    {
        purgeThrowaways();
        QVERIFY(ToolRun::dpkg({QStringLiteral("-i"), m_repo.debFile(kLib), m_repo.debFile(kApp2)}).ok());
        QVERIFY(ToolRun::run(QStringLiteral("apt-mark"), {QStringLiteral("hold"), QStringLiteral("zz-app")}).ok());
        viewShowsInstalled(QStringLiteral("2.0"));
        chooseVersion(QStringLiteral("1.0"));
        DDialog *plan = requestPlan();
        QVERIFY(plan);
        QCOMPARE(planRows(plan->findChild<QTreeWidget *>(QStringLiteral("planTree"))),
                 (QStringList{QStringLiteral("Downgraded (1)"), QStringLiteral("  zz-app 2.0 → 1.0")}));
        auto *held = plan->findChild<QLabel *>(QStringLiteral("heldLabel"));
        QVERIFY(held);
        QVERIFY2(ReadText::of(held->text()).contains(QStringLiteral("zz-app")), qPrintable(ReadText::of(held->text())));
        confirmAndWait(plan, QStringLiteral("Downgrading…"), QStringLiteral("Downgraded: zz-app 2.0 → 1.0."));
        QCOMPARE(ToolRun::installedVersion(QStringLiteral("zz-app")), QStringLiteral("1.0"));
        QCOMPARE(heldPackages(), QStringList{QStringLiteral("zz-app")});
        viewShowsInstalled(QStringLiteral("1.0"));
    }

    // What apt.conf says cannot make APT go on unasked nor hide its lists.
    void aptConfDoesNotChangeTheRun_data()
    {
        QTest::addColumn<QByteArray>("conf");
        QTest::newRow("as installed") << QByteArray();
        QTest::newRow("Assume-Yes") << QByteArray("APT::Get::Assume-Yes \"true\";\n");
        QTest::newRow("quiet 2") << QByteArray("quiet \"2\";\n");
    }

    // The confirmed install is carried out and said so.
    void aptConfDoesNotChangeTheRun()
    {
        QFETCH(QByteArray, conf);
        purgeThrowaways();
        QTRY_VERIFY_WITH_TIMEOUT(!m_widget->model()->getShowingAppInfo().isInstalled, 60000);
        const AptConfFile file(conf);
        QVERIFY(file.written());
        chooseVersion(QStringLiteral("1.0"));
        DDialog *plan = requestPlan();
        QVERIFY(plan);
        QCOMPARE(planRows(plan->findChild<QTreeWidget *>(QStringLiteral("planTree"))),
                 (QStringList{QStringLiteral("Newly installed (2)"), QStringLiteral("  zz-lib 1.0"),
                              QStringLiteral("  zz-app 1.0")}));
        confirmAndWait(plan);
        QCOMPARE(ToolRun::installedVersion(QStringLiteral("zz-app")), QStringLiteral("1.0"));
        QCOMPARE(ToolRun::installedVersion(QStringLiteral("zz-lib")), QStringLiteral("1.0"));
    }

    // A newer zz-lib published between the plan and the confirmation: the same names, another
    // version available, and the confirmed one is what comes.
    void versionPublishedMeanwhileIsNotTaken()
    {
        QFETCH(QByteArray, conf);
        purgeThrowaways();
        QTRY_VERIFY_WITH_TIMEOUT(!m_widget->model()->getShowingAppInfo().isInstalled, 60000);
        const AptConfFile file(conf);
        QVERIFY(file.written());
        chooseVersion(QStringLiteral("2.0"));
        DDialog *plan = requestPlan();
        QVERIFY(plan);
        const QString planned = newestLib();
        QCOMPARE(planRows(plan->findChild<QTreeWidget *>(QStringLiteral("planTree"))),
                 (QStringList{QStringLiteral("Newly installed (2)"), QStringLiteral("  zz-lib ") + planned,
                              QStringLiteral("  zz-app 2.0")}));
        ++m_libRelease;
        const LocalAptRepo::Package newer{kLib.name, newestLib(), QString()};
        QVERIFY2(m_repo.add(newer) && m_repo.publish() && m_repo.refresh(), qPrintable(m_repo.errorText()));
        confirmAndWait(plan);
        QCOMPARE(ToolRun::installedVersion(QStringLiteral("zz-app")), QStringLiteral("2.0"));
        QCOMPARE(ToolRun::installedVersion(QStringLiteral("zz-lib")), planned);
    }

    // zz-app 1.5 comes by another way between the plan (1.0 => 2.0) and the confirmation: the
    // same names, other versions, so nothing is changed.
    void versionInstalledMeanwhileStops()
    {
        QFETCH(QByteArray, conf);
        purgeThrowaways();
        QVERIFY(ToolRun::dpkg({QStringLiteral("-i"), m_repo.debFile(kLib), m_repo.debFile(kApp1)}).ok());
        const AptConfFile file(conf);
        QVERIFY(file.written());
        viewShowsInstalled(QStringLiteral("1.0"));
        chooseVersion(QStringLiteral("2.0"));
        DDialog *plan = requestPlan();
        QVERIFY(plan);
        // zz-lib may come along in the newest version published above
        const QStringList rows = planRows(plan->findChild<QTreeWidget *>(QStringLiteral("planTree")));
        QVERIFY2(rows.contains(QStringLiteral("  zz-app 1.0 → 2.0")), qPrintable(rows.join(QLatin1Char('|'))));
        const LocalAptRepo::Package between{kApp1.name, QStringLiteral("1.5"), kApp1.depends};
        QVERIFY2(m_repo.add(between), qPrintable(m_repo.errorText()));
        QVERIFY(ToolRun::dpkg({QStringLiteral("-i"), m_repo.debFile(between)}).ok());
        // the outcome itself: the view reloads for the package that came meanwhile
        QSignalSpy finished(m_widget->model(), &AppManagerModel::aptTaskFinished);
        confirm(plan);
        QVERIFY(finished.wait(120000));
        QCOMPARE(int(finished.first().at(1).value<AptOutcome>().kind), int(AptOutcome::Kind::PlanChanged));
        QCOMPARE(ToolRun::installedVersion(QStringLiteral("zz-app")), QStringLiteral("1.5"));
    }

    // zz-ask's config script asks through debconf while APT installs it: the window's dialog
    // answers, and its postinst reads the answer back.
    void debconfQuestionAnswered_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("yes") << "debconfYesButton" << QByteArray("true");
        QTest::newRow("no") << "debconfNoButton" << QByteArray("false");
    }

    void debconfQuestionAnswered()
    {
        if (!AptDebconf::passthroughAvailable())
            QFAIL("debconf's passthrough front end is missing (debconf-i18n; see scripts/setup.sh)");
        QFETCH(QString, button);
        QFETCH(QByteArray, stored);
        closeVersions();
        purgeSystemThrowaways();
        QFile::remove(askAnswer());
        showApp(QStringLiteral("zz-ask"));
        chooseVersion(QStringLiteral("1.0"));
        DDialog *plan = requestPlan();
        QVERIFY(plan);
        confirm(plan);
        DebconfDialog *question = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((question = m_widget->findChild<DebconfDialog *>(QStringLiteral("debconfDialog"))),
                                 120000);
        QCOMPARE(ReadText::of(question->title()), QStringLiteral("Enable zz-ask?"));
        question->findChild<QAbstractButton *>(button)->click();
        QTRY_VERIFY2_WITH_TIMEOUT(
            outcome().startsWith(QStringLiteral("Installed")),
            qPrintable(outcome() + QLatin1String(" / ") + child<QPushButton>("installButton")->text()), 120000);
        QCOMPARE(dpkgStatus(QStringLiteral("zz-ask")), QStringLiteral("install ok installed"));
        QCOMPARE(TestFiles::read(askAnswer()), stored);
        closeVersions();
        purgeSystemThrowaways();
    }

    // zz-ask left unpacked: the repair configures it, and its question comes to the window
    // through debconf's socket as during a task, instead of taking its default.
    void repairAsksDebconf()
    {
        if (!AptDebconf::passthroughAvailable())
            QFAIL("debconf's passthrough front end is missing (debconf-i18n; see scripts/setup.sh)");
        closeVersions();
        purgeSystemThrowaways();
        QFile::remove(askAnswer());
        QVERIFY(ToolRun::dpkg({QStringLiteral("--unpack"), m_repo.debFile(kAsk)}).ok());
        auto *text = child<QLabel>("packageSystemText");
        QTRY_VERIFY_WITH_TIMEOUT(text->isVisible(), 60000);
        QVERIFY2(text->text().contains(QStringLiteral("zz-ask (unpacked, not configured)")), qPrintable(text->text()));
        auto *repair = child<QPushButton>("repairButton");
        QTRY_VERIFY(repair->isEnabled());
        repair->click();
        DebconfDialog *question = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((question = m_widget->findChild<DebconfDialog *>(QStringLiteral("debconfDialog"))),
                                 120000);
        QCOMPARE(question->title(), QStringLiteral("Enable zz-ask?"));
        question->findChild<QAbstractButton *>(QStringLiteral("debconfYesButton"))->click();
        QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>("repairOutcomeLabel")->text(),
                                  QStringLiteral("The package system was repaired."), 120000);
        QVERIFY(ToolRun::dpkg({QStringLiteral("--audit")}).ok());
        QCOMPARE(dpkgStatus(QStringLiteral("zz-ask")), QStringLiteral("install ok installed"));
        QCOMPARE(TestFiles::read(askAnswer()), QByteArray("true"));
        QTRY_VERIFY_WITH_TIMEOUT(!text->isVisible(), 60000);
        purgeSystemThrowaways();
    }

    // zz-conf 2.0 over a configuration file the administrator changed: the window shows the
    // difference, and the file is kept (the package's beside it) or replaced (the kept one beside it).
    void conffileQuestionAnswered_data()
    {
        QTest::addColumn<bool>("install");
        QTest::newRow("kept") << false;
        QTest::newRow("the package's installed") << true;
    }

    void conffileQuestionAnswered()
    {
        QFETCH(bool, install);
        closeVersions();
        purgeSystemThrowaways();
        QVERIFY(ToolRun::dpkg({QStringLiteral("-i"), m_repo.debFile(kConf1)}).ok());
        const QString conf = QString::fromLatin1(kConfFile);
        QVERIFY(TestFiles::write(conf, "setting=admin\n"));
        showApp(QStringLiteral("zz-conf"));
        QTRY_VERIFY_WITH_TIMEOUT(m_widget->model()->getShowingAppInfo().isInstalled, 60000);
        chooseVersion(QStringLiteral("2.0"));
        DDialog *plan = requestPlan();
        QVERIFY(plan);
        confirm(plan);
        ConffileDialog *question = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((question = m_widget->findChild<ConffileDialog *>(QStringLiteral("conffileDialog"))),
                                 120000);
        const QString diff = question->findChild<QPlainTextEdit *>(QStringLiteral("conffileDiff"))->toPlainText();
        QCOMPARE(diff, QStringLiteral("@@ -1,1 +1,1 @@\n-setting=admin\n+setting=2\n"));
        question
            ->findChild<QAbstractButton *>(install ? QStringLiteral("installPackageVersionButton")
                                                   : QStringLiteral("keepVersionButton"))
            ->click();
        QTRY_COMPARE_WITH_TIMEOUT(outcome(), QStringLiteral("Upgraded: zz-conf 1.0 → 2.0."), 120000);
        QCOMPARE(dpkgStatus(QStringLiteral("zz-conf")), QStringLiteral("install ok installed"));
        QCOMPARE(TestFiles::read(conf), install ? QByteArray("setting=2\n") : QByteArray("setting=admin\n"));
        QCOMPARE(TestFiles::read(conf + (install ? QStringLiteral(".dpkg-old") : QStringLiteral(".dpkg-dist"))),
                 install ? QByteArray("setting=admin\n") : QByteArray("setting=2\n"));
        closeVersions();
        purgeSystemThrowaways();
    }

    // An install, a removal and an upgrade marked on three rows: one plan, one apt-get run that
    // carries out all three, said so, and the marks gone; apt.conf cannot make APT go on unasked.
    void markedChangesInOneRun()
    {
        QFETCH(QByteArray, conf);
        if (m_versions)
            m_versions->close();
        purgeThrowaways();
        for (const LocalAptRepo::Package &package : {kAppAlone, kOld})
            QVERIFY2(m_repo.add(package), qPrintable(m_repo.errorText()));
        QVERIFY(ToolRun::dpkg({QStringLiteral("-i"), m_repo.debFile(kAppAlone), m_repo.debFile(kOld)}).ok());
        const AptConfFile file(conf);
        QVERIFY(file.written());
        QTRY_VERIFY_WITH_TIMEOUT(versionInView(QStringLiteral("zz-app")) == kAppAlone.version
                                     && versionInView(QStringLiteral("zz-old")) == kOld.version,
                                 60000);
        auto *edit = child<QLineEdit>("searchEdit");
        edit->clear();
        QTest::keyClicks(edit, QStringLiteral("zz-"));
        QTest::keyClick(edit, Qt::Key_Return);
        markRow(QStringLiteral("zz-lib"), "markInstallAction");
        markRow(QStringLiteral("zz-old"), "markRemoveAction");
        markRow(QStringLiteral("zz-app"), "markUpgradeAction");
        auto *panel = child<MarksPanel>("marksPanel");
        QCOMPARE(panel->marks().entries(),
                 (QStringList{QStringLiteral("zz-lib=1.0"), QStringLiteral("zz-old-"), QStringLiteral("zz-app=2.0")}));

        const int runsBefore = aptGetRuns();
        QSignalSpy finished(m_widget->model(), &AppManagerModel::aptTaskFinished);
        child<QPushButton>("marksApplyButton")->click();
        AptPlanDialog *plan = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((plan = m_widget->findChild<AptPlanDialog *>()) != nullptr && plan->isVisible(),
                                 60000);
        QCOMPARE(plan->task(), panel->marks().task());
        QCOMPARE(planRows(plan->findChild<QTreeWidget *>(QStringLiteral("planTree"))),
                 (QStringList{QStringLiteral("Removed (1)"), QStringLiteral("  zz-old 1.0"),
                              QStringLiteral("Upgraded (1)"), QStringLiteral("  zz-app 0.5 → 2.0"),
                              QStringLiteral("Newly installed (1)"), QStringLiteral("  zz-lib 1.0")}));
        const AptPlan::Listing confirmed = plan->plan().listing();
        const AptTask task = plan->task();
        confirm(plan);
        QVERIFY(finished.wait(120000));
        const AptOutcome done = finished.first().at(1).value<AptOutcome>();
        QCOMPARE(int(done.kind), int(AptOutcome::Kind::Done));
        // APT printed its lists whatever quiet says, and they were the confirmed ones.
        QCOMPARE(done.listed, confirmed);
        QCOMPARE(aptGetRuns() - runsBefore, 1);
        QCOMPARE(ToolRun::installedVersion(QStringLiteral("zz-lib")), QStringLiteral("1.0"));
        QCOMPARE(ToolRun::installedVersion(QStringLiteral("zz-app")), QStringLiteral("2.0"));
        QCOMPARE(ToolRun::installedVersion(QStringLiteral("zz-old")), QString());
        QCOMPARE(outcome(), AptPlanDialog::outcomeText(task, done));
        QVERIFY(panel->marks().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(versionInView(QStringLiteral("zz-app")) == kApp2.version, 60000);
    }

    void versionPublishedMeanwhileIsNotTaken_data() { aptConfDoesNotChangeTheRun_data(); }
    void markedChangesInOneRun_data() { aptConfDoesNotChangeTheRun_data(); }
    void versionInstalledMeanwhileStops_data() { aptConfDoesNotChangeTheRun_data(); }
    // The window fetches the lists: a repository that is not there is named with APT's
    // reason, the good one is fetched and the view follows its new list, in which a package
    // came. apt.conf.d holds APT to these two sources and to the lists the window reads, so
    // that the machine's own lists stay as they are.
    void fetchListsNamesTheFailingRepository()
    {
        const LocalAptRepo::Package fresh{QStringLiteral("zz-fresh"), QStringLiteral("1.0"), QString()};
        QVERIFY2(m_repo.add(fresh) && m_repo.publish(), qPrintable(m_repo.errorText()));
        QVERIFY(!catalogueHas(fresh.name));
        const QString missing = m_repo.url() + QStringLiteral("/missing zz-missing");
        const QString sources = m_dir.filePath(QStringLiteral("fetch.list"));
        QVERIFY(TestFiles::write(sources, "deb [trusted=yes] " + m_repo.url().toUtf8()
                                              + " zz-install main\n"
                                                "deb [trusted=yes] "
                                              + missing.toUtf8() + " main\n"));
        QVERIFY(QDir().mkpath(m_paths.aptListsDir + QStringLiteral("/partial")));
        const AptConfFile conf("Dir::Etc::SourceList \"" + QFile::encodeName(sources)
                               + "\";\n"
                                 "Dir::Etc::SourceParts \"-\";\n"
                                 "Dir::State::Lists \""
                               + QFile::encodeName(m_paths.aptListsDir)
                               + "\";\n"
                                 "Dir::Cache::pkgcache \"\";\nDir::Cache::srcpkgcache \"\";\n"
                                 "Acquire::GzipIndexes \"false\";\n");
        QVERIFY(conf.written());

        auto *button = child<QPushButton>("fetchListsButton");
        QVERIFY(button->isEnabled());
        QSignalSpy progress(m_widget->model(), &AppManagerModel::aptTaskProgress);
        button->click();
        QVERIFY(!button->isEnabled());
        QTRY_VERIFY2_WITH_TIMEOUT(
            outcome().startsWith(QStringLiteral("Not fetched: ")),
            qPrintable(outcome() + QLatin1Char('\n') + child<QLabel>("outcomeDetailsLabel")->text()), 60000);
        QVERIFY2(outcome() == QStringLiteral("Not fetched: %1. The other repositories were fetched.").arg(missing),
                 qPrintable(outcome()));
        QVERIFY2(child<QLabel>("outcomeDetailsLabel")->text().contains(QStringLiteral("404")),
                 qPrintable(child<QLabel>("outcomeDetailsLabel")->text()));
        QVERIFY(!progress.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(catalogueHas(fresh.name), 60000);
        // said of no package: it stays across the reload the new lists brought
        QVERIFY(outcome().startsWith(QStringLiteral("Not fetched: ")));
        QVERIFY(button->isEnabled());
    }

    // Package files opened in the window and installed through APT's plan: a new package with
    // its dependency from the repository, a newer file than installed (of the version the
    // repository offers too: the file's own package comes), an older one.
    void packageFile_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("comparison");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("plan");
        QTest::addColumn<QString>("done");

        QTest::newRow("new, with its dependency")
            << "1.0"
            << "zz-file is not installed.\nThe repositories offer 2.0, which is newer than this file."
            << "Install" << QStringList{"Newly installed (2)", "  zz-file 1.0", "  zz-filelib 1.0"}
            << "Installed: zz-file 1.0, zz-filelib 1.0.";
        QTest::newRow("newer than installed")
            << "2.0"
            << "zz-file 1.0 is installed, which is older than this file: installing it is an upgrade.\nThe "
               "repositories offer this same version."
            << "Upgrade" << QStringList{"Upgraded (1)", "  zz-file 1.0 → 2.0"} << "Upgraded: zz-file 1.0 → 2.0.";
        QTest::newRow("older than installed")
            << "1.0"
            << "zz-file 2.0 is installed, which is newer than this file: installing it is a downgrade.\nThe "
               "repositories offer 2.0, which is newer than this file."
            << "Downgrade" << QStringList{"Downgraded (1)", "  zz-file 2.0 → 1.0"} << "Downgraded: zz-file 2.0 → 1.0.";
    }

    void packageFile()
    {
        QFETCH(QString, version);
        QFETCH(QString, comparison);
        QFETCH(QString, button);
        QFETCH(QStringList, plan);
        const QString path = TestDebs::build(
            m_dir.path(), QStringLiteral("zz-file_%1_all.deb").arg(version),
            TestDebs::control(QStringLiteral("zz-file"), version, QStringLiteral("all"), "Depends: zz-filelib\n"));
        // The window compares with what it has loaded: the last run's change is in by now.
        const QString before = ToolRun::installedVersion(QStringLiteral("zz-file"));
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (const AM::AppInfo &app : m_widget->model()->getAppInfoList()) {
                    if (app.pkgName == QLatin1String("zz-file"))
                        return (app.isInstalled ? app.installedPkgInfo.version : QString()) == before;
                }
                return false;
            }(),
            60000);
        m_window->openPackageFile(path);
        DebInstallDialog *dialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((dialog = m_widget->findChild<DebInstallDialog *>()) && dialog->isVisible(), 60000);
        QCOMPARE(ReadText::of(dialog->findChild<QLabel *>(QStringLiteral("comparisonLabel"))->text()), comparison);
        auto *install = dialog->findChild<QAbstractButton *>(QStringLiteral("installButton"));
        QCOMPARE(install->text(), button);
        install->click();
        DDialog *planDialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((planDialog = m_widget->findChild<DDialog *>(QStringLiteral("aptPlanDialog")))
                                     && planDialog->isVisible(),
                                 60000);
        QStringList rows = planRows(planDialog->findChild<QTreeWidget *>(QStringLiteral("planTree")));
        std::sort(rows.begin() + 1, rows.end());
        QCOMPARE(rows, plan);
        confirm(planDialog);
        QFETCH(QString, done);
        QTRY_COMPARE_WITH_TIMEOUT(outcome(), done, 120000);
        QCOMPARE(ToolRun::installedVersion(QStringLiteral("zz-file")), version);
        QCOMPARE(ToolRun::installedVersion(QStringLiteral("zz-filelib")), QStringLiteral("1.0"));
        const QString description = QString::fromUtf8(
            ToolRun::run(QStringLiteral("dpkg-query"),
                         {QStringLiteral("-W"), QStringLiteral("-f=${Description}"), QStringLiteral("zz-file")})
                .output());
        QCOMPARE(description, QStringLiteral("package file of the tests"));
        QVERIFY(automaticallyInstalled().contains(QStringLiteral("zz-filelib")));
        QVERIFY(!automaticallyInstalled().contains(QStringLiteral("zz-file")));
    }

    // A package file of the version the repository offers, of the same fields and size and
    // other bytes (here the date of an archive member): APT takes the two for one and would
    // fetch the repository's, so the plan is refused. The very file of the repository (as the
    // download dialog saves it) installs.
    void packageFileTheRepositoryWouldReplace()
    {
        QByteArray alike = TestFiles::read(m_repo.debFile(kFileOffered));
        // "!<arch>\n", then the first member's name (16 bytes) and date (12)
        QVERIFY(alike.size() > 36);
        alike.replace(24, 12, QByteArray("1000000000").leftJustified(12, ' '));
        const QString path = m_dir.filePath(QStringLiteral("alike/zz-file_2.0_all.deb"));
        QVERIFY(TestFiles::write(path, alike));
        const QString before = ToolRun::installedVersion(QStringLiteral("zz-file"));
        m_window->openPackageFile(path);
        DebInstallDialog *dialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((dialog = m_widget->findChild<DebInstallDialog *>()) && dialog->isVisible(), 60000);
        dialog->findChild<QAbstractButton *>(QStringLiteral("installButton"))->click();
        DDialog *planDialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((planDialog = m_widget->findChild<DDialog *>(QStringLiteral("aptPlanDialog")))
                                     && planDialog->isVisible(),
                                 60000);
        auto *refusal = planDialog->findChild<QLabel *>(QStringLiteral("refusalLabel"));
        QVERIFY(refusal);
        // An upgrade of the zz-file installed before, or an install where there was none.
        const QString task = before.isEmpty() ? QStringLiteral("installation") : QStringLiteral("upgrade");
        QVERIFY2(ReadText::of(refusal->text())
                     .startsWith(QStringLiteral("The %1 was not started: APT would not install ").arg(task) + path),
                 qPrintable(ReadText::of(refusal->text())));
        planDialog->findChild<QAbstractButton *>(QStringLiteral("okButton"))->click();
        QCOMPARE(ToolRun::installedVersion(QStringLiteral("zz-file")), before);

        // as the download dialog saves it, in a folder of its own
        const QString downloaded = m_dir.filePath(QStringLiteral("downloaded/zz-file_2.0_all.deb"));
        QVERIFY(QDir().mkpath(QFileInfo(downloaded).path()));
        QVERIFY(QFile::copy(m_repo.debFile(kFileOffered), downloaded));
        m_window->openPackageFile(downloaded);
        QTRY_VERIFY_WITH_TIMEOUT((dialog = m_widget->findChild<DebInstallDialog *>()) && dialog->isVisible(), 60000);
        dialog->findChild<QAbstractButton *>(QStringLiteral("installButton"))->click();
        QTRY_VERIFY_WITH_TIMEOUT((planDialog = m_widget->findChild<DDialog *>(QStringLiteral("aptPlanDialog")))
                                     && planDialog->isVisible(),
                                 60000);
        confirm(planDialog);
        QTRY_COMPARE_WITH_TIMEOUT(outcome(),
                                  before.isEmpty() ? QStringLiteral("Installed: zz-file 2.0, zz-filelib 1.0.")
                                                   : QStringLiteral("Upgraded: zz-file %1 → 2.0.").arg(before),
                                  120000);
        QCOMPARE(ToolRun::installedVersion(QStringLiteral("zz-file")), QStringLiteral("2.0"));
    }
};

AM_WIDGET_TEST_MAIN(TestInstallSystem, AsRun)

#include "tst_install_system.moc"
