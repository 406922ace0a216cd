// SPDX-License-Identifier: GPL-3.0-or-later
#include "worker/appmanagerjob.h"

#include "apt/dpkgrepair.h"
#include "apt/pkexecend.h"
#include "apt/planreview.h"
#include "apt/upgradecandidates.h"
#include "builder/leftovercleanup.h"
#include "builder/packagebuilder.h"
#include "builder/rebuildcommand.h"
#include "catalogue/searchindex.h"
#include "download/downloadqueue.h"
#include "dpkg/dpkgauditreader.h"
#include "history/historyreader.h"
#include "io/processrunner.h"
#include "records/entryrows.h"
#include "records/packagename.h"
#include "text/logsignature.h"
#include "worker/conffilequestions.h"
#include "worker/debconfquestions.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>

// Takes requests as slots, passes the work on and reports what came of it by signal. A reload
// fills m_catalogue through m_reader; the getters, the search and the APT plans then draw on what
// it holds. A request that runs a process blocks the thread until that process ends, so a cancel
// reaches a running APT task only through the atomic run number, not through a queued slot. Plans
// are made first and handed back to runAptTask() once confirmed.
AppManagerJob::AppManagerJob(QObject *parent)
    : AppManagerJob(SystemPaths::system(), parent)
{
}

// m_reader is built with m_catalogue, which the class therefore declares before it: members are
// initialised in the order of their declaration, whatever the order of this list.
AppManagerJob::AppManagerJob(const SystemPaths &paths, QObject *parent)
    : QObject(parent)
    , m_paths(paths)
    , m_reader(paths, m_catalogue)
    , m_downloadDirPath(paths.downloadDir)
    , m_downloads(
          new DownloadQueue(paths.downloadDir, paths.aptConfigFile, paths.waitStepMs, paths.unsizedDownloadBytes, this))
    , m_pkgBuildDirPath(paths.pkgBuildDir)
{
    // Signal to signal: what the queue reports leaves as the job's own signal, with the same
    // arguments and in the order the queue sends it.
    connect(m_downloads, &DownloadQueue::progressChanged, this, &AppManagerJob::fileDownloadProgressChanged);
    connect(m_downloads, &DownloadQueue::unverified, this, &AppManagerJob::fileDownloadUnverified);
    connect(m_downloads, &DownloadQueue::digestMismatched, this, &AppManagerJob::fileDigestMismatched);
    connect(m_downloads, &DownloadQueue::failed, this, &AppManagerJob::fileDownloadFailed);
    connect(m_downloads, &DownloadQueue::finished, this, &AppManagerJob::fileDownloadFinished);
    // A missing home folder is only logged here, because reading the catalogue does not depend on
    // it; downloadPkg() tests the folder again before it runs anything.
    if (paths.pkgBuildDir.isEmpty() || paths.downloadDir.isEmpty())
        qWarning().noquote() << "AppManagerJob: no usable home folder (HOME is unset or names no folder):"
                             << "downloads and rebuilds are refused";
}

// Defined here and not in the header, where PackageBuilder is only declared: the unique_ptr needs
// the complete type to delete it.
AppManagerJob::~AppManagerJob() = default;

QMap<QString, AM::AppInfo> AppManagerJob::getAppInfosMap()
{
    return m_catalogue.appInfosMap();
}

QList<AM::AppInfo> AppManagerJob::getAppInfoList()
{
    return m_catalogue.appInfoList();
}

AppRows AppManagerJob::getSearchedAppInfoList()
{
    return m_catalogue.searchedAppInfoList();
}

AppRows AppManagerJob::getShowingAppInfoList(quint64 *serial)
{
    return m_catalogue.showingAppInfoList(serial);
}

QString AppManagerJob::getDownloadDirPath() const
{
    return m_downloadDirPath;
}

QString AppManagerJob::getPkgBuildDirPath() const
{
    return m_pkgBuildDirPath;
}

// The flag is set last and only tells downloadFile() that a first reload has been done. A second
// call is not skipped: it cleans up and reloads again.
void AppManagerJob::init()
{
    LeftoverCleanup::run(m_paths);
    reloadAppInfos();
    m_isInitialized = true;
}

void AppManagerJob::reloadAppInfos()
{
    // The previous map and list stay shared until the new ones are handed over: freeing
    // tens of thousands of records takes as long as reading them, and the window need
    // not wait for it.
    const AppCatalogue::AppInfoMap previousMap = m_catalogue.constMap();
    const QList<AM::AppInfo> previousList = m_catalogue.appInfoList();
    // Lets go of the old index, while m_searchIndexGeneration keeps its value. The next search
    // makes a new index only because the reload gives the catalogue another generation; were the
    // number unchanged, it would search this empty one.
    m_searchIndex = SearchIndex();
    // The result shares the old records and is searched anew after a reload: it must not
    // keep them alive.
    m_catalogue.clearSearchResult();
    m_catalogue.setReloadReport(m_reader.reload());
    // APT's own view of what can be upgraded, so that the category follows every change.
    QString aptMessages;
    // Stored before the signal below, since whoever receives loadAppInfosFinished may call
    // getUpgrades() at once.
    m_catalogue.setUpgrades(UpgradeCandidates::read(m_paths, &aptMessages));
    if (!aptMessages.isEmpty())
        qDebug().noquote() << AM_SIGNATURE << aptMessages;
    // The search index is made by the first search that needs it: a reload that follows
    // the system (apt in a terminal) while nobody searches need not pay for it.
    Q_EMIT loadAppInfosFinished();
}

ReloadReport AppManagerJob::getReloadReport() const
{
    return m_catalogue.reloadReport();
}

UpgradeList AppManagerJob::getUpgrades() const
{
    return m_catalogue.upgrades();
}

InstallReasons AppManagerJob::getInstallReasons() const
{
    return m_catalogue.installReasons();
}

const QStringList &AppManagerJob::sourceUrlList() const
{
    return m_reader.sourceUrls();
}

void AppManagerJob::reloadSourceUrlList()
{
    m_reader.readSourceLists();
}

QList<QString> AppManagerJob::readSourceUrlList(const QString &path)
{
    return m_reader.readSourceList(path);
}

bool AppManagerJob::getPkgInfoListFromFile(QList<AM::PkgInfo> &list, const QString &path)
{
    return m_reader.readPackageFile(path, ControlRecordParser::appendTo(list));
}

void AppManagerJob::loadSrvAppInfosFromFile(QMap<QString, AM::AppInfo> &infosMap, const QString &path)
{
    m_reader.mergePackageList(infosMap, path);
}

void AppManagerJob::loadInstalledAppInfosFromFile(QMap<QString, AM::AppInfo> &infosMap, const QString &path)
{
    m_reader.mergeStatusFile(infosMap, path);
}

QStringList AppManagerJob::getAppInstalledFileList(const QString &pkgName, const QString &arch)
{
    return m_reader.installedFiles(pkgName, arch).toList();
}

QString AppManagerJob::getAppDesktopPath(const QStringList &fileList, const QString &pkgName)
{
    return m_reader.desktopPath(fileList, pkgName);
}

AM::DesktopInfo AppManagerJob::getAppDesktopInfo(const QString &desktopPath)
{
    return m_reader.desktopInfo(desktopPath);
}

// Blocks until the apt-get process has ended. Each path sends downloadPkgFinished exactly once,
// refusals and failures included, so a waiting receiver is released; the signal carries the name
// alone and does not say whether a file arrived.
void AppManagerJob::downloadPkg(const QString &pkgName)
{
    // The name becomes an argument of a command, so it is checked before the command is put
    // together.
    if (!PackageName::isValid(pkgName)) {
        qDebug().noquote() << AM_SIGNATURE << "refused package name" << pkgName;
        Q_EMIT downloadPkgFinished(pkgName);
        return;
    }
    if (m_downloadDirPath.isEmpty()) {
        // Without a usable home folder apt-get would write into the program's working folder.
        qDebug().noquote() << AM_SIGNATURE << pkgName << "refused: no download folder";
        Q_EMIT downloadPkgFinished(pkgName);
        return;
    }
    QDir().mkpath(m_downloadDirPath);
    const ProcessCommand command = ProcessCommand::aptDownload(pkgName, m_downloadDirPath);
    qInfo().noquote() << AM_SIGNATURE << command.commandLine();
    const ProcessRunner::Result result = ProcessRunner::run(command, m_paths.waitStepMs);
    const QString error = result.errorText();
    if (!error.isEmpty())
        qInfo().noquote() << AM_SIGNATURE << error;
    qInfo().noquote() << AM_SIGNATURE << result.standardOutput;
    Q_EMIT downloadPkgFinished(pkgName);
}

void AppManagerJob::downloadFile(const AM::PkgInfo &record)
{
    // A download asked for before the first reload runs the whole of init() here, so
    // loadAppInfosFinished is sent before the download begins.
    if (!m_isInitialized)
        init();
    m_downloads->download(record);
}

void AppManagerJob::cancelDownload(const QString &url)
{
    m_downloads->cancel(url);
}

void AppManagerJob::decideUnverifiedDownload(const QString &url, bool keep)
{
    m_downloads->decide(url, keep);
}

void AppManagerJob::startBuildPkgTask(const AM::AppInfo &info)
{
    // Has to come before the signals: buildPkg() returns only the success and leaves the report in
    // m_buildReport.
    const bool successed = buildPkg(info);
    Q_EMIT buildPkgReported(info.pkgName, m_buildReport);
    Q_EMIT buildPkgTaskFinished(successed, info);
}

void AppManagerJob::startPrivilegedBuildPkgTask(const AM::AppInfo &info)
{
    m_buildReport = buildPkgPrivileged(info);
    Q_EMIT buildPkgReported(info.pkgName, m_buildReport);
    Q_EMIT buildPkgTaskFinished(m_buildReport.built(), info);
}

bool AppManagerJob::buildPkg(const AM::AppInfo &info)
{
    // The staging folder goes with the job, on the worker thread as it ends.
    if (!m_builder)
        m_builder = std::make_unique<PackageBuilder>(m_paths);
    const QString pkgName = info.pkgName;
    // The name is captured by value, so the handler holds no reference to info, which belongs to
    // the caller. It is set anew for each build, as the builder is kept from one to the next.
    m_builder->setProgressHandler([this, pkgName](BuildReport::Step step, int done, int total) {
        Q_EMIT buildPkgProgressChanged(pkgName, step, done, total);
    });
    const bool built = m_builder->build(info);
    m_buildReport = m_builder->report();
    return built;
}

// Rebuilds in a separate process with administrator rights. The end of that process is judged in a
// fixed order: not started, package file present, authorisation missing, and last the builder's
// own exit code. The first that fits returns, so a later check may rely on the earlier ones having
// been ruled out.
BuildReport AppManagerJob::buildPkgPrivileged(const AM::AppInfo &info)
{
    // Points into the macro's static byte array, so it stays valid after this statement.
    const char *const signature = AM_SIGNATURE;
    BuildReport report;
    if (!PackageBuilder::mayBuild(m_paths, info, report))
        return report;
    const QString folder = PackageBuilder::privateFolder(m_paths.pkgBuildDir);
    if (!PackageBuilder::makePrivateFolder(m_paths.pkgBuildDir, report.reason))
        return report;
    Q_EMIT buildPkgProgressChanged(info.pkgName, BuildReport::Privileged, 0, 0);
    QString name = info.pkgName;
    // Package foo with architecture i386 is asked for as "foo:i386", which tells it from a foo of
    // another architecture; without a recorded architecture the bare name is used.
    if (!info.installedPkgInfo.arch.isEmpty())
        name += QLatin1Char(':') + info.installedPkgInfo.arch;
    const ProcessCommand command = ProcessCommand::privilegedRebuild(m_paths, name, folder);
    qInfo().noquote() << signature << command.commandLine();
    const ProcessRunner::Result result = ProcessRunner::run(command, m_paths.waitStepMs);
    const QString error = result.errorText().trimmed();
    if (!error.isEmpty())
        qInfo().noquote() << signature << error;
    // Comes first because a process that never started has neither an exit code nor output to
    // judge.
    if (!result.started) {
        report.reason = tr("The program %1, which asks for administrator rights, cannot be run: %2")
                            .arg(m_paths.privilegedProgram, result.failure);
        return report;
    }
    // The last line that is not empty is taken as the path of the package. From
    // "working\n/b/p/foo.deb\n" that is "/b/p/foo.deb"; lines before it are ignored.
    const QStringList printed = QString::fromUtf8(result.standardOutput).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QString written = printed.isEmpty() ? QString() : printed.last().trimmed();
    // A clean exit alone is not enough: the printed path must be an existing file directly in the
    // folder given to the command. With folder /b/p, /b/p/foo.deb counts, while /b/p/sub/foo.deb
    // and /tmp/foo.deb do not. The folders are compared as absolute paths, without resolving
    // symbolic links.
    if (result.exitedCleanly() && QFileInfo(written).isFile()
        && QFileInfo(written).absolutePath() == QFileInfo(folder).absoluteFilePath()) {
        report.outcome = BuildReport::Built;
        report.outputFile = written;
        return report;
    }
    const AptOutcome::Kind authorization = PkexecEnd::kindOf(result);
    // Failed stands for an end that was not about authorisation and goes on to the exit code
    // below. Of the other kinds only AuthorizationRefused has its own words; the rest are told as
    // a missing agent or polkit.
    if (authorization != AptOutcome::Kind::Failed) {
        report.reason = authorization == AptOutcome::Kind::AuthorizationRefused
                            ? tr("Administrator rights were not granted: the authorisation was refused or cancelled.")
                            : tr("Administrator rights could not be asked for: no authentication agent, or polkit "
                                 "is not running.");
        // Only the first line of the error output goes to the user; the log above has all of it.
        const QString said = error.section(QLatin1Char('\n'), 0, 0).trimmed();
        if (!said.isEmpty())
            report.reason += QLatin1Char(' ') + said;
        return report;
    }
    // a clean exit without the file in the folder is no build either
    if (result.exitStatus == QProcess::NormalExit && result.exitCode != RebuildCommand::Built)
        report.outcome = RebuildCommand::outcomeOf(result.exitCode);
    const QString first = error.section(QLatin1Char('\n'), 0, 0).trimmed();
    report.reason =
        !first.isEmpty() ? first : tr("The build with administrator rights failed (status %1).").arg(result.exitCode);
    return report;
}

void AppManagerJob::startSearchTask(const QString &text)
{
    // No text means no filter: the result is the whole catalogue, and no index is made for it.
    if (text.isEmpty()) {
        m_catalogue.setSearchResultToAll();
        Q_EMIT searchTaskFinished();
        return;
    }
    m_catalogue.clearSearchResult();
    // A package with several shown entries is searched, and found, one entry at a time.
    m_catalogue.setSearchResult(searchIndex().search(text));
    Q_EMIT searchTaskFinished();
}

const SearchIndex &AppManagerJob::searchIndex()
{
    // Made anew when the map has changed since it was last made (a reload included).
    if (m_searchIndexGeneration != m_catalogue.generation()) {
        // The stored generation starts as the largest quint64, so that the first search finds a
        // difference and builds the index.
        m_searchIndex = SearchIndex(m_catalogue.appInfoList());
        // Can be read after the build, since the map is written by this thread alone and its
        // number cannot move in between.
        m_searchIndexGeneration = m_catalogue.generation();
    }
    return m_searchIndex;
}

void AppManagerJob::createListViewMode(AppRows list)
{
    // The list is the data: the GUI's model shows it, its rows made as they are drawn.
    m_catalogue.storeListView(std::move(list));
    Q_EMIT createListViewModeFinished();
}

// Simulates the task and changes nothing on the system. Whichever way it ends,
// packageSystemChecked is sent first and then one aptTaskPlanned, with an error or refusal inside
// the plan where there is one.
void AppManagerJob::planAptTask(const AptTask &task)
{
    // APT would go on from a system dpkg left half-changed, and fail where it stopped.
    const DpkgAudit audit = DpkgAuditReader::read(m_paths);
    Q_EMIT packageSystemChecked(audit);
    if (audit.isInterrupted()) {
        // This program's own refusal, with what the task names for its words.
        AptPlan refused = PlanReview::namedChanges(task, m_catalogue.constMap());
        refused.refusal = audit.refusal();
        Q_EMIT aptTaskPlanned(task, refused);
        return;
    }
    AptPlan plan = AptRun::simulate(task, m_paths.waitStepMs);
    if ((!plan.error.isEmpty() || !plan.refusal.isEmpty()) && plan.changesNothing()) {
        // Refused before APT listed anything: what the task names gives the words.
        const AptPlan named = PlanReview::namedChanges(task, m_catalogue.constMap());
        // Copied list by list: assigning the whole of named would lose the error or refusal that
        // the simulation returned.
        plan.installed = named.installed;
        plan.upgraded = named.upgraded;
        plan.downgraded = named.downgraded;
        plan.removed = named.removed;
    }
    // Lists the files mapped into this process, such as its executable and shared libraries, so
    // that the plan can be compared with what the program itself runs from. If it cannot be
    // opened, the set is empty and planning goes on.
    QFile maps(QStringLiteral("/proc/self/maps"));
    const QSet<QString> programFiles =
        maps.open(QIODevice::ReadOnly) ? PlanReview::mappedFiles(maps.readAll()) : QSet<QString>();
    // Only this thread writes the map: it is read without the lock.
    PlanReview::annotate(plan, m_catalogue.constMap(), programFiles);
    PlanReview::annotateUpgrades(plan, m_catalogue.upgrades());
    if (!plan.error.isEmpty())
        qDebug().noquote() << AM_SIGNATURE << task.aptArguments().join(QLatin1Char(' ')) << plan.error;
    Q_EMIT aptTaskPlanned(task, plan);
}

// Blocks the thread until the run has ended. Each call takes the next number, even if the run then
// fails, so a caller of cancelAptRun() must count every request. Only the latest cancelled number
// is kept: with 2 stored, run 1 goes on and run 2 is told to stop.
void AppManagerJob::runAptTask(const AptTask &task, const AptPlan &confirmed)
{
    // A removal is never stopped halfway: APT would leave the package database half-changed.
    const quint64 run = ++m_aptRunsStarted;
    AptProgress last;
    const AptOutcome outcome = AptRun::execute(
        m_paths, task, confirmed.listing(),
        [&](const AptProgress &step) {
            // exchange() stores the new step and returns the one before, so the comparison is
            // between neighbours: of steps A, A, B, A the second is dropped and the last is sent
            // again. A first step equal to a default AptProgress is not sent either.
            if (std::exchange(last, step) != step)
                Q_EMIT aptTaskProgress(task, step);
        },
        [this, run] { return m_aptRunCancelled.load() == run; }, conffileAsker(), debconfAsker());
    if (outcome.kind != AptOutcome::Kind::Done)
        qDebug().noquote() << AM_SIGNATURE << task.aptArguments().join(QLatin1Char(' ')) << "failed!"
                           << int(outcome.kind) << outcome.message;
    Q_EMIT aptTaskFinished(task, outcome);
}

void AppManagerJob::checkPackageSystem()
{
    Q_EMIT packageSystemChecked(DpkgAuditReader::read(m_paths));
}

void AppManagerJob::repairPackageSystem()
{
    // Takes no run number and no cancel check, unlike runAptTask(), so cancelAptRun() has no
    // effect on a repair.
    const AptOutcome outcome = DpkgRepair::run(m_paths, conffileAsker(), debconfAsker());
    if (outcome.kind != AptOutcome::Kind::Done)
        qDebug().noquote() << AM_SIGNATURE << "dpkg --configure -a failed!" << int(outcome.kind) << outcome.message;
    Q_EMIT packageSystemRepaired(outcome);
}

std::function<bool(const ConffileQuestion &)> AppManagerJob::conffileAsker()
{
    // The pointer is looked up when a question comes, not when the asker is made; with none set
    // the answer is false. The function holds this job's address and must not be called after the
    // job is gone.
    return
        [this](const ConffileQuestion &question) { return m_conffileQuestions && m_conffileQuestions->ask(question); };
}

DebconfSocket::Ask AppManagerJob::debconfAsker()
{
    // As with conffileAsker(), no receiver means false, and value is then left untouched.
    return [this](const DebconfQuestion &question, QString *value) {
        return m_debconfQuestions && m_debconfQuestions->ask(question, value);
    };
}

void AppManagerJob::readHistory()
{
    // Read from the logs at each request; the job keeps no copy, so the signal is the only way to
    // the result.
    Q_EMIT historyRead(HistoryReader::read(m_paths));
}
