// SPDX-License-Identifier: GPL-3.0-or-later
// What can be upgraded, on this machine's package database. Not a test: run it by hand.
//   bench_updates [--runs N]
//   bench_updates --smoke     (one run of each)
// Prints the medians of:
// - the reload (the catalogue and APT's candidates, as the worker does it), and of that the
//   candidates alone (libapt-pkg's cache and policy) and the category's list made from them:
//   what the updates category costs beyond the reload;
// - the plan of "upgrade all" as the window gets it (apt-get's simulation, its reading, the
//   catalogue's facts and the dialog built) against apt-get -s full-upgrade run by itself.
#include "apt/aptrun.h"
#include "apt/planreview.h"
#include "apt/upgradecandidates.h"
#include "gui/dialogs/aptplandialog.h"
#include "io/systempaths.h"
#include "records/upgradetasks.h"
#include "worker/appmanagerjob.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSet>
#include <QTextStream>

#include <algorithm>
#include <functional>

namespace {

QTextStream out(stdout);

void dropMessage(QtMsgType, const QMessageLogContext &, const QString &)
{
}

double medianMs(int runs, const std::function<void()> &step)
{
    QVector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        step();
        times << double(timer.nsecsElapsed()) / 1e6;
    }
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qInstallMessageHandler(dropMessage);
    const QStringList args = app.arguments();
    const bool smoke = args.contains(QStringLiteral("--smoke"));
    const int runsAt = args.indexOf(QStringLiteral("--runs"));
    const int runs = smoke ? 1 : runsAt > 0 ? qMax(1, args.value(runsAt + 1).toInt()) : 5;
    const SystemPaths paths = SystemPaths::system();

    AppManagerJob job(paths);
    int records = 0;
    const double reload = medianMs(runs, [&] {
        job.reloadAppInfos();
        records = job.getAppInfosMap().size();
    });
    UpgradeList upgrades;
    const double candidates = medianMs(runs, [&] { upgrades = UpgradeCandidates::read(paths); });
    const QList<AM::AppInfo> all = job.getAppInfoList();
    int rows = 0;
    const double category = medianMs(runs, [&] {
        QSet<QString> names;
        for (const UpgradeCandidate &upgrade : qAsConst(upgrades))
            names.insert(upgrade.name);
        QList<AM::AppInfo> list;
        for (const AM::AppInfo &info : all) {
            if (names.contains(info.pkgName))
                list.append(info);
        }
        rows = list.size();
    });
    out << "records " << records << ", upgradable " << upgrades.size() << " (" << UpgradeTasks::offeredCount(upgrades)
        << " offered), rows " << rows << ", runs " << runs << "\n";
    out << "reload with the candidates: " << reload << " ms\n";
    out << "  the candidates alone:     " << candidates << " ms\n";
    out << "  the category's list:      " << category << " ms\n";
    out << "  the category beyond the reload's reading: " << candidates + category << " ms (goal <= 100 ms)\n";

    const double simulation = medianMs(runs, [] {
        QProcess apt;
        apt.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        apt.setProcessEnvironment(env);
        apt.start(QStringLiteral("apt-get"), {QStringLiteral("-s"), QStringLiteral("full-upgrade")});
        apt.waitForFinished(300000);
        apt.readAll();
    });
    int changes = 0;
    const QMap<QString, AM::AppInfo> map = job.getAppInfosMap();
    const double plan = medianMs(runs, [&] {
        AptPlan planned = AptRun::simulate(AptTask::fullUpgrade(), paths.waitStepMs);
        PlanReview::annotate(planned, map, {});
        PlanReview::annotateUpgrades(planned, upgrades);
        AptPlanDialog dialog(AptTask::fullUpgrade(), planned, nullptr);
        changes = planned.upgraded.size() + planned.installed.size() + planned.removed.size();
    });
    out << "upgrade all: " << changes << " changes\n";
    out << "  apt-get -s full-upgrade:  " << simulation << " ms\n";
    out << "  the plan dialog's plan:   " << plan << " ms (goal <= " << simulation + 300 << " ms)\n";
    out.flush();
    return 0;
}
