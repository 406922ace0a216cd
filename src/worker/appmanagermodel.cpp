// SPDX-License-Identifier: GPL-3.0-or-later
#include "worker/appmanagermodel.h"

#include "catalogue/applistmodel.h"
#include "display/pkginfotext.h"
#include "dpkg/systemwatch.h"
#include "io/processrunner.h"
#include "records/packagename.h"
#include "text/logsignature.h"
#include "worker/appmanagerjob.h"
#include "worker/conffilequestions.h"
#include "worker/debconfquestions.h"

#include <QCoreApplication>
#include <QDebug>
#include <QThread>

// Keeps the package work off the GUI thread by relaying between the GUI and a job object that
// lives on a thread of its own. A request leaves as a notifyThread signal, which Qt queues for the
// job's thread; the job's signals are queued back and sent on from here. The getters skip that
// queue and call the job directly, so they can see data newer than the last completion signal
// announced. Setting up follows a fixed order of types, job, connections and thread start, and the
// destructor releases open questions before it stops the thread. Store pages are opened without
// the worker, by background processes.
AppManagerModel::AppManagerModel(QObject *parent)
    : AppManagerModel(SystemPaths::system(), parent)
{
}

AppManagerModel::AppManagerModel(const SystemPaths &paths, QObject *parent)
    : QObject(parent)
    , m_paths(paths)
{
    // A queued signal carries copies of its arguments from one thread to the other, which takes
    // types that Qt's meta-object system knows. They are registered before the thread starts, so
    // no signal can come too early for them.
    qRegisterMetaType<AM::AppInfo>("AM::AppInfo");
    qRegisterMetaType<AM::PkgInfo>("AM::PkgInfo");
    qRegisterMetaType<QList<AM::AppInfo>>("QList<AM::AppInfo>");
    qRegisterMetaType<AppRows>("AppRows");
    qRegisterMetaType<BuildReport>("BuildReport");
    qRegisterMetaType<AptTask>("AptTask");
    qRegisterMetaType<AptPlan>("AptPlan");
    qRegisterMetaType<AptOutcome>("AptOutcome");
    qRegisterMetaType<AptProgress>("AptProgress");
    qRegisterMetaType<DpkgAudit>("DpkgAudit");
    qRegisterMetaType<ConffileQuestion>("ConffileQuestion");
    qRegisterMetaType<DebconfQuestion>("DebconfQuestion");
    qRegisterMetaType<PackageHistory>("PackageHistory");

    m_listModel = new AppListModel(this);
    m_thread = std::make_unique<QThread>();
    // No parent: Qt refuses to move an object that has one to another thread. Its deletion is
    // therefore arranged below, by the thread's finished signal.
    m_job = new AppManagerJob(m_paths, nullptr);
    // The two question objects stay on this thread as children of the facade, while the job gets
    // pointers to them. Both pointers are handed over before the thread runs, so the job finds
    // them set from its first slot on.
    m_conffileQuestions = new ConffileQuestions(this);
    m_job->setConffileQuestions(m_conffileQuestions);
    m_debconfQuestions = new DebconfQuestions(this);
    m_job->setDebconfQuestions(m_debconfQuestions);
    m_job->moveToThread(m_thread.get());

    // QThread emits started on the new thread before its event loop begins, so init has returned
    // before the first queued request is taken up.
    connect(m_thread.get(), &QThread::started, m_job, &AppManagerJob::init);
    // The thread deletes what was posted for deletion after its finished signal, the job
    // among them, before it ends.
    connect(m_thread.get(), &QThread::finished, m_job, &QObject::deleteLater);
    connect(this, &AppManagerModel::notifyThreadreloadAppInfos, m_job, &AppManagerJob::reloadAppInfos);
    connect(this, &AppManagerModel::notifyThreadDownloadFile, m_job, &AppManagerJob::downloadFile);
    // Passing this as the context makes the lambda run on the facade's thread. Without a context
    // it would run on the worker, and so would directly connected GUI slots.
    connect(m_job, &AppManagerJob::fileDownloadProgressChanged, this,
            [this](const QString &url, qlonglong bytesRead, qlonglong totalBytes) {
                Q_EMIT fileDownloadProgressChanged(url, bytesRead, totalBytes);
            });
    connect(this, &AppManagerModel::notifyThreadCancelDownload, m_job, &AppManagerJob::cancelDownload);
    connect(this, &AppManagerModel::notifyThreadDecideUnverifiedDownload, m_job,
            &AppManagerJob::decideUnverifiedDownload);
    connect(m_job, &AppManagerJob::fileDownloadUnverified, this,
            [this](const QString &url) { Q_EMIT fileDownloadUnverified(url); });
    connect(m_job, &AppManagerJob::fileDigestMismatched, this,
            [this](const QString &url) { Q_EMIT fileDigestMismatched(url); });
    connect(m_job, &AppManagerJob::fileDownloadFailed, this,
            [this](const QString &url, const QString &reason) { Q_EMIT fileDownloadFailed(url, reason); });
    connect(m_job, &AppManagerJob::fileDownloadFinished, this,
            [this](const QString &url, bool succeeded) { Q_EMIT fileDownloadFinished(url, succeeded); });
    connect(m_job, &AppManagerJob::loadAppInfosFinished, this, [this] { Q_EMIT loadAppInfosFinished(); });
    connect(this, &AppManagerModel::notifyThreadStartSearchTask, m_job, &AppManagerJob::startSearchTask);
    connect(m_job, &AppManagerJob::searchTaskFinished, this, [this] { Q_EMIT searchTaskFinished(); });
    connect(this, &AppManagerModel::notifyThreadCreateListViewMode, m_job, &AppManagerJob::createListViewMode);
    // The list model is updated before the signal goes on, so whoever handles
    // createListViewModeFinished already reads the new rows.
    connect(m_job, &AppManagerJob::createListViewModeFinished, this, [this] {
        showNewestListViewMode();
        Q_EMIT createListViewModeFinished();
    });
    connect(this, &AppManagerModel::notifyThreadPlanAptTask, m_job, &AppManagerJob::planAptTask);
    // Nothing needs doing on the way here, so signal is joined to signal; the hop to the facade's
    // thread stays the same as with the lambdas.
    connect(m_job, &AppManagerJob::aptTaskPlanned, this, &AppManagerModel::aptTaskPlanned);
    connect(this, &AppManagerModel::notifyThreadRunAptTask, m_job, &AppManagerJob::runAptTask);
    connect(m_job, &AppManagerJob::aptTaskFinished, this, [this](const AptTask &task, const AptOutcome &outcome) {
        // Only a removal that happened is logged as one.
        if (outcome.kind == AptOutcome::Kind::Done && task.verb != QLatin1String("install")) {
            for (const QString &name : outcome.listed.removed)
                qInfo() << name << "uninstalled";
        }
        Q_EMIT aptTaskFinished(task, outcome);
    });
    connect(m_job, &AppManagerJob::aptTaskProgress, this, &AppManagerModel::aptTaskProgress);
    connect(this, &AppManagerModel::notifyThreadCheckPackageSystem, m_job, &AppManagerJob::checkPackageSystem);
    connect(m_job, &AppManagerJob::packageSystemChecked, this, &AppManagerModel::packageSystemChecked);
    connect(this, &AppManagerModel::notifyThreadRepairPackageSystem, m_job, &AppManagerJob::repairPackageSystem);
    connect(m_job, &AppManagerJob::packageSystemRepaired, this, &AppManagerModel::packageSystemRepaired);
    connect(this, &AppManagerModel::notifyThreadReadHistory, m_job, &AppManagerJob::readHistory);
    connect(m_job, &AppManagerJob::historyRead, this, &AppManagerModel::historyRead);
    connect(this, &AppManagerModel::notifyThreadBuildPkg, m_job, &AppManagerJob::startBuildPkgTask);
    connect(this, &AppManagerModel::notifyThreadBuildPkgPrivileged, m_job, &AppManagerJob::startPrivilegedBuildPkgTask);
    connect(m_job, &AppManagerJob::buildPkgProgressChanged, this, &AppManagerModel::buildPkgProgressChanged);
    connect(m_job, &AppManagerJob::buildPkgReported, this, &AppManagerModel::buildPkgReported);
    connect(m_job, &AppManagerJob::buildPkgTaskFinished, this, &AppManagerModel::buildPkgTaskFinished);

    m_watch = new SystemWatch(m_paths, this);
    // Started last, when every connection stands: a signal that init emits would otherwise find no
    // receiver.
    m_thread->start(QThread::InheritPriority);
}

AppManagerModel::~AppManagerModel()
{
    // A running slot completes first; the job is gone once wait() returns. A run that waits
    // for an answer keeps the administrator's file and goes on.
    m_conffileQuestions->cancel();
    // A slot that waits for an answer would keep wait() below from returning, so both kinds of
    // question are cancelled before the thread is asked to quit.
    m_debconfQuestions->cancel();
    m_thread->quit();
    // There is no time limit: closing blocks until the running slot is through. The question
    // objects, being children, are deleted only after this destructor body, when the worker can no
    // longer use them.
    m_thread->wait();
    m_job = nullptr;
}

QList<AM::AppInfo> AppManagerModel::getAppInfoList()
{
    // Runs on the caller's thread while the worker may be busy with the same data, so the job's
    // getters have to bear calls from two threads. The same goes for the other getters that ask
    // m_job.
    return m_job->getAppInfoList();
}

ReloadReport AppManagerModel::getReloadReport()
{
    return m_job->getReloadReport();
}

UpgradeList AppManagerModel::getUpgrades()
{
    return m_job->getUpgrades();
}

InstallReasons AppManagerModel::getInstallReasons()
{
    return m_job->getInstallReasons();
}

AppRows AppManagerModel::getSearchedAppInfoList()
{
    return m_job->getSearchedAppInfoList();
}

AppListModel *AppManagerModel::getListViewModel()
{
    return m_listModel;
}

AppRows AppManagerModel::getShowingAppInfoList()
{
    // The model's, not the job's: a newer mode may be stored already, not yet shown.
    return m_listModel->apps();
}

void AppManagerModel::showNewestListViewMode()
{
    // Two modes stored before the first finished signal is handled: both handlings find the
    // newest, and the second has nothing new to show.
    quint64 serial = 0;
    // The job fills in the serial along with the list it returns. With modes 4 and 5 stored before
    // the first signal is handled, the first handling shows 5, and the second compares 5 with 5
    // and leaves the model alone.
    AppRows list = m_job->getShowingAppInfoList(&serial);
    if (serial != m_listModel->serial())
        releaseOnWorker(m_listModel->setApps(std::move(list), serial));
}

QString AppManagerModel::getDownloadDirPath()
{
    return m_job->getDownloadDirPath();
}

QString AppManagerModel::getPkgBuildDirPath()
{
    return m_job->getPkgBuildDirPath();
}

void AppManagerModel::setShowingAppInfo(const AM::AppInfo &info)
{
    // Kept on the GUI side only: the job is not told, and no signal announces the change.
    m_showingAppInfo = info;
}

AM::AppInfo AppManagerModel::getShowingAppInfo()
{
    return m_showingAppInfo;
}

void AppManagerModel::requestReload()
{
    Q_EMIT notifyThreadreloadAppInfos();
}

void AppManagerModel::requestSearch(const QString &text)
{
    Q_EMIT notifyThreadStartSearchTask(text);
}

void AppManagerModel::requestListViewMode(const AppRows &list)
{
    Q_EMIT notifyThreadCreateListViewMode(list);
}

void AppManagerModel::requestDownloadFile(const AM::PkgInfo &record)
{
    Q_EMIT notifyThreadDownloadFile(record);
}

void AppManagerModel::requestCancelDownload(const QString &url)
{
    Q_EMIT notifyThreadCancelDownload(url);
}

void AppManagerModel::requestDecideUnverifiedDownload(const QString &url, bool keep)
{
    Q_EMIT notifyThreadDecideUnverifiedDownload(url, keep);
}

void AppManagerModel::requestAptPlan(const AptTask &task)
{
    Q_EMIT notifyThreadPlanAptTask(task);
}

void AppManagerModel::requestAptRun(const AptTask &task, const AptPlan &confirmed)
{
    // Counted before the signal goes out, so a cancel that follows at once already includes this
    // run. After two requests a cancel passes 2, whether or not the worker has taken up the
    // second.
    ++m_aptRunsRequested;
    Q_EMIT notifyThreadRunAptTask(task, confirmed);
}

void AppManagerModel::requestCancelAptRun()
{
    // A direct call, unlike the other requests: a queued one would sit behind the running slot and
    // arrive when there is nothing left to stop. The count tells the job which runs had been
    // requested by then.
    m_job->cancelAptRun(m_aptRunsRequested);
}

void AppManagerModel::requestPackageSystemCheck()
{
    Q_EMIT notifyThreadCheckPackageSystem();
}

void AppManagerModel::requestPackageSystemRepair()
{
    Q_EMIT notifyThreadRepairPackageSystem();
}

void AppManagerModel::requestBuildPkg(const AM::AppInfo &info)
{
    Q_EMIT notifyThreadBuildPkg(info);
}

void AppManagerModel::requestHistory()
{
    Q_EMIT notifyThreadReadHistory();
}

void AppManagerModel::requestPrivilegedBuildPkg(const AM::AppInfo &info)
{
    Q_EMIT notifyThreadBuildPkgPrivileged(info);
}

QString AppManagerModel::formatPkgInfo(const AM::PkgInfo &info)
{
    return PkgInfoText::versionBlock(QString(), info, QString(), QString(), QString());
}

namespace {

// Keeps a list until it is deleted, on the thread it has been moved to.
class ListRelease : public QObject
{
    Q_DISABLE_COPY(ListRelease)

public:
    // Takes the list over instead of sharing it. A reference left behind on the GUI thread could
    // become the last one and free the records there after all.
    explicit ListRelease(AppRows list)
        : m_list(std::move(list))
    {
    }

private:
    AppRows m_list;
};

} // namespace

// Wraps the list in a parentless QObject, since only such an object can change threads. Callers
// should move their list in; a copy they keep holds the records alive.
void AppManagerModel::releaseOnWorker(AppRows list)
{
    auto *release = new ListRelease(std::move(list));
    release->moveToThread(m_thread.get());
    // Posts the deletion to the event loop of the object's new thread, so the destructor, and with
    // it the list's, runs there.
    release->deleteLater();
}

void AppManagerModel::openStoreAppDetailPage(const QString &pkgName)
{
    // The name becomes part of the address passed to the store, so it is checked first. A refused
    // name starts no process and brings no storeCallFinished.
    if (!PackageName::isValid(pkgName, PackageName::Arch::Refused)) {
        qDebug().noquote() << AM_SIGNATURE << "refused package name" << pkgName;
        return;
    }
    // The store may not answer: run its two calls in the background, one after the other.
    auto *calls = new ProcessRunner(storeCommands(m_paths.storeProgram, pkgName), m_paths.waitStepMs, this);
    connect(calls, &ProcessRunner::finished, this, [this, pkgName](const QVector<ProcessRunner::Result> &results) {
        // Only the first call, which opens the page, decides the outcome; a failure of the second
        // is not reported. value(0) gives a default result when the list is empty, where an index
        // would be out of range.
        Q_EMIT storeCallFinished(pkgName, storeFailure(results.value(0)));
    });
    calls->start();
}

QString AppManagerModel::storeFailure(const ProcessRunner::Result &call)
{
    if (call.exitedCleanly())
        return QString();
    // Tested before the error text and the exit code, because a process that never started has
    // neither to show.
    if (!call.started)
        return QCoreApplication::translate("AppManagerModel", "The application store cannot be reached: %1")
            .arg(call.failure);
    // qdbus says "Service '...' does not exist." when the store is not running or not installed
    const QString said = call.errorText().trimmed();
    // The program's own words come first. If they are blank after trimming, the exit code stands
    // in, so a silent failure with code 2 reads "exit code 2".
    return QCoreApplication::translate("AppManagerModel",
                                       "The application store (D-Bus service com.home.appstore.client) did not "
                                       "answer: %1")
        .arg(said.isEmpty() ? QCoreApplication::translate("AppManagerModel", "exit code %1").arg(call.exitCode) : said);
}

QVector<ProcessCommand> AppManagerModel::storeCommands(const QString &program, const QString &pkgName)
{
    const QString service = QStringLiteral("com.home.appstore.client");
    const QString path = QStringLiteral("/com/home/appstore/client");
    // The order counts: openStoreAppDetailPage judges success by the first result. For the package
    // vim the first call's last argument is app_detail_info/vim. The receiving service matches the
    // method names letter for letter, newInstence included.
    return {
        {program,
         {service, path, QStringLiteral("com.home.appstore.client.openBusinessUri"),
          QStringLiteral("app_detail_info/%1").arg(pkgName)},
         QString()},
        {program, {service, path, QStringLiteral("com.home.appstore.client.newInstence")}, QString()},
    };
}
