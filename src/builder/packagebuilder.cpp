// SPDX-License-Identifier: GPL-3.0-or-later
#include "builder/packagebuilder.h"

#include "dpkg/controlparagraph.h"

#include "builder/fakerootstate.h"
#include "dpkg/dpkgdiversions.h"
#include "dpkg/dpkginfofiles.h"
#include "io/regularfile.h"
#include "records/packagename.h"
#include "text/logsignature.h"

#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace {

// The builder's log lines carry the job's signature, as every line about a build does.
const char *const kSig = LogSignature::buildPkg;

// Inside the private staging folder: the package tree, and the diverted files before they
// move to their listed paths.
const char kTreeDir[] = "pkg";
const char kAsideDir[] = "diverted";

const QFileDevice::Permissions kDirMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                          | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                          | QFileDevice::ExeOther;
const QFileDevice::Permissions kFileMode =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;

// Fields that exist only in dpkg's status database; the conffiles control file already
// lists the conffiles.
bool isStatusOnlyField(const QByteArray &name)
{
    static const char *const fields[] = {"status", "conffiles", "config-version", "triggers-pending",
                                         "triggers-awaited"};
    const QByteArray lower = name.toLower();
    return std::any_of(std::begin(fields), std::end(fields), [&](const char *f) { return lower == f; });
}

// A folder made here, with its mode set outright: the caller's umask must not decide it.
bool makeDir(const QString &path)
{
    return QDir().mkdir(path) && QFile::setPermissions(path, kDirMode);
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const bool written = file.write(content) == content.size();
    file.close();
    return written && file.error() == QFileDevice::NoError && QFile::setPermissions(path, kFileMode);
}

// "." for the root, else the path without its leading "/": tar works relative to the root.
QString tarName(const QString &installedPath)
{
    return installedPath == QLatin1String("/") ? QStringLiteral(".") : installedPath.mid(1);
}

bool isSafeInstalledPath(const QString &path)
{
    if (!path.startsWith(QLatin1Char('/')))
        return false;
    const QVector<QStringRef> parts = path.splitRef(QLatin1Char('/'));
    return std::none_of(parts.cbegin(), parts.cend(),
                        [](const QStringRef &p) { return p == QLatin1String("..") || p == QLatin1String("."); });
}

// The first line of what a step wrote to its error stream: the reason the user is shown.
QString firstLine(const QString &text)
{
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        if (!line.trimmed().isEmpty())
            return line.trimmed();
    }
    return QString();
}

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// A regular file that this process may read; other entries are copied without reading.
bool mayRead(const QByteArray &path, const struct stat &st)
{
    return !S_ISREG(st.st_mode) || ::faccessat(AT_FDCWD, path.constData(), R_OK, AT_EACCESS) == 0;
}

// The file's data and the folder's entry on the disk, not every file system's.
bool flushToDisk(const QString &path, bool directory)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | (directory ? O_DIRECTORY : 0));
    if (fd < 0)
        return false;
    const bool flushed = ::fsync(fd) == 0;
    ::close(fd);
    return flushed;
}

// Far beyond any control file of dpkg's (a package of a hundred thousand files has md5sums
// of a few megabytes) or a package's copyright.
const qint64 kMaxControlFileSize = Q_INT64_C(256) * 1024 * 1024;

// A file of dpkg's info folder or of the package's documentation, copied with its mode only
// when it is a regular file (after links): a FIFO or a device in its place would hold the
// build for ever. False, logged, for anything else that is there.
bool copyRegularFile(const QString &from, const QString &to)
{
    QFile source;
    QString error;
    if (!RegularFile::open(source, from, error)) {
        qInfo().noquote() << kSig << from << "not staged:" << error;
        return false;
    }
    if (source.size() > kMaxControlFileSize) {
        qInfo().noquote() << kSig << from << "not staged: larger than" << kMaxControlFileSize << "bytes";
        return false;
    }
    // Copied through the open descriptor: what was checked is what is read.
    return QFile::copy(RegularFile::descriptorPath(source), to);
}

// Status words: "want flag state"; only "installed" as the state is a whole package.
QByteArray stateWord(const QByteArray &status)
{
    const QList<QByteArray> words = status.simplified().split(' ');
    return words.size() == 3 ? words.at(2) : QByteArray();
}

void logErrorStream(const QString &tool, const ProcessRunner::Result &result)
{
    const QString text = result.errorText();
    if (!text.isEmpty())
        qInfo().noquote() << kSig << tool << text;
}

} // namespace

int unCompressGzFile(const char *gzPath, const char *outPath)
{
    gzFile in = gzopen(gzPath, "rb");
    if (!in)
        return -1;
    FILE *out = fopen(outPath, "wb");
    if (!out) {
        gzclose(in);
        return -1;
    }
    char buffer[16384];
    int result = 0;
    for (;;) {
        const int count = gzread(in, buffer, sizeof buffer);
        if (count < 0) {
            result = -1;
            break;
        }
        if (count == 0) {
            // zlib ends a stream that stops short like a complete one and says so only here
            int error = Z_OK;
            gzerror(in, &error);
            if (error != Z_OK)
                result = -1;
            break;
        }
        if (fwrite(buffer, 1, size_t(count), out) < size_t(count)) {
            result = -1;
            break;
        }
    }
    if (fclose(out) != 0)
        result = -1;
    if (gzclose(in) != Z_OK)
        result = -1;
    return result;
}

PackageBuilder::PackageBuilder(const SystemPaths &paths)
    : m_paths(paths)
{
}

PackageBuilder::~PackageBuilder() = default;

QString PackageBuilder::stagingDirPath() const
{
    return m_stagingDir ? m_stagingDir->path() : QString();
}

QString PackageBuilder::outputFilePath(const QString &buildDir, const AM::AppInfo &info)
{
    // "1:2.0-1" -> "2.0-1": a colon has no place in a file name on FAT or exFAT sticks
    QString version = info.installedPkgInfo.version;
    const int colon = version.indexOf(QLatin1Char(':'));
    if (colon >= 0)
        version = version.mid(colon + 1);
    return QStringLiteral("%1/%2_%3_%4.deb").arg(buildDir, info.pkgName, version, info.installedPkgInfo.arch);
}

bool PackageBuilder::build(const AM::AppInfo &info)
{
    m_report = BuildReport();
    if (!buildChecked(info))
        return false;
    m_report.outcome = BuildReport::Built;
    return true;
}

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

bool PackageBuilder::buildChecked(const AM::AppInfo &info)
{
    if (!mayBuild(m_paths, info, m_report))
        return false;
    Tools tools;
    if (!findTools(tools))
        return false;
    progress(BuildReport::Preparing);
    QByteArray status;
    if (!checkInstalled(info, status))
        return false;

    const StagePlan plan = planStaging(m_paths, info.installedPkgInfo.installedFileList,
                                       DpkgDiversions::fromFile(m_paths.dpkgDiversions), info.pkgName);
    for (const QString &path : plan.missing)
        qInfo().noquote() << kSig << path << "not found, left out";
    if (!plan.unreadable.isEmpty()) {
        for (const QString &path : plan.unreadable)
            qInfo().noquote() << kSig << path << "cannot be read";
        m_report.unreadableFiles = plan.unreadable;
        return fail(BuildReport::Unreadable,
                    tr("%n of the package's files cannot be read with your rights; without them the package "
                       "would be incomplete.",
                       nullptr, int(plan.unreadable.size())));
    }

    if (!prepareStaging())
        return fail(BuildReport::Failed, tr("No staging folder can be made in %1.").arg(m_paths.tempDir));
    const QString treeDir = this->treeDir();
    const QString controlDir = treeDir + QStringLiteral("/DEBIAN");
    if (!makeDir(treeDir) || !makeDir(controlDir))
        return fail(BuildReport::Failed, tr("No staging folder can be made in %1.").arg(stagingDirPath()));
    stageChangelog(info.pkgName, controlDir);
    stageControlFiles(info, controlDir);
    if (!stageControlRecord(info, status, controlDir))
        return false;
    if (!stageDirs(plan) || !stageFiles(tools, plan))
        return false;
    stageConffiles(info, treeDir);
    if (!writeState(plan))
        return false;
    return packTree(tools, info);
}

bool PackageBuilder::mayBuild(const SystemPaths &paths, const AM::AppInfo &info, BuildReport &report)
{
    report.outcome = BuildReport::Refused;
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

bool PackageBuilder::buildSucceeded(const ProcessRunner::Result &result, bool outputExists)
{
    return result.exitedCleanly() && outputExists;
}

bool PackageBuilder::findTools(Tools &tools)
{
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

QString PackageBuilder::treeDir() const
{
    return m_stagingDir->filePath(QLatin1String(kTreeDir));
}

QString PackageBuilder::stateFile() const
{
    return m_stagingDir->filePath(QStringLiteral("fakeroot.state"));
}

bool PackageBuilder::prepareStaging()
{
    if (!m_stagingDir) {
        auto dir = std::make_unique<QTemporaryDir>(m_paths.tempDir + QStringLiteral("/zelk-app-manager-build-XXXXXX"));
        if (!dir->isValid()) {
            qInfo().noquote() << kSig << m_paths.tempDir << dir->errorString();
            return false;
        }
        m_stagingDir = std::move(dir);
    }
    // Emptied, not replaced: the folder stays private and keeps its unpredictable name.
    QDir staging(m_stagingDir->path());
    const QFileInfoList entries =
        staging.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        const bool removed = entry.isDir() && !entry.isSymLink() ? QDir(entry.filePath()).removeRecursively()
                                                                 : QFile::remove(entry.filePath());
        if (!removed)
            return false;
    }
    return true;
}

void PackageBuilder::stageChangelog(const QString &pkgName, const QString &controlDir) const
{
    const QString gzPath = QStringLiteral("%1/%2/changelog.Debian.gz").arg(m_paths.docDir, pkgName);
    if (!QFileInfo::exists(gzPath))
        return;
    // By content, gzip's magic bytes: a plain text under the .gz name is no changelog to decompress.
    QFile gz;
    QString error;
    if (!RegularFile::open(gz, gzPath, error)) {
        qInfo().noquote() << kSig << gzPath << "not staged:" << error;
        return;
    }
    if (gz.read(2) != QByteArray("\x1f\x8b", 2))
        return;
    const QString target = controlDir + QStringLiteral("/changelog");
    // Read through the open descriptor, which holds the regular file checked above.
    const int result = unCompressGzFile(QFile::encodeName(RegularFile::descriptorPath(gz)).constData(),
                                        QFile::encodeName(target).constData());
    if (result != 0)
        qInfo().noquote() << gzPath << "UnCompress error:" << result;
    if (QFileInfo::exists(target))
        QFile::setPermissions(target, kFileMode);
}

void PackageBuilder::stageControlFiles(const AM::AppInfo &info, const QString &controlDir) const
{
    const QString &name = info.pkgName;
    const QString copyright = QStringLiteral("%1/%2/copyright").arg(m_paths.docDir, name);
    if (QFileInfo::exists(copyright) && copyRegularFile(copyright, controlDir + QStringLiteral("/copyright")))
        QFile::setPermissions(controlDir + QStringLiteral("/copyright"), kFileMode);

    // Every file that dpkg keeps for the package, under "<name>." or, for a Multi-Arch
    // "same" package, "<name>:<arch>.": maintainer scripts, config, templates, shlibs,
    // symbols, triggers, md5sums... The file list is dpkg's own; conffiles is staged once
    // the files are, since only the present ones may be listed.
    const QString listFile = DpkgInfoFiles::path(m_paths, name, info.installedPkgInfo.arch, QStringLiteral("list"));
    QString prefix = QFileInfo(listFile).completeBaseName();
    if (!prefix.startsWith(name))
        prefix = name;
    QDir infoDir(m_paths.dpkgInfoDir);
    const QStringList files = infoDir.entryList({prefix + QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
    for (const QString &file : files) {
        const QString suffix = file.mid(prefix.size() + 1);
        if (suffix.isEmpty() || suffix.contains(QLatin1Char('.')) || suffix.contains(QLatin1Char(':'))
            || suffix == QLatin1String("list") || suffix == QLatin1String("conffiles")
            || suffix == QLatin1String("control"))
            continue;
        const QString target = controlDir + QLatin1Char('/') + suffix;
        if (QFileInfo::exists(target)) // changelog and copyright come from the documentation
            continue;
        copyRegularFile(infoDir.filePath(file), target);
    }
}

bool PackageBuilder::stageControlRecord(const AM::AppInfo &info, const QByteArray &status, const QString &controlDir)
{
    const QByteArray control = controlRecord(status, info.pkgName, info.installedPkgInfo.arch);
    const QString target = controlDir + QStringLiteral("/control");
    if (!writeFile(target, control)) {
        qInfo().noquote() << kSig << target << "open failed!";
        return fail(BuildReport::Failed, tr("The control file %1 cannot be written.").arg(target));
    }
    return true;
}

QByteArray PackageBuilder::installState(const QByteArray &status, const QString &pkgName, const QString &arch)
{
    return ControlParagraph::findPackage(status, pkgName.toUtf8(), arch.toUtf8()).value("Status");
}

QByteArray PackageBuilder::controlRecord(const QByteArray &status, const QString &pkgName, const QString &arch)
{
    QByteArray control;
    const ControlParagraph record = ControlParagraph::findPackage(status, pkgName.toUtf8(), arch.toUtf8());
    for (const ControlParagraph::Field &field : record.fields()) {
        if (!isStatusOnlyField(field.name))
            control += field.text;
    }
    return control;
}

PackageBuilder::StagePlan PackageBuilder::planStaging(const SystemPaths &paths, const QStringList &fileList,
                                                      const DpkgDiversions &diversions, const QString &pkgName)
{
    StagePlan plan;
    QStringList listed;
    QSet<QString> listedSet;
    for (QString path : fileList) {
        while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
            path.chop(1);
        if (path == QLatin1String("/.") || path == QLatin1String("/"))
            continue;
        if (!isSafeInstalledPath(path)) {
            plan.missing << path;
            continue;
        }
        if (!listedSet.contains(path)) {
            listedSet.insert(path);
            listed << path;
        }
    }
    QSet<QString> parents;
    for (const QString &path : qAsConst(listed)) {
        for (int slash = path.indexOf(QLatin1Char('/'), 1); slash > 0;
             slash = path.indexOf(QLatin1Char('/'), slash + 1))
            parents.insert(path.left(slash));
    }

    // The root always, so that the package's "./" has the root's owner and mode.
    plan.dirs << QStringLiteral("/");
    for (const QString &parent : qAsConst(parents)) {
        if (!listedSet.contains(parent))
            plan.dirs << parent;
    }
    for (const QString &path : qAsConst(listed)) {
        const QString source = diversions.sourceOf(path, pkgName);
        const QByteArray host = QFile::encodeName(paths.hostPath(source));
        struct stat st;
        if (::lstat(host.constData(), &st) != 0) {
            // Gone is gone; anything else (a folder this user may not enter) hides a file.
            if (errno == ENOENT || errno == ENOTDIR)
                plan.missing << path;
            else
                plan.unreadable << path;
            continue;
        }
        struct stat target;
        const bool isDir = S_ISDIR(st.st_mode)
                           || (S_ISLNK(st.st_mode) && parents.contains(path) && ::stat(host.constData(), &target) == 0
                               && S_ISDIR(target.st_mode));
        if (!mayRead(host, st))
            plan.unreadable << path;
        else if (source != path)
            plan.diverted << qMakePair(source, path);
        else if (isDir)
            plan.dirs << path;
        else if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
            plan.devices << path;
        else
            plan.files << path;
    }
    std::sort(plan.dirs.begin(), plan.dirs.end());
    return plan;
}

bool PackageBuilder::stageDirs(const StagePlan &plan)
{
    // Made here, open to their owner: fakeroot shows them with the installed modes, and
    // what a sealed folder holds must still be staged.
    const QString tree = treeDir();
    for (const QString &dir : plan.dirs) {
        if (dir == QLatin1String("/"))
            continue;
        const QByteArray path = QFile::encodeName(tree + dir);
        if ((::mkdir(path.constData(), 0755) != 0 && errno != EEXIST) || ::chmod(path.constData(), 0755) != 0) {
            const int error = errno;
            return fail(BuildReport::Failed, tr("The folder %1 cannot be staged: %2").arg(dir, errnoText(error)));
        }
    }
    return true;
}

bool PackageBuilder::stageFiles(const Tools &tools, const StagePlan &plan)
{
    for (const QString &device : plan.devices) {
        const int fd =
            ::open(QFile::encodeName(treeDir() + device).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 || ::close(fd) != 0) {
            const int error = errno;
            return fail(BuildReport::Failed, tr("%1 cannot be staged: %2").arg(device, errnoText(error)));
        }
    }
    // The files and links as they are, and aside of the tree the diverted files, in tar
    // streams that one tar reads back.
    const QString root = m_paths.fileRoot.isEmpty() ? QStringLiteral("/") : m_paths.fileRoot;
    const QString treePrefix = QLatin1String(kTreeDir) + QLatin1Char('/');
    QVector<ProcessCommand> producers;
    const auto addStream = [&](const QStringList &paths, const QString &prefix) {
        if (paths.isEmpty())
            return true;
        QByteArray names;
        for (const QString &path : paths)
            names += QFile::encodeName(tarName(path)) + '\0';
        const QString listFile = m_stagingDir->filePath(QStringLiteral("%1.list").arg(producers.size()));
        producers << ProcessCommand::tarCreate(tools.tar, root, listFile, prefix);
        return writeFile(listFile, names);
    };
    QStringList sources;
    for (const auto &diversion : plan.diverted)
        sources << diversion.first;
    if (!addStream(plan.files, treePrefix) || !addStream(sources, QLatin1String(kAsideDir) + QLatin1Char('/')))
        return fail(BuildReport::Failed,
                    tr("The list of files to stage cannot be written in %1.").arg(stagingDirPath()));
    if (producers.isEmpty())
        return true;

    // tar names each entry it wrote on a line of its own.
    const int total = int(plan.files.size() + plan.diverted.size());
    int staged = 0;
    QElapsedTimer sinceReport;
    sinceReport.start();
    progress(BuildReport::Staging, 0, total);
    const auto countStaged = [&](const QByteArray &names) {
        staged += int(names.count('\n'));
        if (sinceReport.elapsed() >= 100) {
            progress(BuildReport::Staging, qMin(staged, total), total);
            sinceReport.restart();
        }
    };
    const ProcessRunner::FeedResult result =
        ProcessRunner::runFeeding(QByteArray(), producers, ProcessCommand::tarExtract(tools.tar, m_stagingDir->path()),
                                  m_paths.waitStepMs, countStaged);
    QString reason;
    for (const ProcessRunner::Result &producer : result.producers) {
        logErrorStream(QStringLiteral("tar"), producer);
        if (reason.isEmpty() && !producer.exitedCleanly())
            reason = firstLine(producer.errorText());
    }
    logErrorStream(QStringLiteral("tar"), result.consumer);
    if (reason.isEmpty() && !result.consumer.exitedCleanly())
        reason = firstLine(result.consumer.errorText());
    if (!result.allExitedCleanly())
        return fail(BuildReport::Failed, reason.isEmpty() ? tr("Copying the installed files failed.") : reason);
    progress(BuildReport::Staging, total, total);

    for (const auto &diversion : plan.diverted) {
        const QByteArray from = QFile::encodeName(m_stagingDir->filePath(QLatin1String(kAsideDir)) + diversion.first);
        const QByteArray to = QFile::encodeName(treeDir() + diversion.second);
        if (::rename(from.constData(), to.constData()) != 0) {
            const int error = errno;
            qInfo().noquote() << kSig << diversion.first << "not staged as" << diversion.second;
            return fail(BuildReport::Failed,
                        tr("%1 cannot be staged as %2: %3").arg(diversion.first, diversion.second, errnoText(error)));
        }
    }
    return true;
}

bool PackageBuilder::writeState(const StagePlan &plan)
{
    FakerootState state;
    const QString tree = treeDir();
    const auto record = [&](const QString &installed, const QString &stagedPath, bool follow, struct stat &source) {
        const QByteArray host = QFile::encodeName(m_paths.hostPath(installed));
        const QByteArray staged = QFile::encodeName(stagedPath);
        struct stat copy;
        if ((follow ? ::stat(host.constData(), &source) : ::lstat(host.constData(), &source)) != 0
            || ::lstat(staged.constData(), &copy) != 0) {
            const int error = errno;
            return fail(BuildReport::Failed, tr("%1 cannot be looked at: %2").arg(installed, errnoText(error)));
        }
        // the copy is read by dpkg-deb as this user, whatever the installed mode says
        if (S_ISREG(copy.st_mode) && !(copy.st_mode & S_IRUSR))
            ::chmod(staged.constData(), (copy.st_mode & 07777) | S_IRUSR);
        state.add(copy, source);
        return true;
    };
    struct stat source;
    for (const QStringList *paths : {&plan.files, &plan.devices}) {
        for (const QString &path : *paths) {
            if (!record(path, tree + path, false, source))
                return false;
        }
    }
    for (const auto &diversion : plan.diverted) {
        if (!record(diversion.first, tree + diversion.second, false, source))
            return false;
    }
    // Folders last, with their times, once nothing is added to them any more.
    for (const QString &dir : plan.dirs) {
        const QString staged = dir == QLatin1String("/") ? tree : tree + dir;
        if (!record(dir, staged, true, source))
            return false;
        const struct timespec times[2] = {source.st_atim, source.st_mtim};
        ::utimensat(AT_FDCWD, QFile::encodeName(staged).constData(), times, 0);
    }
    if (!writeFile(stateFile(), state.data()))
        return fail(BuildReport::Failed,
                    tr("The owners of the staged files cannot be written in %1.").arg(stateFile()));
    return true;
}

bool PackageBuilder::packTree(const Tools &tools, const AM::AppInfo &info)
{
    progress(BuildReport::Packing);
    const QString dir = m_paths.pkgBuildDir;
    if (!QDir().mkpath(dir))
        return fail(BuildReport::Failed, tr("The folder %1 cannot be made.").arg(dir));
    const QString output = outputFilePath(dir, info);
    // Written under a name of its own, hidden, and renamed once it is complete.
    QString partial;
    {
        QTemporaryFile reserve(QStringLiteral("%1/.%2.XXXXXX").arg(dir, QFileInfo(output).fileName()));
        if (!reserve.open())
            return fail(BuildReport::Failed, tr("No file can be written in %1: %2").arg(dir, reserve.errorString()));
        partial = reserve.fileName();
    }
    const ProcessCommand command =
        ProcessCommand::dpkgDebBuild(tools.fakeroot, tools.dpkgDeb, stateFile(), treeDir(), partial);
    const ProcessRunner::Result result = ProcessRunner::run(command, m_paths.waitStepMs);
    logErrorStream(QStringLiteral("dpkg-deb"), result);
    if (!buildSucceeded(result, QFileInfo::exists(partial))) {
        QFile::remove(partial);
        QString reason = firstLine(result.errorText());
        if (reason.isEmpty())
            reason = result.started ? tr("dpkg-deb ended with status %1 without a package file.").arg(result.exitCode)
                                    : tr("dpkg-deb could not be started.");
        return fail(BuildReport::Failed, reason);
    }
    const QByteArray from = QFile::encodeName(partial);
    if (!flushToDisk(partial, false) || ::rename(from.constData(), QFile::encodeName(output).constData()) != 0) {
        const int error = errno;
        QFile::remove(partial);
        return fail(BuildReport::Failed, tr("%1 cannot be written: %2").arg(output, errnoText(error)));
    }
    flushToDisk(dir, true);
    m_report.outputFile = output;
    return true;
}

void PackageBuilder::stageConffiles(const AM::AppInfo &info, const QString &treeDir) const
{
    const QString path =
        DpkgInfoFiles::path(m_paths, info.pkgName, info.installedPkgInfo.arch, QStringLiteral("conffiles"));
    if (!QFileInfo::exists(path))
        return;
    QByteArray conffiles;
    QString error;
    if (!RegularFile::read(path, kMaxControlFileSize, conffiles, error)) {
        qInfo().noquote() << kSig << path << "not staged:" << error;
        return;
    }
    writeFile(treeDir + QStringLiteral("/DEBIAN/conffiles"), keptConffiles(conffiles, treeDir));
}

QByteArray PackageBuilder::keptConffiles(const QByteArray &conffiles, const QString &treeDir)
{
    QByteArray kept;
    const QList<QByteArray> lines = conffiles.split('\n');
    for (const QByteArray &line : lines) {
        const int slash = line.indexOf('/');
        if (slash < 0)
            continue;
        const QByteArray flags = line.left(slash);
        const QString path = QFile::decodeName(line.mid(slash));
        const QFileInfo staged(treeDir + path);
        if (flags.contains("remove-on-upgrade") || staged.exists() || staged.isSymLink())
            kept += line + '\n';
    }
    return kept;
}
