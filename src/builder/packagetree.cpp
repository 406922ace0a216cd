// SPDX-License-Identifier: GPL-3.0-or-later
#include "builder/packagetree.h"

#include "builder/fakerootstate.h"
#include "io/processrunner.h"
#include "io/regularfile.h"
#include "text/logsignature.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Copies a package's installed entries into a staging folder and records for fakeroot what each
// copy stands for. Control runs through open(), then stage(), then writeState(): open() leaves the
// tree's descriptor in m_treeFd; stage() makes folders and placeholders, lets tar bring files and
// links, and moves diverted files to their planned names; writeState() pairs the copies with their
// installed originals. The plan's absolute paths pass through relative() to become names below
// that descriptor. Whatever makes a call return false is left as text in m_reason by fail().
const char kTreeDir[] = "t";
const char kAsideDir[] = "d";

// Below the tree: "usr/bin/ssh" for "/usr/bin/ssh", "." for the root.
QByteArray relative(const QByteArray &installedPath)
{
    // The leading slash must go: given an absolute path, the *at calls ignore their descriptor and
    // would act on the running system instead of the tree.
    return installedPath == "/" ? QByteArray(".") : installedPath.mid(1);
}

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Called for runs that succeeded too, so tar's warnings reach the log even when the staging goes
// on.
void logErrorStream(const ProcessRunner::Result &result)
{
    const QString text = result.errorText();
    if (!text.isEmpty())
        qInfo().noquote() << LogSignature::buildPkg << "tar" << text;
}

} // namespace

// m_paths is a reference, so the caller's SystemPaths must outlive this object.
PackageTree::PackageTree(const SystemPaths &paths, const QString &stagingDir)
    : m_paths(paths)
    , m_stagingDir(stagingDir)
{
}

// Only the descriptor is released; the staged files stay for whoever owns the staging folder.
PackageTree::~PackageTree()
{
    if (m_treeFd >= 0)
        ::close(m_treeFd);
}

QString PackageTree::treeDir() const
{
    return m_stagingDir + QLatin1Char('/') + QLatin1String(kTreeDir);
}

QString PackageTree::stateFile() const
{
    // Beside the tree, not in it, so the state file does not end up in the package.
    return m_stagingDir + QStringLiteral("/fakeroot.state");
}

bool PackageTree::fail(const QString &reason)
{
    m_reason = reason;
    return false;
}

bool PackageTree::open()
{
    // Made here with their modes set outright: the caller's umask must not decide them.
    const QByteArray tree = QFile::encodeName(treeDir());
    // The chain stops at the first failing call, whose errno is read below. mkdir refuses an
    // existing folder, so this runs once per staging folder. The chmod calls undo the umask: with
    // 077, mkdir alone would leave 0700.
    if (::mkdir(tree.constData(), 0755) != 0 || ::chmod(tree.constData(), 0755) != 0
        || (m_treeFd = ::open(tree.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)) < 0
        || ::mkdirat(m_treeFd, "DEBIAN", 0755) != 0 || ::fchmodat(m_treeFd, "DEBIAN", 0755, 0) != 0) {
        const int error = errno;
        return fail(tr("No staging folder can be made in %1: %2").arg(m_stagingDir, errnoText(error)));
    }
    return true;
}

bool PackageTree::stage(const StagingPlan &plan, const QString &tar, const std::function<void(int, int)> &staged)
{
    // The order matters: placeholders need their folders, and the renames need both the target
    // folders and the files tar has put aside.
    return stageDirs(plan) && stageDevices(plan) && copyEntries(plan, tar, staged) && placeDiverted(plan);
}

bool PackageTree::stageDirs(const StagingPlan &plan)
{
    // Open to their owner: fakeroot shows them with the installed modes, and what a sealed
    // folder holds must still be staged.
    for (const QByteArray &dir : plan.dirs) {
        if (dir == "/")
            continue;
        const QByteArray path = relative(dir);
        // A parent has to come before its children in plan.dirs, since mkdirat makes one level
        // only. A folder that already exists is accepted and its mode set again.
        if ((::mkdirat(m_treeFd, path.constData(), 0755) != 0 && errno != EEXIST)
            || ::fchmodat(m_treeFd, path.constData(), 0755, 0) != 0) {
            const int error = errno;
            return fail(tr("The folder %1 cannot be staged: %2").arg(StagingPlan::shown(dir), errnoText(error)));
        }
    }
    return true;
}

bool PackageTree::stageDevices(const StagingPlan &plan)
{
    for (const QByteArray &device : plan.devices) {
        // An ordinary user cannot make device nodes, so an empty regular file holds the name and
        // writeState() records the installed type for it. O_EXCL makes a name that is already
        // taken an error.
        const int fd = ::openat(m_treeFd, relative(device).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 || ::close(fd) != 0) {
            const int error = errno;
            return fail(tr("%1 cannot be staged: %2").arg(StagingPlan::shown(device), errnoText(error)));
        }
    }
    return true;
}

bool PackageTree::copyEntries(const StagingPlan &plan, const QString &tar, const std::function<void(int, int)> &staged)
{
    // The files and links as they are, and aside of the tree the diverted files, in tar
    // streams that one tar reads back.
    const QString root = m_paths.fileRoot.isEmpty() ? QStringLiteral("/") : m_paths.fileRoot;
    QVector<ProcessCommand> producers;
    const auto addStream = [&](const QList<QByteArray> &paths, const char *prefix) {
        // An empty list adds no producer and counts as success, so no tar is started for it.
        if (paths.isEmpty())
            return true;
        QByteArray names;
        // Each name ends in NUL, the one byte a path cannot hold; a newline in a file name
        // therefore does not split it.
        for (const QByteArray &path : paths)
            names += relative(path) + '\0';
        // Numbered by the producers added so far: with both kinds present, files go to 0.list and
        // diverted files to 1.list; with diverted files alone, they get 0.list.
        const QString listFile = QStringLiteral("%1/%2.list").arg(m_stagingDir).arg(producers.size());
        producers << ProcessCommand::tarCreate(tar, root, listFile, QLatin1String(prefix) + QLatin1Char('/'));
        return RegularFile::write(listFile, names);
    };
    QList<QByteArray> sources;
    for (const auto &diversion : plan.diverted)
        sources << diversion.first;
    if (!addStream(plan.files, kTreeDir) || !addStream(sources, kAsideDir))
        return fail(tr("The list of files to stage cannot be written in %1.").arg(m_stagingDir));
    if (producers.isEmpty())
        return true;

    // tar names each entry it wrote on a line of its own.
    const int total = int(plan.files.size() + plan.diverted.size());
    int done = 0;
    QElapsedTimer sinceReport;
    sinceReport.start();
    staged(0, total);
    const auto countStaged = [&](const QByteArray &names) {
        // Newlines are counted over both streams together, so done runs towards files plus
        // diverted files. Reports come at least 100 ms apart and are capped at total.
        done += int(names.count('\n'));
        if (sinceReport.elapsed() >= 100) {
            staged(qMin(done, total), total);
            sinceReport.restart();
        }
    };
    const ProcessRunner::FeedResult result = ProcessRunner::runFeeding(
        QByteArray(), producers, ProcessCommand::tarExtract(tar, m_stagingDir), m_paths.waitStepMs, countStaged);
    QString reason;
    for (const ProcessRunner::Result &producer : result.producers) {
        logErrorStream(producer);
        // The first failing producer gives the reason; the extracting tar is asked only if no
        // producer gave one, as its failure may merely follow from theirs.
        if (reason.isEmpty() && !producer.exitedCleanly())
            reason = producer.firstErrorLine();
    }
    logErrorStream(result.consumer);
    if (reason.isEmpty() && !result.consumer.exitedCleanly())
        reason = result.consumer.firstErrorLine();
    // The exit decides, not the text: a tar that failed without a message still fails the staging,
    // with a general reason.
    if (!result.allExitedCleanly())
        return fail(reason.isEmpty() ? tr("Copying the installed files failed.") : reason);
    // The last entries may fall within the 100 ms pause, so the full count is reported here.
    staged(total, total);
    return true;
}

bool PackageTree::placeDiverted(const StagingPlan &plan)
{
    if (plan.diverted.isEmpty())
        return true;
    const int aside = ::open(QFile::encodeName(m_stagingDir + QLatin1Char('/') + QLatin1String(kAsideDir)).constData(),
                             O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    bool placed = aside >= 0;
    int error = errno;
    for (int i = 0; placed && i < plan.diverted.size(); ++i) {
        const auto &diversion = plan.diverted.at(i);
        // For a pair /usr/bin/x.distrib and /usr/bin/x, d/usr/bin/x.distrib becomes t/usr/bin/x.
        // Both ends lie in the staging folder, so this is a move without a second copy.
        if (::renameat(aside, relative(diversion.first).constData(), m_treeFd, relative(diversion.second).constData())
            != 0) {
            error = errno;
            qInfo().noquote() << LogSignature::buildPkg << StagingPlan::shown(diversion.first) << "not staged as"
                              << StagingPlan::shown(diversion.second);
            fail(tr("%1 cannot be staged as %2: %3")
                     .arg(StagingPlan::shown(diversion.first), StagingPlan::shown(diversion.second), errnoText(error)));
            placed = false;
        }
    }
    if (aside >= 0)
        ::close(aside);
    else
        fail(tr("The diverted files cannot be staged: %1").arg(errnoText(error)));
    return placed;
}

bool PackageTree::writeState(const StagingPlan &plan)
{
    FakerootState state;
    const QByteArray root = QFile::encodeName(m_paths.fileRoot);
    // Pairs one staged copy with its installed original and hands the original's stat back in
    // source. With follow, a folder reached through a link on the system is recorded as the folder
    // it leads to, matching the real folder in the tree.
    const auto record = [&](const QByteArray &installed, const QByteArray &stagedPath, bool follow,
                            struct stat &source) {
        const QByteArray host = root + installed;
        const QByteArray staged = relative(stagedPath);
        struct stat copy;
        if ((follow ? ::stat(host.constData(), &source) : ::lstat(host.constData(), &source)) != 0
            || ::fstatat(m_treeFd, staged.constData(), &copy, AT_SYMLINK_NOFOLLOW) != 0) {
            const int error = errno;
            return fail(tr("%1 cannot be looked at: %2").arg(StagingPlan::shown(installed), errnoText(error)));
        }
        // the copy is read by dpkg-deb as this user, whatever the installed mode says
        if (S_ISREG(copy.st_mode) && !(copy.st_mode & S_IRUSR))
            ::fchmodat(m_treeFd, staged.constData(), (copy.st_mode & 07777) | S_IRUSR, 0);
        // The installed mode comes from source, so the added read bit stays out of the record: a
        // copy at 0111 becomes 0511 on disk only.
        state.add(copy, source);
        return true;
    };
    struct stat source;
    for (const QList<QByteArray> *paths : {&plan.files, &plan.devices}) {
        for (const QByteArray &path : *paths) {
            if (!record(path, path, false, source))
                return false;
        }
    }
    for (const auto &diversion : plan.diverted) {
        if (!record(diversion.first, diversion.second, false, source))
            return false;
    }
    // Folders last, with their times, once nothing is added to them any more.
    for (const QByteArray &dir : plan.dirs) {
        if (!record(dir, dir, true, source))
            return false;
        // Adding an entry changes a folder's modification time, so times set before the files
        // arrived would be lost.
        const struct timespec times[2] = {source.st_atim, source.st_mtim};
        ::utimensat(m_treeFd, relative(dir).constData(), times, 0);
    }
    if (!RegularFile::write(stateFile(), state.data()))
        return fail(tr("The owners of the staged files cannot be written in %1.").arg(stateFile()));
    return true;
}
