// SPDX-License-Identifier: GPL-3.0-or-later
// Holds and leftovers with the real APT and dpkg, as root (scripts/ci.d/43-leftovers.sh runs
// it): a local repository offers zz-held 1.0 and 2.0, zz-app with its dependency zz-lib, and
// zz-leftconf with a configuration file. Held through the window, zz-held 1.0 is not upgraded, and
// released it is; zz-lib, installed for zz-app, is left that nothing needs once the window removed
// zz-app, and goes with the one plan for such packages; zz-leftconf removed keeps its configuration
// file, which the plan for leftover configuration purges. The privileged program is a stand-in
// that runs its arguments as they are (the test is root already).
#include "catalogue/installreasons.h"
#include "gui/appmanagerwidget.h"
#include "gui/dialogs/aptplandialog.h"
#include "gui/mainwindow.h"
#include "localaptrepo.h"
#include "readtext.h"
#include "testfiles.h"
#include "toolrun.h"
#include "widgettestmain.h"
#include "worker/appmanagermodel.h"

#include <DListView>

DWIDGET_USE_NAMESPACE

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextEdit>
#include <QtTest>

#include <unistd.h>

namespace {

const char kSourcesList[] = "/etc/apt/sources.list.d/zz-leftovers-tests.list";
const char kConffile[] = "/etc/zz-leftovers-test.conf";

const LocalAptRepo::Package kHeld1{QStringLiteral("zz-held"), QStringLiteral("1.0"), QString(), QString()};
const LocalAptRepo::Package kHeld2{QStringLiteral("zz-held"), QStringLiteral("2.0"), QString(), QString()};
const LocalAptRepo::Package kLib{QStringLiteral("zz-lib"), QStringLiteral("1.0"), QString(), QString()};
const LocalAptRepo::Package kApp{QStringLiteral("zz-app"), QStringLiteral("1.0"), QStringLiteral("zz-lib"), QString()};
const LocalAptRepo::Package kConf{QStringLiteral("zz-leftconf"), QStringLiteral("1.0"), QString(), QString(),
                                  QString::fromLatin1(kConffile)};
const QStringList kThrowaways{QStringLiteral("zz-held"), QStringLiteral("zz-lib"), QStringLiteral("zz-app"),
                              QStringLiteral("zz-leftconf")};

// dpkg's state word of a package: "installed", "config-files", "not-installed".
QString dpkgState(const QString &name)
{
    const ToolRun query = ToolRun::run(QStringLiteral("dpkg-query"),
                                       {QStringLiteral("-W"), QStringLiteral("-f=${db:Status-Status}"), name});
    return query.ok() ? QString::fromUtf8(query.output()) : QStringLiteral("not-installed");
}

QStringList heldPackages()
{
    return QString::fromUtf8(ToolRun::run(QStringLiteral("apt-mark"), {QStringLiteral("showhold")}).output())
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// What APT would do: the names of its "Inst" or "Remv" lines.
QStringList simulated(const QString &verb, const char *action)
{
    const QString output =
        QString::fromUtf8(ToolRun::run(QStringLiteral("apt-get"), {QStringLiteral("-s"), verb}).output());
    QStringList names;
    const QRegularExpression line(QStringLiteral("^%1 (\\S+) ").arg(QLatin1String(action)),
                                  QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(output); it.hasNext();)
        names << it.next().captured(1);
    return names;
}

bool aptInstall(const QStringList &entries)
{
    const ToolRun run =
        ToolRun::run(QStringLiteral("apt-get"), QStringList{QStringLiteral("install"), QStringLiteral("-y")} + entries);
    if (!run.ok())
        qWarning().noquote() << run.failureText();
    return run.ok();
}

void purgeThrowaways()
{
    ToolRun::run(QStringLiteral("apt-mark"), QStringList{QStringLiteral("unhold")} + kThrowaways);
    ToolRun::dpkg(QStringList{QStringLiteral("--purge")} + kThrowaways);
}

} // namespace

class TestLeftoversSystem : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    LocalAptRepo m_repo{QStringLiteral("zz-leftovers")};
    SystemPaths m_paths;
    std::unique_ptr<MainWindow> m_window;
    AppManagerWidget *m_widget = nullptr;

    template<typename T> T *child(const char *name) const { return m_widget->findChild<T *>(QLatin1String(name)); }
    QString outcome() const { return ReadText::of(child<QLabel>("outcomeLabel")->text()); }
    QString pane() const { return child<QTextEdit>("infoEdit")->toPlainText(); }

    // The installed version the window's records have of name, empty when none.
    QString windowVersion(const QString &name) const
    {
        for (const AM::AppInfo &app : m_widget->model()->getAppInfoList()) {
            if (app.pkgName == name)
                return app.isInstalled ? app.installedPkgInfo.version : QString();
        }
        return QString();
    }

    QStringList rows() const
    {
        QAbstractItemModel *model = child<DListView>("listView")->model();
        QStringList texts;
        for (int row = 0; row < model->rowCount(); ++row)
            texts << model->index(row, 0).data().toString();
        return texts;
    }

    void pick(const QString &category)
    {
        for (QAction *action : child<QMenu>("categoryMenu")->actions()) {
            if (action->text() == category)
                action->trigger();
        }
    }

    // The window shows name, found through the search field.
    void showPackage(const QString &name)
    {
        auto *edit = child<QLineEdit>("searchEdit");
        QTRY_VERIFY_WITH_TIMEOUT(edit->isVisible(), 60000);
        // From every application: a search from the updates (which a window before may have
        // left chosen) finds among them alone.
        pick(QStringLiteral("All applications"));
        edit->clear();
        QTest::keyClicks(edit, name);
        QTest::keyClick(edit, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(m_widget->model()->getShowingAppInfo().pkgName, name, 60000);
    }

    // Confirms the plan dialog that the window opens for task and waits for its outcome.
    void confirmPlanOf(const AptTask &task, const QString &outcomeStart)
    {
        AptPlanDialog *dialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((dialog = m_widget->findChild<AptPlanDialog *>()) && dialog->isVisible(), 60000);
        QCOMPARE(dialog->task(), task);
        const QPointer<AptPlanDialog> closed(dialog);
        dialog->findChild<QAbstractButton *>(QStringLiteral("confirmButton"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(outcome().startsWith(outcomeStart), 120000);
        // Gone before the next task opens its own.
        QTRY_VERIFY(closed.isNull());
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (::geteuid() != 0)
            QFAIL("needs root: it installs packages with the real apt-get");
        QVERIFY(m_dir.isValid());
        purgeThrowaways();
        for (const LocalAptRepo::Package &package : {kHeld1, kHeld2, kLib, kApp, kConf})
            QVERIFY2(m_repo.add(package), qPrintable(m_repo.errorText()));
        QVERIFY2(m_repo.publish(), qPrintable(m_repo.errorText()));
        QVERIFY2(m_repo.enable(QString::fromLatin1(kSourcesList)), qPrintable(m_repo.errorText()));
        // Nothing else on this system may be left that nothing needs: the plan would take it too.
        QCOMPARE(simulated(QStringLiteral("autoremove"), "Remv"), QStringList());

        m_paths = SystemPaths::system();
        // The program reads this repository's list alone, so that each reload is quick.
        m_paths.aptListsDir = m_dir.filePath(QStringLiteral("lists"));
        QVERIFY(QDir().mkpath(m_paths.aptListsDir));
        for (const QString &list : m_repo.listFiles())
            QVERIFY(QFile::copy(list, m_paths.aptListsDir + QLatin1Char('/') + QFileInfo(list).fileName()));
        m_paths.downloadDir = m_dir.filePath(QStringLiteral("downloads"));
        m_paths.pkgBuildDir = m_dir.filePath(QStringLiteral("builds"));
        m_paths.privilegedProgram = m_dir.filePath(QStringLiteral("as-root"));
        QVERIFY(TestFiles::write(m_paths.privilegedProgram, "#!/bin/sh\nexec \"$@\"\n", true));

        QVERIFY(aptInstall({QStringLiteral("zz-held=1.0")}));
        m_window = std::make_unique<MainWindow>(m_paths);
        m_widget = m_window->appManagerWidget();
        m_window->show();
        QTRY_COMPARE_WITH_TIMEOUT(windowVersion(QStringLiteral("zz-held")), QStringLiteral("1.0"), 120000);
    }

    void cleanupTestCase()
    {
        m_window.reset();
        purgeThrowaways();
        QFile::remove(QString::fromLatin1(kConffile));
        m_repo.disable();
    }

    void heldIsNotUpgradedUntilReleased()
    {
        QVERIFY(simulated(QStringLiteral("upgrade"), "Inst").contains(QStringLiteral("zz-held")));
        showPackage(QStringLiteral("zz-held"));
        child<QAction>("holdAction")->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(outcome(), QStringLiteral("zz-held is on hold: upgrades leave it at its version."),
                                  60000);
        QCOMPARE(heldPackages(), QStringList{QStringLiteral("zz-held")});
        QVERIFY(!simulated(QStringLiteral("upgrade"), "Inst").contains(QStringLiteral("zz-held")));
        // The window follows: the row and the pane say so, and only Release is offered.
        // "zz-held (held)", or with its versions where the row shows what an upgrade would do
        const auto heldRow = [this] {
            const QStringList texts = rows();
            return texts.contains(QStringLiteral("zz-held (held)"))
                   || texts.contains(QStringLiteral("zz-held   1.0 → 2.0 · held, not upgraded"));
        };
        QTRY_VERIFY2_WITH_TIMEOUT(heldRow(), qPrintable(rows().join(QLatin1Char('|'))), 60000);
        QTRY_VERIFY(pane().contains(QStringLiteral("On hold: upgrades leave it at its version.\n")));
        QVERIFY(!child<QAction>("holdAction")->isVisible());

        child<QAction>("releaseAction")->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(outcome(), QStringLiteral("zz-held is no longer on hold: it is upgraded again."),
                                  60000);
        QCOMPARE(heldPackages(), QStringList());
        QVERIFY(simulated(QStringLiteral("upgrade"), "Inst").contains(QStringLiteral("zz-held")));
        QTRY_VERIFY2_WITH_TIMEOUT(rows().contains(QStringLiteral("zz-held"))
                                      || rows().contains(QStringLiteral("zz-held   1.0 → 2.0")),
                                  qPrintable(rows().join(QLatin1Char('|'))), 60000);
    }

    void libraryLeftByARemovalIsCleaned()
    {
        QVERIFY(aptInstall({QStringLiteral("zz-app")}));
        QTRY_COMPARE_WITH_TIMEOUT(windowVersion(QStringLiteral("zz-lib")), QStringLiteral("1.0"), 60000);
        showPackage(QStringLiteral("zz-lib"));
        QTRY_VERIFY(pane().contains(QStringLiteral("Installed automatically, needed by: zz-app\n")));

        showPackage(QStringLiteral("zz-app"));
        child<QPushButton>("uninstallButton")->click();
        confirmPlanOf(AptTask::remove(QStringLiteral("zz-app")), QStringLiteral("Removed: zz-app."));
        // Once the window has read the system again, the line points at what the removal left.
        QTRY_COMPARE_WITH_TIMEOUT(
            outcome(), QStringLiteral("Removed: zz-app.\nNo longer needed: zz-lib. See \"Leftovers\"."), 60000);
        QCOMPARE(simulated(QStringLiteral("autoremove"), "Remv"), QStringList{QStringLiteral("zz-lib")});
        const InstallReasons reasons = InstallReasons::read(m_paths.dpkgStatusFile, m_paths.aptExtendedStates,
                                                            InstallReasons::AutoRemoveRules::fromAptConfig(), nullptr);
        QCOMPARE(reasons.autoRemovable(), QStringList{QStringLiteral("zz-lib")});

        pick(QStringLiteral("Leftovers"));
        QTRY_COMPARE(rows(), QStringList{QStringLiteral("zz-lib (not needed)")});
        child<QPushButton>("removeNotNeededButton")->click();
        confirmPlanOf(AptTask::autoremove(), QStringLiteral("Removed: zz-lib."));
        QCOMPARE(dpkgState(QStringLiteral("zz-lib")), QStringLiteral("not-installed"));
        QTRY_COMPARE_WITH_TIMEOUT(rows(), QStringList(), 60000);
    }

    void purgeRemovesTheConfigurationLeft()
    {
        QVERIFY(aptInstall({QStringLiteral("zz-leftconf")}));
        QVERIFY(ToolRun::dpkg({QStringLiteral("--remove"), QStringLiteral("zz-leftconf")}).ok());
        QCOMPARE(dpkgState(QStringLiteral("zz-leftconf")), QStringLiteral("config-files"));
        QVERIFY(QFile::exists(QString::fromLatin1(kConffile)));

        pick(QStringLiteral("Leftovers"));
        QTRY_COMPARE_WITH_TIMEOUT(rows(), QStringList{QStringLiteral("zz-leftconf (configuration left)")}, 60000);
        auto *purge = child<QPushButton>("purgeConfigurationButton");
        QCOMPARE(purge->text(), QStringLiteral("Purge leftover configuration (1)"));
        purge->click();
        confirmPlanOf(AptTask::purge({QStringLiteral("zz-leftconf")}), QStringLiteral("Removed: zz-leftconf."));
        QVERIFY(!QFile::exists(QString::fromLatin1(kConffile)));
        QCOMPARE(dpkgState(QStringLiteral("zz-leftconf")), QStringLiteral("not-installed"));
        QTRY_COMPARE_WITH_TIMEOUT(rows(), QStringList(), 60000);
    }
};

AM_WIDGET_TEST_MAIN(TestLeftoversSystem, AsRun)
#include "tst_leftovers_system.moc"
