// SPDX-License-Identifier: GPL-3.0-or-later
#include "builder/packagebuilder.h"

#include "builder/controlarea.h"
#include "builder/packagetree.h"
#include "builder/stagingplan.h"
#include "dpkg/controlparagraph.h"
#include "dpkg/dpkgdiversions.h"
#include "dpkg/dpkginfofiles.h"
#include "io/openfolder.h"
#include "io/partialfile.h"
#include "io/regularfile.h"
#include "records/packagename.h"
#include "text/logsignature.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// The builder's log lines carry the job's signature, as every line about a build does.
const char *const kSig = LogSignature::buildPkg;

// Below this the folder's disk counts as full: what failed there failed for lack of room.
const qulonglong kFullBelow = 1024ULL * 1024;

// Status words: "want flag state"; only "installed" as the state is a whole package.
QByteArray stateWord(const QByteArray &status)
{
    // "install ok installed" gives "installed". Anything but three words, a missing Status
    // included, gives an empty word, which checkInstalled() treats as not installed.
    const QList<QByteArray> words = status.simplified().split(' ');
    return words.size() == 3 ? words.at(2) : QByteArray();
}

QStringList shownPaths(const QList<QByteArray> &paths)
{
    QStringList shown;
    for (const QByteArray &path : paths)
        shown << StagingPlan::shown(path);
    return shown;
}

} // namespace

PackageBuilder::PackageBuilder(const SystemPaths &paths)
    : m_paths(paths)
{
}

PackageBuilder::~PackageBuilder() = default;

// LeftoverCleanup::run() looks for this same prefix followed by six characters. If it changes,
// folders left by runs that used the old one are no longer found.
QString PackageBuilder::stagingPrefix()
{
    return QStringLiteral("zelk-app-manager-build-");
}

QString PackageBuilder::privateFolder(const QString &buildDir)
{
    return buildDir + QStringLiteral("/private");
}

// Works for a new folder and for one that is there already: whatever mkdir() did, the folder is
// then opened, its owner checked and its mode set to 0700.
bool PackageBuilder::makePrivateFolder(const QString &buildDir, QString &reason)
{
    const QString folder = privateFolder(buildDir);
    const QByteArray path = QFile::encodeName(folder);
    // EEXIST is no failure here, as the checks below decide whether the existing entry will do.
    if (!QDir().mkpath(buildDir) || (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)) {
        reason = tr("The folder %1 cannot be made: %2").arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    const OpenFolder open(folder);
    struct stat st;
    // Owner and mode are handled through one descriptor, so the folder that was checked is the one
    // that is changed. A folder found with mode 0755 becomes 0700; one of another user is refused.
    if (open.fd() < 0 || ::fstat(open.fd(), &st) != 0 || st.st_uid != ::geteuid() || ::fchmod(open.fd(), 0700) != 0) {
        reason = tr("The folder %1 is not yours to close to other users.").arg(folder);
        return false;
    }
    return true;
}

QString PackageBuilder::outputFilePath(const QString &buildDir, const AM::AppInfo &info)
{
    // "1:2.0-1" -> "2.0-1": a colon has no place in a file name on FAT or exFAT sticks
    QString version = info.installedPkgInfo.version;
    // Only the part up to the first colon goes. Two versions that differ in nothing but that part
    // therefore share one file name.
    const int colon = version.indexOf(QLatin1Char(':'));
    if (colon >= 0)
        version = version.mid(colon + 1);
    return QStringLiteral("%1/%2_%3_%4.deb").arg(buildDir, info.pkgName, version, info.installedPkgInfo.arch);
}

// Starts from a fresh report, so nothing of an earlier build shows through. On failure the outcome
// and reason are those that mayBuild() or fail() left; Built is set only once buildChecked() has
// gone all the way.
bool PackageBuilder::build(const AM::AppInfo &info)
{
    m_report = BuildReport();
    if (!buildChecked(info))
        return false;
    m_report.outcome = BuildReport::Built;
    return true;
}

// Returns false whatever the outcome, so that a step can record its failure and leave in one
// statement.
bool PackageBuilder::fail(BuildReport::Outcome outcome, const QString &reason)
{
    m_report.outcome = outcome;
    m_report.reason = reason;
    return false;
}

void PackageBuilder::progress(BuildReport::Step step, int done, int total) const
{
    if (m_progress)
        m_progress(step, done, total);
}

// Replaces reason by a disk-full message when the text itself speaks of lack of room or when one
// of the folders has less than kFullBelow left; otherwise returns it unchanged. The message names
// the folder with the least room.
QString PackageBuilder::withFullDisk(const QString &reason, const QStringList &folders)
{
    const bool said = reason.contains(QLatin1String(std::strerror(ENOSPC)))
                      || reason.contains(QLatin1String("No space left on device"));
    QString fullest;
    // Starts at the largest value so that the first folder that statvfs() can examine takes its
    // place. Folders it cannot examine are passed over.
    qulonglong least = ~0ULL;
    for (const QString &folder : folders) {
        struct statvfs fs;
        if (::statvfs(QFile::encodeName(folder).constData(), &fs) != 0)
            continue;
        // f_bavail counts the blocks open to unprivileged users, in units of f_frsize: 100 blocks
        // of 4096 bytes are 409600 bytes, below the 1048576 of kFullBelow, so that disk counts as
        // full.
        const qulonglong room = qulonglong(fs.f_bavail) * fs.f_frsize;
        if (room < least) {
            least = room;
            fullest = folder;
        }
    }
    // With no folder examined there is none to name, so the reason stays even if it speaks of a
    // full disk.
    if (fullest.isEmpty() || (!said && least >= kFullBelow))
        return reason;
    return tr("The disk is full: there is no room left in %1.").arg(fullest);
}

// Everything that can refuse the build comes before the staging folder is made: name and target
// folder, tools, install state, file list, and the plan's unreadable and missing files. The status
// text read on the way is passed on, so the control record comes from the same reading as the
// install state.
bool PackageBuilder::buildChecked(const AM::AppInfo &info)
{
    if (!mayBuild(m_paths, info, m_report))
        return false;
    Tools tools;
    if (!findTools(tools))
        return false;
    progress(BuildReport::Preparing);
    QByteArray status;
    QByteArray list;
    if (!checkInstalled(info, status) || !readFileList(info, list))
        return false;

    const StagingPlan plan = StagingPlan::make(m_paths, StagingPlan::listedPaths(list),
                                               DpkgDiversions::fromFile(m_paths.dpkgDiversions), info.pkgName);
    // Tested before the missing files: a package with both kinds is reported as Unreadable and its
    // missing files are not listed.
    if (!plan.unreadable.isEmpty()) {
        m_report.unreadableFiles = shownPaths(plan.unreadable);
        for (const QString &path : qAsConst(m_report.unreadableFiles))
            qInfo().noquote() << kSig << path << "cannot be read";
        return fail(BuildReport::Unreadable,
                    tr("%n of the package's files cannot be read with your rights; without them the package "
                       "would be incomplete.",
                       nullptr, int(plan.unreadable.size())));
    }
    if (!plan.missing.isEmpty()) {
        // dpkg-repack fails likewise: a package without them is not the installed one.
        m_report.missingFiles = shownPaths(plan.missing);
        for (const QString &path : qAsConst(m_report.missingFiles))
            qInfo().noquote() << kSig << path << "not found";
        return fail(BuildReport::Failed,
                    tr("%n of the files that dpkg lists for the package are gone, so the package cannot be "
                       "built whole. Reinstalling the package brings them back.",
                       nullptr, int(plan.missing.size())));
    }

    // Private, locked while the build runs (the start-up cleanup leaves it alone), and gone
    // when this function returns, whatever the outcome.
    QTemporaryDir staging(m_paths.tempDir + QLatin1Char('/') + stagingPrefix() + QStringLiteral("XXXXXX"));
    if (!staging.isValid()) {
        qInfo().noquote() << kSig << m_paths.tempDir << staging.errorString();
        return fail(
            BuildReport::Failed,
            withFullDisk(tr("No staging folder can be made in %1: %2").arg(m_paths.tempDir, staging.errorString()),
                         {m_paths.tempDir}));
    }
    // Removal takes over from QTemporaryDir, and its destructor runs on each return below. Locals
    // are destroyed in reverse order, so lock goes first, then removal deletes the tree, then
    // staging ends without deleting anything.
    staging.setAutoRemove(false);
    const struct Removal
    {
        QString path;
        ~Removal() { OpenFolder::removeTree(path); }
    } removal{staging.path()};
    // Declared after removal on purpose of that order, and kept as a named local so that it lives
    // until stageAndPack() has returned.
    OpenFolder lock(staging.path());
    lock.lock();
    return stageAndPack(info, tools, status, plan, staging.path());
}

// The order matters: the tree is opened before the control area writes below it, the files are
// staged before the conffiles, and the state is written before packTree() hands its file to
// fakeroot. Failures up to there are checked against the disk of the temporary folder.
bool PackageBuilder::stageAndPack(const AM::AppInfo &info, const Tools &tools, const QByteArray &status,
                                  const StagingPlan &plan, const QString &stagingDir)
{
    PackageTree tree(m_paths, stagingDir);
    const ControlArea control(m_paths, info, tree.treeDir());
    QString reason;
    if (!tree.open())
        return fail(BuildReport::Failed, withFullDisk(tree.reason(), {m_paths.tempDir}));
    if (!control.stage(status, reason))
        return fail(BuildReport::Failed, withFullDisk(reason, {m_paths.tempDir}));
    const bool staged =
        tree.stage(plan, tools.tar, [this](int done, int total) { progress(BuildReport::Staging, done, total); });
    if (!staged)
        return fail(BuildReport::Failed, withFullDisk(tree.reason(), {m_paths.tempDir}));
    // ControlArea looks up each conffile in the staged tree. Called before tree.stage(), it would
    // drop those not staged yet, keeping only the "remove-on-upgrade" lines.
    control.stageConffiles();
    if (!tree.writeState(plan))
        return fail(BuildReport::Failed, withFullDisk(tree.reason(), {m_paths.tempDir}));
    return packTree(tools, info, tree.treeDir(), tree.stateFile());
}

// Sets the outcome to Refused first, so both early returns carry it. On success it leaves Failed
// behind, which holds until a later step says otherwise or build() sets Built.
bool PackageBuilder::mayBuild(const SystemPaths &paths, const AM::AppInfo &info, BuildReport &report)
{
    report.outcome = BuildReport::Refused;
    // The name becomes part of file paths, in dpkg's info folder, the documentation and the output
    // file, so it is checked before any path is formed from it.
    if (!PackageName::isValid(info.pkgName, PackageName::Arch::Refused)) {
        qDebug().noquote() << kSig << "refused package name" << info.pkgName;
        report.reason = info.pkgName.isEmpty() ? tr("No application is shown, so there is no package to build.")
                                               : tr("“%1” is not a package name.").arg(info.pkgName);
        return false;
    }
    if (paths.pkgBuildDir.isEmpty()) {
        qInfo().noquote() << kSig << "no usable home folder: nowhere to put" << info.pkgName;
        report.reason = tr("There is no usable home folder (HOME is unset or names no folder), so there is no "
                           "place for the package file.");
        return false;
    }
    report.outcome = BuildReport::Failed;
    return true;
}

// Both are needed: a clean exit without a file is a failure, and so is a file left by a run that
// ended badly.
bool PackageBuilder::buildSucceeded(const ProcessRunner::Result &result, bool outputExists)
{
    return result.exitedCleanly() && outputExists;
}

bool PackageBuilder::findTools(Tools &tools)
{
    // Ties each program name to the member that receives its path, so the loop can fill and check
    // them alike. The first one that cannot be resolved ends the build.
    const struct
    {
        const char *name;
        QString *path;
    } wanted[] = {{"tar", &tools.tar}, {"fakeroot", &tools.fakeroot}, {"dpkg-deb", &tools.dpkgDeb}};
    for (const auto &tool : wanted) {
        *tool.path = ProcessRunner::resolve(QString::fromLatin1(tool.name));
        if (tool.path->isEmpty()) {
            qInfo().noquote() << kSig << "program not found:" << tool.name;
            return fail(BuildReport::Failed,
                        tr("The program %1 is missing; it comes with the package of the same name.")
                            .arg(QLatin1String(tool.name)));
        }
    }
    return true;
}

bool PackageBuilder::checkInstalled(const AM::AppInfo &info, QByteArray &status)
{
    // Far beyond any real status file; only a regular file is read.
    const qint64 maxStatusSize = Q_INT64_C(1024) * 1024 * 1024;
    QString error;
    if (!RegularFile::read(m_paths.dpkgStatusFile, maxStatusSize, status, error)) {
        qInfo().noquote() << kSig << m_paths.dpkgStatusFile << "open failed!" << error;
        return fail(BuildReport::Failed, tr("The dpkg status file %1 cannot be read.").arg(m_paths.dpkgStatusFile));
    }
    // The first two status words do not count: "hold ok installed" passes like "install ok
    // installed". "deinstall ok config-files" is refused as not installed, "install ok
    // half-configured" as not fully installed.
    const QByteArray state = installState(status, info.pkgName, info.installedPkgInfo.arch);
    const QByteArray word = stateWord(state);
    if (word == "installed")
        return true;
    if (word.isEmpty() || word == "not-installed" || word == "config-files") {
        qInfo().noquote() << kSig << info.pkgName << "not installed";
        return fail(BuildReport::Refused,
                    tr("%1 is not installed: there are no installed files to build a package from.").arg(info.pkgName));
    }
    qInfo().noquote() << kSig << info.pkgName << "not fully installed:" << state;
    return fail(BuildReport::Refused, tr("%1 is not fully installed (dpkg reports “%2”), so a package built now could "
                                         "miss files or scripts. Finish its installation first, for instance with "
                                         "“sudo dpkg --configure -a”.")
                                          .arg(info.pkgName, QString::fromUtf8(state)));
}

// Leaves list as it came, empty from buildChecked(), when the file does not exist, and still
// returns true. Only a list that is there but cannot be read fails the build.
bool PackageBuilder::readFileList(const AM::AppInfo &info, QByteArray &list)
{
    // dpkg's own list, read now and kept as bytes: the record's may be older, and a name
    // need not be text.
    const QString path = DpkgInfoFiles::path(m_paths, info.pkgName, info.installedPkgInfo.arch, QStringLiteral("list"));
    QString error;
    // A package without files may have no list at all.
    if (!QFileInfo::exists(path) || RegularFile::read(path, DpkgInfoFiles::maxListSize, list, error))
        return true;
    qInfo().noquote() << kSig << path << "open failed!" << error;
    return fail(BuildReport::Failed, tr("dpkg's list of the package's files, %1, cannot be read: %2").arg(path, error));
}

// Finds the record by name and architecture just as ControlArea::controlRecord() does, so the
// state that is judged and the control file that is written belong to the same package.
QByteArray PackageBuilder::installState(const QByteArray &status, const QString &pkgName, const QString &arch)
{
    return ControlParagraph::findPackage(status, pkgName.toUtf8(), arch.toUtf8()).value("Status");
}

// dpkg-deb writes to a partial file in the target folder, and commit() gives it the final name
// only after the result has been checked. A failed run therefore leaves no half-written package
// under the output name.
bool PackageBuilder::packTree(const Tools &tools, const AM::AppInfo &info, const QString &treeDir,
                              const QString &stateFile)
{
    progress(BuildReport::Packing);
    const QString dir = m_paths.pkgBuildDir;
    if (!QDir().mkpath(dir))
        return fail(BuildReport::Failed, tr("The folder %1 cannot be made.").arg(dir));
    const QString output = outputFilePath(dir, info);
    const OpenFolder folder(dir);
    PartialFile partial;
    QString error;
    if (folder.fd() < 0 || !partial.create(folder.fd(), QFileInfo(output).fileName(), 0666, error))
        return fail(BuildReport::Failed, withFullDisk(tr("No file can be written in %1: %2").arg(dir, error), {dir}));
    const QString partialPath = dir + QLatin1Char('/') + partial.name();
    const ProcessCommand command =
        ProcessCommand::dpkgDebBuild(tools.fakeroot, tools.dpkgDeb, stateFile, treeDir, partialPath);
    const ProcessRunner::Result result = ProcessRunner::run(command, m_paths.waitStepMs);
    const QString errorText = result.errorText();
    if (!errorText.isEmpty())
        qInfo().noquote() << kSig << "dpkg-deb" << errorText;
    struct stat written;
    // create() has already made the file, so its presence proves nothing; a size above 0 shows
    // that something was written. The size is read through the descriptor, so dpkg-deb has to
    // write into this very file, not put another in its place.
    const bool exists = ::fstat(partial.fd(), &written) == 0 && written.st_size > 0;
    if (!buildSucceeded(result, exists)) {
        // The tool's own first error line is preferred. Without one, the text depends on whether
        // the program ran at all, as an exit code means something only then.
        QString reason = result.firstErrorLine();
        if (reason.isEmpty())
            reason = result.started ? tr("dpkg-deb ended with status %1 without a package file.").arg(result.exitCode)
                                    : tr("dpkg-deb could not be started.");
        // The package is written in dir while the tree lies in the temporary folder, so both disks
        // are examined and the one with less room is named.
        return fail(BuildReport::Failed, withFullDisk(reason, {dir, m_paths.tempDir}));
    }
    if (!partial.commit(error))
        return fail(BuildReport::Failed, withFullDisk(tr("%1 cannot be written: %2").arg(output, error), {dir}));
    // Set only after the commit; since build() clears the report, a failed build names no output
    // file.
    m_report.outputFile = output;
    return true;
}
