// SPDX-License-Identifier: GPL-3.0-or-later
// What the window says of a task and its end, in English and in Chinese: the verb of the task
// (an install entry that APT upgrades is an upgrade), a refusal of the program's own that is
// not APT's, pkexec that could not ask told apart from a refusal, a cancel before anything ran,
// the details of every failed run, and dpkg's states in words.
#include "catalogue.h"
#include "gui/dialogs/aptoutcomedetails.h"
#include "gui/dialogs/aptplandialog.h"
#include "records/dpkgaudit.h"

#include <QtTest>

namespace {

// Starts from a default AptOutcome and sets three fields, so whatever else it holds (fetching,
// done, failures) keeps its default. Rows that need one of those set it afterwards on the copy
// they got back.
AptOutcome outcome(AptOutcome::Kind kind, const AptPlan::Listing &listed = {}, const QString &message = {})
{
    AptOutcome made;
    made.kind = kind;
    made.listed = listed;
    made.message = message;
    return made;
}

// Entries have the form "name (old => new)", as in "zz-app (1.0 => 2.0)", which the expected texts
// turn into "zz-app 1.0 → 2.0". Downgrades are written the same way, while an entry for an
// installed package carries one version, "zz-lib (1.0)".
AptPlan::Listing upgrading(const QStringList &entries)
{
    AptPlan::Listing listed;
    listed.upgraded = entries;
    return listed;
}

// The audit that found zz-broken half-configured, as the window refuses a task with it.
AptPlan interrupted(const AptPlan &named = {})
{
    DpkgAudit audit;
    // The state is dpkg's own word. The refusal must show it translated, as "configuration
    // unfinished", which ownRefusals() checks at the end of the text.
    audit.packages = {{QStringLiteral("zz-broken"), QStringLiteral("half-configured")}};
    // The copy keeps the upgraded list of the plan passed in and replaces nothing but the refusal.
    // That list must survive, because it is what lets the text call a task an upgrade instead of
    // an installation.
    AptPlan plan = named;
    plan.refusal = audit.refusal();
    return plan;
}

// Here name and versions are separate fields of an AptPlan, unlike the single strings of
// AptPlan::Listing.
AptPlan upgradingPlan(const QString &name, const QString &from, const QString &to)
{
    AptPlan plan;
    plan.upgraded.append({name, from, to});
    return plan;
}

} // namespace

// Qt Test runs each private slot as a test, once per row when a slot of the same name with the
// suffix _data exists. The tests with a Chinese text take the English one first, then install the
// Chinese catalogue just long enough to ask for the same text again.
class TestOutcomeTexts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void outcomes_data()
    {
        // Each row must stream its values in the order of these columns and with their types. A
        // plain string literal is read as UTF-8 into a QString, so the Chinese texts and the
        // arrows depend on this file being saved as UTF-8.
        QTest::addColumn<AptTask>("task");
        QTest::addColumn<AptOutcome>("end");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("chinese");

        // Several rows share this task, and its form does not say whether zz-app is new. The verb
        // has to come from the list in which APT put the package: upgraded gives "Upgraded",
        // installed gives "Installed".
        const AptTask app2 = AptTask::changes({QStringLiteral("zz-app=2.0")});
        QTest::newRow("an upgrade, a conffile asked on the way")
            << app2 << outcome(AptOutcome::Kind::Done, upgrading({QStringLiteral("zz-app (1.0 => 2.0)")}))
            << "Upgraded: zz-app 1.0 → 2.0."
            << "已升级：zz-app 1.0 → 2.0。";
        // The task names zz-app alone, so the expected text leaves out zz-lib although APT
        // installed it too. The sentence is about what was asked for.
        AptPlan::Listing withDependency = upgrading({QStringLiteral("zz-app (1.0 => 2.0)")});
        withDependency.installed = QStringList{QStringLiteral("zz-lib (1.0)")};
        QTest::newRow("an upgrade that brings a dependency")
            << app2 << outcome(AptOutcome::Kind::Done, withDependency) << "Upgraded: zz-app 1.0 → 2.0."
            << "已升级：zz-app 1.0 → 2.0。";
        // The task says zz-app:amd64 and the listing says zz-app, so the two must be matched
        // without regard to the architecture suffix.
        AptPlan::Listing down;
        down.downgraded = QStringList{QStringLiteral("zz-app (2.0 => 1.0)")};
        QTest::newRow("a downgrade") << AptTask::changes({QStringLiteral("zz-app:amd64=1.0")})
                                     << outcome(AptOutcome::Kind::Done, down) << "Downgraded: zz-app 2.0 → 1.0."
                                     << "已降级：zz-app 2.0 → 1.0。";
        AptPlan::Listing fresh;
        fresh.installed = QStringList{QStringLiteral("zz-app (2.0)")};
        QTest::newRow("a new install") << app2 << outcome(AptOutcome::Kind::Done, fresh) << "Installed: zz-app 2.0."
                                       << "已安装：zz-app 2.0。";
        // When all the named packages share one verb, it is written once and each package keeps
        // its versions.
        QTest::newRow("chosen upgrades") << AptTask::changes({QStringLiteral("zz-a=2.0"), QStringLiteral("zz-b=1.1")})
                                         << outcome(AptOutcome::Kind::Done,
                                                    upgrading({QStringLiteral("zz-a (1.0 => 2.0)"),
                                                               QStringLiteral("zz-b (1.0 => 1.1)")}))
                                         << "Upgraded: zz-a 1.0 → 2.0, zz-b 1.0 → 1.1."
                                         << "已升级：zz-a 1.0 → 2.0, zz-b 1.0 → 1.1。";
        // The two marked packages end up in different lists, so no single verb fits. The text
        // becomes "Done:" with one group per verb, installed before upgraded, and the versions are
        // dropped.
        AptPlan::Listing marked = upgrading({QStringLiteral("zz-app (1.0 => 2.0)")});
        marked.installed = QStringList{QStringLiteral("zz-extra (1.0)")};
        QTest::newRow("marks that install and upgrade")
            << AptTask::changes({QStringLiteral("zz-app=2.0"), QStringLiteral("zz-extra=1.0")})
            << outcome(AptOutcome::Kind::Done, marked) << "Done: installed zz-extra; upgraded zz-app."
            << "已完成：已安装 zz-extra; 已升级 zz-app。";
        // A package file is named by what APT did with it, not by its path.
        const AptTask file = AptTask::changes({QStringLiteral("/home/user/Downloads/zz-file_2.0_all.deb")});
        // The task holds a path, which matches no listed name. Everything listed is therefore
        // reported, zz-filelib included, unlike zz-lib in the row of the upgrade that brings a
        // dependency.
        AptPlan::Listing fileWithDependency;
        fileWithDependency.installed = QStringList{QStringLiteral("zz-file (2.0)"), QStringLiteral("zz-filelib (1.0)")};
        QTest::newRow("a package file and its dependency")
            << file << outcome(AptOutcome::Kind::Done, fileWithDependency) << "Installed: zz-file 2.0, zz-filelib 1.0."
            << "已安装：zz-file 2.0, zz-filelib 1.0。";
        QTest::newRow("a package file that upgrades")
            << file << outcome(AptOutcome::Kind::Done, upgrading({QStringLiteral("zz-file (1.0 => 2.0)")}))
            << "Upgraded: zz-file 1.0 → 2.0."
            << "已升级：zz-file 1.0 → 2.0。";
        AptPlan::Listing fileDown;
        fileDown.downgraded = QStringList{QStringLiteral("zz-file (2.0 => 1.0)")};
        QTest::newRow("a package file that downgrades")
            << file << outcome(AptOutcome::Kind::Done, fileDown) << "Downgraded: zz-file 2.0 → 1.0."
            << "已降级：zz-file 2.0 → 1.0。";
        // With a package file the dependency counts as well, so one upgrade and one new package
        // give the grouped form without versions.
        AptPlan::Listing fileUpAndNew = upgrading({QStringLiteral("zz-file (1.0 => 2.0)")});
        fileUpAndNew.installed = QStringList{QStringLiteral("zz-filelib (1.0)")};
        QTest::newRow("a package file that upgrades and brings a dependency")
            << file << outcome(AptOutcome::Kind::Done, fileUpAndNew) << "Done: installed zz-filelib; upgraded zz-file."
            << "已完成：已安装 zz-filelib; 已升级 zz-file。";
        // With an empty listing the verb can come only from the task. Of the two message lines the
        // sentence keeps the "E:" line; the warning is left to the details, as details_data()
        // expects.
        QTest::newRow("upgrade failed before APT listed anything")
            << AptTask::fullUpgrade()
            << outcome(AptOutcome::Kind::Failed, {},
                       QStringLiteral("E: Unable to fetch some archives\nW: Some index files failed"))
            << "The upgrade failed.\nE: Unable to fetch some archives"
            << "升级失败。\nE: Unable to fetch some archives";
        // The task is named in words taken from the listing, here an upgrade, even though the run
        // failed. APT's own line follows untranslated in both languages.
        QTest::newRow("a single upgrade failed")
            << app2
            << outcome(AptOutcome::Kind::Failed, upgrading({QStringLiteral("zz-app (1.0 => 2.0)")}),
                       QStringLiteral("E: Sub-process /usr/bin/dpkg returned an error code (1)"))
            << "Upgrading zz-app 2.0 failed.\nE: Sub-process /usr/bin/dpkg returned an error code (1)"
            << "升级 zz-app 2.0 失败。\nE: Sub-process /usr/bin/dpkg returned an error code (1)";
        QTest::newRow("prompt dismissed")
            << AptTask::remove(QStringLiteral("zz-base")) << outcome(AptOutcome::Kind::AuthorizationRefused)
            << "The authorisation was refused or cancelled: nothing was changed."
            << "授权被拒绝或已取消：系统未做任何更改。";
        // Same task as the row before and no message in either, so the kind of outcome alone has
        // to select this sentence.
        QTest::newRow("no one to ask")
            << AptTask::remove(QStringLiteral("zz-base")) << outcome(AptOutcome::Kind::AuthorizationUnavailable)
            << "The authorisation could not be asked for (no authentication agent, or polkit is not running): "
               "nothing was changed."
            << "无法请求授权（没有身份验证代理，或 polkit 未运行）：系统未做任何更改。";
        // Both cancelled rows have the same task and kind. The fetching flag is the one
        // difference, and it decides between "while downloading" and "before anything ran".
        AptOutcome downloading = outcome(AptOutcome::Kind::Cancelled);
        downloading.fetching = true;
        QTest::newRow("cancelled while downloading")
            << app2 << downloading << "Cancelled while downloading: nothing was changed."
            << "已在下载时取消：没有任何改动。";
        QTest::newRow("cancelled while waiting for the lock")
            << app2 << outcome(AptOutcome::Kind::Cancelled) << "Cancelled before anything ran: nothing was changed."
            << "已在开始执行前取消：没有任何改动。";
    }

    void outcomes()
    {
        QFETCH(AptTask, task);
        QFETCH(AptOutcome, end);
        // Compared before the Chinese catalogue is installed. QTEST leaves the function when it
        // fails, so a mismatch here cannot leave a translation behind.
        QTEST(AptPlanDialog::outcomeText(task, end), "english");
        Catalogue::installChinese();
        // The text is kept in a variable so that the catalogue can be removed before the
        // comparison. If QTEST failed with it still installed, the following rows would get
        // Chinese where they expect English.
        const QString chinese = AptPlanDialog::outcomeText(task, end);
        Catalogue::removeChinese();
        QTEST(chinese, "chinese");
    }

    // The program's own refusal (dpkg left unfinished) names the task, never APT.
    void ownRefusals_data()
    {
        QTest::addColumn<AptTask>("task");
        QTest::addColumn<AptPlan>("named");   // what the task names, as the catalogue knows it
        QTest::addColumn<QString>("english"); // the start of it
        QTest::addColumn<QString>("chinese");
        QTest::newRow("install") << AptTask::changes({QStringLiteral("zz-new=1.0")}) << AptPlan()
                                 << "The installation was not started: The package system was interrupted"
                                 << "未开始安装：软件包系统曾被中断";
        // The task has the same shape as in the install row. Only the plan passed with it, which
        // lists zz-app from 1.0 to 2.0, turns "installation" into "upgrade".
        QTest::newRow("upgrade of one") << AptTask::changes({QStringLiteral("zz-app=2.0")})
                                        << upgradingPlan(QStringLiteral("zz-app"), QStringLiteral("1.0"),
                                                         QStringLiteral("2.0"))
                                        << "The upgrade was not started: "
                                        << "未开始升级：";
        QTest::newRow("upgrade of all") << AptTask::fullUpgrade() << AptPlan() << "The upgrade was not started: "
                                        << "未开始升级：";
        QTest::newRow("removal") << AptTask::remove(QStringLiteral("zz-app")) << AptPlan()
                                 << "The removal was not started: "
                                 << "未开始卸载：";
        QTest::newRow("purge") << AptTask::purge({QStringLiteral("zz-app")}) << AptPlan()
                               << "The purge was not started: "
                               << "未开始清除：";
        QTest::newRow("autoremove") << AptTask::autoremove() << AptPlan()
                                    << "The removal of the packages that nothing needs was not started: "
                                    << "未开始卸载不再需要的软件包：";
        // The trailing minus in zz-old- marks a removal. Next to an installation neither verb
        // covers the task, so the text speaks of "changes".
        QTest::newRow("marked changes") << AptTask::changes({QStringLiteral("zz-new=1.0"), QStringLiteral("zz-old-")})
                                        << AptPlan() << "The changes were not started: "
                                        << "未开始执行这些更改：";
    }

    void ownRefusals()
    {
        QFETCH(AptTask, task);
        QFETCH(AptPlan, named);
        QFETCH(QString, english);
        QFETCH(QString, chinese);
        const QString text = AptPlanDialog::refusalText(task, interrupted(named));
        // Only the start depends on the task; the rest comes from the audit and is the same for
        // each row, so it is checked separately below.
        QVERIFY2(text.startsWith(english), qPrintable(text));
        QVERIFY2(!text.contains(QLatin1String("APT")), qPrintable(text));
        QVERIFY2(
            text.endsWith(QStringLiteral("zz-broken (configuration unfinished). Repair the package system first.")),
            qPrintable(text));
        Catalogue::installChinese();
        // The plan is built anew because interrupted() takes the audit's refusal at the moment it
        // runs. One built before the catalogue was installed would carry a refusal made in
        // English.
        const QString translated = AptPlanDialog::refusalText(task, interrupted(named));
        Catalogue::removeChinese();
        QVERIFY2(translated.startsWith(chinese), qPrintable(translated));
        QVERIFY2(!translated.contains(QLatin1String("APT")), qPrintable(translated));
        // The Chinese text puts the state in full-width brackets, so the match covers the
        // punctuation as well as the words.
        QVERIFY2(translated.contains(QStringLiteral("zz-broken（未完成配置）")), qPrintable(translated));
    }

    // Every failed run has its details: APT's, dpkg's or pkexec's words, or what APT would
    // now do.
    void details_data()
    {
        QTest::addColumn<AptOutcome>("end");
        QTest::addColumn<QString>("details");
        // Unlike the sentence in outcomes_data(), which stops at the error, the details keep both
        // lines of the message.
        QTest::newRow("APT's error and warning")
            << outcome(AptOutcome::Kind::Failed, {},
                       QStringLiteral("E: Unable to fetch some archives\nW: Some index files failed"))
            << "E: Unable to fetch some archives\nW: Some index files failed";
        // Once there are results per package, they replace the message: "E: Sub-process returned
        // 1" does not appear in the expected details.
        AptOutcome dpkg = outcome(AptOutcome::Kind::Failed, {}, QStringLiteral("E: Sub-process returned 1"));
        dpkg.done = QStringList{QStringLiteral("zz-lib")};
        dpkg.failures = QStringList{QStringLiteral("zz-app: post-installation script returned 1")};
        QTest::newRow("dpkg's per package")
            << dpkg << "Done: zz-lib\nFailed: zz-app: post-installation script returned 1";
        QTest::newRow("pkexec refused") << outcome(
            AptOutcome::Kind::AuthorizationRefused, {},
            QStringLiteral("Error executing command as another user: Not authorized"))
                                        << "Error executing command as another user: Not authorized";
        QTest::newRow("pkexec could not ask") << outcome(AptOutcome::Kind::AuthorizationUnavailable, {},
                                                         QStringLiteral("Error getting authority: Could not connect"))
                                              << "Error getting authority: Could not connect";
        // For a changed plan the details come from the new listing, one line per verb with
        // installations first. Versions are written as in the outcome texts, so "zz-new (1.0)"
        // becomes "zz-new 1.0".
        AptPlan::Listing now = upgrading({QStringLiteral("zz-app (1.0 => 2.1)")});
        now.installed = QStringList{QStringLiteral("zz-new (1.0)")};
        QTest::newRow("the system changed")
            << outcome(AptOutcome::Kind::PlanChanged, now)
            << "APT would now install: zz-new 1.0\nAPT would now upgrade: zz-app 1.0 → 2.1";
        // A run that succeeded has no details, even with a listing to show.
        QTest::newRow("done") << outcome(AptOutcome::Kind::Done, upgrading({QStringLiteral("zz-app (1.0 => 2.0)")}))
                              << QString();
    }

    void details()
    {
        QFETCH(AptOutcome, end);
        QTEST(AptOutcomeDetails::text(end), "details");
    }

    // Each state dpkg can leave a package in, in words; an unknown one as dpkg wrote it.
    void dpkgStates_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("chinese");
        QTest::newRow("half-installed") << "half-installed"
                                        << "installation unfinished"
                                        << "未完成安装";
        QTest::newRow("unpacked") << "unpacked"
                                  << "unpacked, not configured"
                                  << "已解包，未配置";
        QTest::newRow("half-configured") << "half-configured"
                                         << "configuration unfinished"
                                         << "未完成配置";
        QTest::newRow("triggers-awaited") << "triggers-awaited"
                                          << "waiting for the triggers of another package"
                                          << "等待其他软件包的触发器";
        QTest::newRow("triggers-pending") << "triggers-pending"
                                          << "its triggers not yet run"
                                          << "触发器尚未运行";
        // This value is dpkg's flag for a package that must be reinstalled, not one of its states,
        // yet it goes through the same function.
        QTest::newRow("reinstall required") << "reinstreq"
                                            << "needs to be installed again"
                                            << "需要重新安装";
        // An unknown word must come back unchanged in both languages, so that a state without a
        // translation is still shown.
        QTest::newRow("unknown") << "zz-state"
                                 << "zz-state"
                                 << "zz-state";
    }

    void dpkgStates()
    {
        QFETCH(QString, state);
        QTEST(DpkgAudit::stateText(state), "english");
        Catalogue::installChinese();
        const QString chinese = DpkgAudit::stateText(state);
        Catalogue::removeChinese();
        QTEST(chinese, "chinese");
    }

    // Records of dpkg's journal that no run merged, without a package left between two steps.
    void journalAlone()
    {
        DpkgAudit audit;
        // The package list stays empty, so the notice has to rest on this flag alone and must name
        // no package.
        audit.journalPending = true;
        QCOMPARE(audit.notice(), QStringLiteral("The package system was interrupted in the middle of a change."));
        Catalogue::installChinese();
        // The same audit serves both languages, because notice() makes its text when called and
        // not when the audit is filled.
        const QString chinese = audit.notice();
        Catalogue::removeChinese();
        QCOMPARE(chinese, QStringLiteral("软件包系统在一次更改中途被中断。"));
    }
};

// Supplies main(), which runs the slots of the class. The moc output is included after it because
// a class with Q_OBJECT defined in a .cpp file needs its generated code in the same translation
// unit.
QTEST_MAIN(TestOutcomeTexts)
#include "tst_outcometexts.moc"
