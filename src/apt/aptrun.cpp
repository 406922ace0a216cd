// SPDX-License-Identifier: GPL-3.0-or-later
#include "apt/aptrun.h"

#include "apt/aptconversation.h"
#include "apt/aptdebconf.h"
#include "apt/aptrunwatch.h"
#include "apt/aptsourcefailures.h"
#include "apt/pkexecend.h"

#include "dpkg/debfileinfo.h"
#include "io/processcommand.h"
#include "io/processrunner.h"
#include "io/regularfile.h"
#include "io/systempaths.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {

// APT's error lines from both streams and then its warnings, or the error stream as it stands.
QString aptMessage(const ProcessRunner::Result &result)
{
    const QString output = QString::fromUtf8(result.standardOutput) + QLatin1Char('\n') + result.errorText();
    const AptPlan plan = AptPlan::parse(output);
    if (plan.error.isEmpty())
        return result.errorText().trimmed();
    QStringList words{plan.error};
    for (const QString &line : output.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("W: ")))
            words << line;
    }
    return words.join(QLatin1Char('\n'));
}

// The MD5 sum of a file in hex, as --print-uris lists them; empty when it cannot be read.
QString fileMd5(const QString &path)
{
    QFile file;
    QString error;
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!RegularFile::open(file, path, error) || !hash.addData(&file))
        return QString();
    return QString::fromLatin1(hash.result().toHex());
}

// A simulation does not say how much APT would fetch; --print-uris does, without privileges.
// Without its figures the plan keeps what the catalogue says.
void addFetchFigures(AptPlan &plan, const AptTask &task, int stepMs)
{
    const ProcessRunner::Result result = ProcessRunner::run(ProcessCommand::aptPrintUris(task), stepMs);
    if (!result.exitedCleanly())
        return;
    const QString output = QString::fromUtf8(result.standardOutput);
    plan.refusal = AptRun::packageFileRefusal(task, output, fileMd5);
    const AptPlan figures = AptPlan::parse(output);
    plan.downloadBytes = AptPlan::parseUriSizes(output);
    plan.downloadText = figures.downloadText;
    plan.spaceText = figures.spaceText;
    plan.spaceBytes = AptPlan::parseSpaceText(figures.spaceText);
}

// Sets a mark again that the run took away: an install names a held package, and apt-get
// takes that as the end of its hold; the dependencies named to hold APT to the plan would be
// marked as installed by hand. The user confirmed the change, not that. Empty when done.
QString markAgain(const SystemPaths &paths, const QString &mark, const QStringList &names)
{
    if (names.isEmpty())
        return QString();
    const ProcessRunner::Result result =
        ProcessRunner::run(ProcessCommand::aptMark(paths, mark, names), paths.waitStepMs);
    if (result.exitedCleanly())
        return QString();
    return QCoreApplication::translate("AptRun", "apt-mark %1 %2 failed: %3")
        .arg(mark, names.join(QLatin1Char(' ')), result.started ? result.errorText().trimmed() : result.failure);
}

// The packages apt-mark knows as installed for another one's sake.
QSet<QString> automaticallyInstalled(int stepMs)
{
    const ProcessRunner::Result result =
        ProcessRunner::run({QStringLiteral("apt-mark"), {QStringLiteral("showauto")}, QString()}, stepMs);
    QSet<QString> names;
    for (const QByteArray &line : result.standardOutput.split('\n')) {
        if (!line.isEmpty())
            names.insert(QString::fromUtf8(line));
    }
    return names;
}

// The repositories that apt-get update could not fetch, each with APT's reason.
QStringList sourceFailures(const ProcessRunner::Result &result)
{
    QStringList lines;
    const QVector<AptSourceFailures::Failure> failures =
        AptSourceFailures::parse(QString::fromUtf8(result.standardOutput), result.errorText());
    for (const AptSourceFailures::Failure &failure : failures)
        lines << (failure.repository.isEmpty() ? failure.reason
                                               : failure.repository + QStringLiteral(": ") + failure.reason);
    return lines;
}

// The packages that the task's package files hold, read again now: a file that is gone or no
// longer a package stops the run with the reason.
bool packagesOfFiles(const AptTask &task, QSet<QString> &names, QString &failure)
{
    for (const QString &entry : task.packages) {
        if (!AptTask::isPackageFile(entry))
            continue;
        const DebFileInfo file = DebFileInfo::read(entry);
        if (!file.isValid()) {
            failure = file.problemText();
            return false;
        }
        names.insert(file.name);
    }
    return true;
}

} // namespace

AptPlan AptRun::simulate(const AptTask &task, int stepMs)
{
    // This program's own checks: APT was never asked.
    if (!task.isValid()) {
        AptPlan refused;
        refused.refusal =
            QCoreApplication::translate("AptRun", "Not a package name: %1").arg(task.packages.join(QLatin1Char(' ')));
        return refused;
    }
    const ProcessRunner::Result result = ProcessRunner::run(ProcessCommand::aptSimulate(task), stepMs);
    if (!result.started) {
        AptPlan failed;
        failed.refusal = result.failure;
        return failed;
    }
    AptPlan plan = AptPlan::parse(QString::fromUtf8(result.standardOutput) + QLatin1Char('\n') + result.errorText());
    if (!result.exitedCleanly() && plan.error.isEmpty())
        plan.error = result.errorText().trimmed().isEmpty()
                         ? QCoreApplication::translate("AptRun", "apt-get ended with exit code %1").arg(result.exitCode)
                         : result.errorText().trimmed();
    if (task.isInstall() && plan.isConfirmable())
        addFetchFigures(plan, task, stepMs);
    return plan;
}

AptTask AptRun::askingInstall(const AptTask &task, const AptPlan::Listing &confirmed,
                              const QString &installedDpkgVersion, const QSet<QString> &filePackages)
{
    if (!task.isInstall() || installedDpkgVersion.isEmpty())
        return task;
    QSet<QString> named = filePackages; // removals too: what the plan removes is never named to come
    for (const QString &package : task.packages)
        named.insert(AptTask::entryName(package));
    if (named.contains(QStringLiteral("dpkg")))
        return task;
    AptTask asking = task;
    // "name (version)" or "name (old => new)": the version that comes
    static const QRegularExpression coming(QStringLiteral("^(\\S+) \\((?:\\S+ => )?(\\S+)\\)$"));
    for (const QStringList *list : {&confirmed.installed, &confirmed.upgraded, &confirmed.downgraded}) {
        for (const QString &entry : *list) {
            const QRegularExpressionMatch match = coming.match(entry);
            if (match.hasMatch() && !named.contains(match.captured(1).section(QLatin1Char(':'), 0, 0)))
                asking.packages << match.captured(1) + QLatin1Char('=') + match.captured(2);
        }
    }
    asking.packages << QStringLiteral("dpkg=") + installedDpkgVersion;
    return asking;
}

QStringList AptRun::dependenciesNamed(const AptTask &task, const AptTask &run, const AptPlan::Listing &confirmed,
                                      const QSet<QString> &automatic)
{
    QStringList names;
    for (const QString &package : run.packages.mid(task.packages.size())) {
        const QString name = package.section(QLatin1Char('='), 0, 0);
        const bool comesNew = std::any_of(confirmed.installed.cbegin(), confirmed.installed.cend(),
                                          [&name](const QString &entry) { return AptPlan::entryName(entry) == name; });
        if (name != QLatin1String("dpkg") && (comesNew || automatic.contains(name)))
            names << name;
    }
    return names;
}

QString AptRun::packageFileRefusal(const AptTask &task, const QString &printUrisOutput,
                                   const std::function<QString(const QString &path)> &md5Of)
{
    if (AptPlan::parseUriSizes(printUrisOutput) < 0)
        return QString();
    static const QRegularExpression md5(QStringLiteral("^'[^']+' \\S+ \\d+ MD5Sum:([0-9a-f]{32})\\b"),
                                        QRegularExpression::MultilineOption);
    QSet<QString> fetched;
    for (auto it = md5.globalMatch(printUrisOutput); it.hasNext();)
        fetched.insert(it.next().captured(1));
    QStringList others;
    for (const QString &entry : task.packages) {
        if (AptTask::isPackageFile(entry)
            && !printUrisOutput.contains(QStringLiteral("'file:") + entry + QStringLiteral("' "))
            && !fetched.contains(md5Of(entry)))
            others << entry;
    }
    if (others.isEmpty())
        return QString();
    return QCoreApplication::translate("AptRun",
                                       "APT would not install %1 itself: a repository offers its package in the same "
                                       "version, and APT would take the repository's file instead. Nothing was "
                                       "changed.")
        .arg(others.join(QStringLiteral(", ")));
}

QByteArray AptRun::answer(const QString &output, const AptPlan::Listing &confirmed)
{
    if (!AptPlan::endsWithQuestion(output))
        return QByteArray();
    if (AptPlan::endsWithYesNoQuestion(output) && confirmed.heldBy(AptPlan::parseListing(output)))
        return QByteArrayLiteral("Y\n");
    return QByteArrayLiteral("n\n");
}

AptOutcome AptRun::execute(const SystemPaths &paths, const AptTask &task, const AptPlan::Listing &confirmed,
                           const std::function<void(const AptProgress &)> &progress,
                           const std::function<bool()> &cancelRequested,
                           const std::function<bool(const ConffileQuestion &)> &askConffile,
                           const DebconfSocket::Ask &askDebconf)
{
    AptOutcome outcome;
    if (!task.isValid()) {
        outcome.message =
            QCoreApplication::translate("AptRun", "Not a package name: %1").arg(task.packages.join(QLatin1Char(' ')));
        return outcome;
    }
    for (const QString &program : {paths.privilegedProgram, QStringLiteral("apt-get")}) {
        if (ProcessRunner::resolve(program).isEmpty()) {
            outcome.kind = AptOutcome::Kind::ProgramMissing;
            outcome.message = program;
            return outcome;
        }
    }
    AptTask run = task;
    QStringList dependencies; // named only to hold APT to the plan: installed for the task's sake
    if (task.isInstall()) {
        const ProcessRunner::Result dpkg =
            ProcessRunner::run({QStringLiteral("dpkg-query"),
                                {QStringLiteral("-W"), QStringLiteral("-f=${Version}"), QStringLiteral("dpkg")},
                                QString()},
                               paths.waitStepMs);
        const QString dpkgVersion = dpkg.exitedCleanly() ? QString::fromUtf8(dpkg.standardOutput).trimmed() : QString();
        QSet<QString> filePackages;
        if (!packagesOfFiles(task, filePackages, outcome.message))
            return outcome;
        run = askingInstall(task, confirmed, dpkgVersion, filePackages);
        // Without APT's question nothing could be checked: better not to run at all.
        if (!run.isValid() || dpkgVersion.isEmpty()) {
            outcome.message = QCoreApplication::translate("AptRun", "The installed version of dpkg cannot be read: %1")
                                  .arg(dpkg.errorText().trimmed());
            return outcome;
        }
        dependencies = AptRun::dependenciesNamed(task, run, confirmed, automaticallyInstalled(paths.waitStepMs));
    }
    AptRunWatch watch(progress, cancelRequested);
    AptConversation conversation(confirmed, askConffile);
    AptDebconf debconf(askDebconf);
    ProcessRunner::Result result = ProcessRunner::runConversing(
        debconf.command(ProcessCommand::aptPrivileged(paths, run)), paths.waitStepMs,
        [&](const QByteArray &output, int unansweredFrom) { return conversation.reply(output, unansweredFrom); },
        debconf.watch(watch.processWatch()));
    outcome.debconfNote = debconf.note();
    const QByteArray given = conversation.aptAnswer();
    outcome.listed = AptPlan::parseListing(QString::fromUtf8(result.standardOutput));
    if (!result.started) {
        outcome.message = result.errorText();
        return outcome;
    }
    result.standardError = watch.errorText();
    outcome.done = watch.done();
    outcome.failures = watch.failures();
    if (task.verb == QLatin1String("update"))
        outcome.failures += sourceFailures(result);
    if (watch.wasCancelled()) {
        outcome.kind = AptOutcome::Kind::Cancelled;
        outcome.fetching = watch.wasFetching();
        return outcome;
    }
    if (given == "n\n") {
        outcome.kind = AptOutcome::Kind::PlanChanged;
        return outcome;
    }
    if (result.exitedCleanly()) {
        // Without a question APT went ahead at once; when it listed nothing, it did nothing
        // (the package went meanwhile, say), which is not what was confirmed.
        const bool didNothing = given.isEmpty() && outcome.listed.isEmpty() && !confirmed.isEmpty();
        outcome.kind = didNothing ? AptOutcome::Kind::PlanChanged : AptOutcome::Kind::Done;
        if (outcome.kind == AptOutcome::Kind::Done) {
            QStringList failures{markAgain(paths, QStringLiteral("hold"), confirmed.held),
                                 markAgain(paths, QStringLiteral("auto"), dependencies)};
            failures.removeAll(QString());
            outcome.message = failures.join(QLatin1Char('\n'));
        }
        return outcome;
    }
    // apt-get prints its lists first: without them it never ran.
    const AptOutcome::Kind authorization = PkexecEnd::kindOf(result);
    if (given.isEmpty() && outcome.listed.isEmpty() && authorization != AptOutcome::Kind::Failed) {
        outcome.kind = authorization;
        outcome.message = PkexecEnd::words(result);
        return outcome;
    }
    outcome.message = aptMessage(result);
    if (outcome.message.isEmpty())
        outcome.message = QCoreApplication::translate("AptRun", "apt-get ended with exit code %1").arg(result.exitCode);
    return outcome;
}
