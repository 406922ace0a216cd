// SPDX-License-Identifier: GPL-3.0-or-later
#include "packagebuilder.h"

#include "dpkgdiversions.h"
#include "dpkginfofiles.h"
#include "packagename.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace {

// The builder's log lines carry the job's signature, as every line about a build does.
const char kSig[] = "bool AppManagerJob::buildPkg(const AM::AppInfo&)";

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
    // The entries must be lower case, since the name is lowered before an exact comparison. An
    // empty name matches none of them, so a line without a colon is kept.
    static const char *const fields[] = {"status", "conffiles", "config-version", "triggers-pending",
                                         "triggers-awaited"};
    const QByteArray lower = name.toLower();
    return std::any_of(std::begin(fields), std::end(fields), [&](const char *f) { return lower == f; });
}

QByteArray fieldName(const QByteArray &line)
{
    const int colon = line.indexOf(':');
    return colon < 0 ? QByteArray() : line.left(colon).trimmed();
}

QByteArray fieldValue(const QByteArray &line)
{
    const int colon = line.indexOf(':');
    return colon < 0 ? QByteArray() : line.mid(colon + 1).trimmed();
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
    // QFile buffers its writes, so a full disk may show only when close() flushes. The error is
    // therefore read after close(), and the mode is set outright whatever the umask.
    return written && file.error() == QFileDevice::NoError && QFile::setPermissions(path, kFileMode);
}

// "." for the root, else the path without its leading "/": tar works relative to the root.
QString tarName(const QString &installedPath)
{
    return installedPath == QLatin1String("/") ? QStringLiteral(".") : installedPath.mid(1);
}

bool isSafeInstalledPath(const QString &path)
{
    // Whole components are compared, so "/usr/..data" passes while "/usr/../etc" does not. Listed
    // paths are later joined to the staging tree, where a ".." component would climb out of it.
    if (!path.startsWith(QLatin1Char('/')))
        return false;
    const QVector<QStringRef> parts = path.splitRef(QLatin1Char('/'));
    return std::none_of(parts.cbegin(), parts.cend(),
                        [](const QStringRef &p) { return p == QLatin1String("..") || p == QLatin1String("."); });
}

// One header block of a GNU tar archive.
QByteArray tarHeader(const QByteArray &name, quint32 mode, quint32 uid, quint32 gid, qint64 mtime, qint64 size,
                     char type)
{
    // Zero filling ends every shorter text field with a NUL and leaves the unused header fields
    // empty. put() checks no bounds, so each value must fit its field.
    QByteArray block(512, '\0');
    const auto put = [&block](int offset, const QByteArray &value) {
        std::copy(value.cbegin(), value.cend(), block.begin() + offset);
    };
    // octal, or GNU's base-256 for what does not fit (a uid above 2097151)
    const auto octal = [](qint64 value, int width) {
        // A width of 8 holds seven digits and a NUL: mode 0755 becomes "0000755" and NUL. 2097151
        // is 7777777 in octal and still fits; 2097152 needs eight digits and goes to the binary
        // form.
        const QByteArray digits = QByteArray::number(value, 8);
        if (digits.size() < width)
            return digits.rightJustified(width - 1, '0') + '\0';
        // The value is stored big-endian from the last byte backwards, and the first byte 0x80
        // marks the form. In width 8, 2097152 (0x200000) becomes 80 00 00 00 00 20 00 00.
        QByteArray binary(width, '\0');
        for (int i = width - 1; i > 0; --i, value >>= 8)
            binary[i] = char(value & 0xff);
        binary[0] = char(0x80);
        return binary;
    };
    put(0, name.left(100));
    put(100, octal(mode, 8));
    put(108, octal(uid, 8));
    put(116, octal(gid, 8));
    put(124, octal(size, 12));
    put(136, octal(qMax<qint64>(0, mtime), 12));
    // The checksum is defined over the header with its own field read as eight blanks, so they
    // must be in place before the sum and the real digits after it.
    put(148, QByteArray(8, ' '));
    block[156] = type;
    // The explicit length of 8 takes in the literal's closing NUL, which is part of GNU's magic.
    put(257, QByteArray("ustar  ", 8));
    // Bytes are summed as unsigned, because names outside ASCII and the 0x80 marker would count as
    // negative in a signed char. The largest possible sum, 512 * 255 = 130560, is 377000 in octal,
    // so six digits are enough.
    int sum = 0;
    for (const char c : qAsConst(block))
        sum += static_cast<unsigned char>(c);
    put(148, QByteArray::number(sum, 8).rightJustified(6, '0') + QByteArray("\0 ", 2));
    return block;
}

QByteArray paddedBlocks(QByteArray data)
{
    // The outer modulo keeps full blocks unchanged: 101 bytes get 411 zeros, 512 bytes get none.
    data.append(QByteArray((512 - data.size() % 512) % 512, '\0'));
    return data;
}

void logErrorStream(const QString &tool, const ProcessRunner::Result &result)
{
    const QString text = result.errorText();
    if (!text.isEmpty())
        qInfo().noquote() << kSig << tool << text;
}

} // namespace

// Returns 0 on success and -1 on any failure. After a failed read or write the output file stays
// on disk with what was written so far, so callers must go by the result and not by the file's
// existence.
int unCompressGzFile(const char *gzPath, const char *outPath)
{
    gzFile in = gzopen(gzPath, "rb");
    if (!in)
        return -1;
    FILE *out = fopen(outPath, "wb");
    if (!out) {
        gzclose(in);
        sync();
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
    // fclose() writes out what stdio still buffers, so a write error can first appear here
    // although each fwrite() succeeded.
    if (fclose(out) != 0)
        result = -1;
    if (gzclose(in) != Z_OK)
        result = -1;
    sync();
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
    // The arg() call with several values fills all places in one pass, so a "%" inside a value is
    // not taken for a place marker. Package hello, version 2.10-3, arch amd64 gives
    // "hello_2.10-3_amd64.deb".
    return QStringLiteral("%1/%2_%3_%4.deb")
        .arg(buildDir, info.pkgName, info.installedPkgInfo.version, info.installedPkgInfo.arch);
}

bool PackageBuilder::build(const AM::AppInfo &info)
{
    // The name becomes part of the documentation path, the dpkg info pattern and the output file
    // name, so it is checked before any of them is formed.
    if (!PackageName::isValid(info.pkgName, PackageName::Arch::Refused)) {
        qDebug().noquote() << kSig << "refused package name" << info.pkgName;
        return false;
    }
    Tools tools;
    if (!findTools(tools) || !prepareStaging())
        return false;

    const QString treeDir = this->treeDir();
    const QString controlDir = treeDir + QStringLiteral("/DEBIAN");
    if (!makeDir(treeDir) || !makeDir(controlDir))
        return false;
    // This runs before stageControlFiles(), which leaves a target alone when it already exists.
    stageChangelog(info.pkgName, controlDir);
    stageControlFiles(info, controlDir);
    if (!stageControlRecord(info, controlDir))
        return false;
    if (!stageFiles(tools, info))
        return false;
    // Needs the finished tree: keptConffiles() looks up each listed path in it.
    stageConffiles(info, treeDir);

    // One level only: without a Desktop folder dpkg-deb reports the missing folder.
    if (!QFileInfo::exists(m_paths.pkgBuildDir))
        QDir().mkdir(m_paths.pkgBuildDir);
    const QString output = outputFilePath(m_paths.pkgBuildDir, info);
    // The same state file as in the extraction is passed on; without it dpkg-deb would see the
    // caller as owner of the staged files.
    const ProcessCommand command =
        ProcessCommand::dpkgDebBuild(tools.fakeroot, tools.dpkgDeb, stateFile(), treeDir, output);
    const ProcessRunner::Result result = ProcessRunner::run(command, m_paths.waitStepMs);
    logErrorStream(QStringLiteral("dpkg-deb"), result);
    return buildSucceeded(result, QFileInfo::exists(output));
}

bool PackageBuilder::buildSucceeded(const ProcessRunner::Result &result, bool outputExists)
{
    // Both tests are needed: a package left by an earlier build has the same path, so its
    // existence alone would not prove that this run succeeded.
    return result.exitedCleanly() && outputExists;
}

bool PackageBuilder::findTools(Tools &tools) const
{
    const struct
    {
        const char *name;
        QString *path;
    } wanted[] = {{"tar", &tools.tar}, {"fakeroot", &tools.fakeroot}, {"dpkg-deb", &tools.dpkgDeb}};
    // Stops at the first tool that is missing, before staging has touched the disk. The resolved
    // paths are what the later commands start.
    for (const auto &tool : wanted) {
        *tool.path = ProcessRunner::resolve(QString::fromLatin1(tool.name));
        if (tool.path->isEmpty()) {
            qInfo().noquote() << kSig << "program not found:" << tool.name;
            return false;
        }
    }
    return true;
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
    // The folder is made on the first build and reused by later ones; QTemporaryDir deletes it
    // when the builder goes. The member is set only once the folder is valid, so after a failure
    // the next build tries again.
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
    // Hidden and System are needed to see everything: without System, QDir leaves out sockets,
    // FIFOs and links whose target is gone. The fakeroot state of an earlier build is removed here
    // too, so its owners do not carry over.
    const QFileInfoList entries =
        staging.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        // isDir() follows links, so a link to a folder is sorted out first and removed as a link;
        // the folder it points to keeps its content.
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
    // By content: a plain text under the .gz name is no changelog to decompress.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(gzPath, QMimeDatabase::MatchContent);
    if (!type.name().startsWith(QLatin1String("application/gzip")))
        return;
    const QString target = controlDir + QStringLiteral("/changelog");
    // A result other than 0 is only logged and the build goes on. The target may not exist
    // afterwards, since the output is opened only after the input.
    const int result = unCompressGzFile(QFile::encodeName(gzPath).constData(), QFile::encodeName(target).constData());
    if (result != 0)
        qInfo().noquote() << gzPath << "UnCompress error:" << result;
    if (QFileInfo::exists(target))
        QFile::setPermissions(target, kFileMode);
}

void PackageBuilder::stageControlFiles(const AM::AppInfo &info, const QString &controlDir) const
{
    const QString &name = info.pkgName;
    const QString copyright = QStringLiteral("%1/%2/copyright").arg(m_paths.docDir, name);
    if (QFile::exists(copyright) && QFile::copy(copyright, controlDir + QStringLiteral("/copyright")))
        QFile::setPermissions(controlDir + QStringLiteral("/copyright"), kFileMode);

    // Every file that dpkg keeps for the package, under "<name>." or, for a Multi-Arch
    // "same" package, "<name>:<arch>.": maintainer scripts, config, templates, shlibs,
    // symbols, triggers, md5sums... The file list is dpkg's own; conffiles is staged once
    // the files are, since only the present ones may be listed.
    const QString listFile = DpkgInfoFiles::path(m_paths, name, info.installedPkgInfo.arch, QStringLiteral("list"));
    // Only the part after the last dot is cut: "libfoo:amd64.list" gives "libfoo:amd64", and
    // "libglib2.0-0.list" gives "libglib2.0-0".
    QString prefix = QFileInfo(listFile).completeBaseName();
    if (!prefix.startsWith(name))
        prefix = name;
    QDir infoDir(m_paths.dpkgInfoDir);
    const QStringList files = infoDir.entryList({prefix + QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
    for (const QString &file : files) {
        const QString suffix = file.mid(prefix.size() + 1);
        // The pattern also catches other packages whose names go on after a dot: for "python3" it
        // matches "python3.11.postinst", whose suffix "11.postinst" holds a dot and is skipped.
        // "control" is left to stageControlRecord().
        if (suffix.isEmpty() || suffix.contains(QLatin1Char('.')) || suffix.contains(QLatin1Char(':'))
            || suffix == QLatin1String("list") || suffix == QLatin1String("conffiles")
            || suffix == QLatin1String("control"))
            continue;
        const QString target = controlDir + QLatin1Char('/') + suffix;
        if (QFileInfo::exists(target)) // changelog and copyright come from the documentation
            continue;
        // QFile::copy() carries the permissions over, so maintainer scripts keep their execute
        // bits.
        QFile::copy(infoDir.filePath(file), target);
    }
}

bool PackageBuilder::stageControlRecord(const AM::AppInfo &info, const QString &controlDir) const
{
    QFile status(m_paths.dpkgStatusFile);
    if (!status.open(QIODevice::ReadOnly)) {
        qInfo().noquote() << kSig << status.fileName() << "open failed!";
        return false;
    }
    const QByteArray control = controlRecord(status.readAll(), info.pkgName, info.installedPkgInfo.arch);
    status.close();
    sync();

    const QString target = controlDir + QStringLiteral("/control");
    if (!writeFile(target, control)) {
        qInfo().noquote() << kSig << target << "open failed!";
        return false;
    }
    sync();
    return true;
}

// Walks the status text paragraph by paragraph and returns the first one whose Package and
// Architecture fit, without its status-only fields. An empty arch accepts any architecture.
QByteArray PackageBuilder::controlRecord(const QByteArray &status, const QString &pkgName, const QString &arch)
{
    const QByteArray name = pkgName.toUtf8();
    const QByteArray wantedArch = arch.toUtf8();
    const QList<QByteArray> lines = status.split('\n');
    int start = 0;
    while (start < lines.size()) {
        int end = start;
        while (end < lines.size() && !lines.at(end).trimmed().isEmpty())
            ++end;
        bool nameMatches = false;
        bool archMatches = wantedArch.isEmpty();
        for (int i = start; i < end; ++i) {
            const QByteArray field = fieldName(lines.at(i));
            // Continuation lines belong to the field above them. fieldName() trims blanks, so a
            // description line such as " Package: foo" would otherwise count as a real field.
            if (lines.at(i).startsWith(' ') || lines.at(i).startsWith('\t'))
                continue;
            if (field.compare("Package", Qt::CaseInsensitive) == 0)
                nameMatches = fieldValue(lines.at(i)) == name;
            else if (field.compare("Architecture", Qt::CaseInsensitive) == 0 && !wantedArch.isEmpty())
                archMatches = fieldValue(lines.at(i)) == wantedArch;
        }
        if (end > start && nameMatches && archMatches) {
            QByteArray control;
            // A field's fate also covers its continuation lines: when "Conffiles:" is dropped, the
            // indented paths below it go as well.
            bool keep = true;
            for (int i = start; i < end; ++i) {
                const QByteArray &line = lines.at(i);
                const bool continuation = line.startsWith(' ') || line.startsWith('\t');
                if (!continuation)
                    keep = !isStatusOnlyField(fieldName(line));
                if (keep)
                    control += line + '\n';
            }
            return control;
        }
        // Steps over the blank line that ended the paragraph. With several blank lines in a row
        // end equals start, and this still moves on by one.
        start = end + 1;
    }
    // No paragraph matched. stageControlRecord() writes this empty content as the control file,
    // and dpkg-deb, which needs a Package field, then ends the build.
    return QByteArray();
}

// Sorts the installed paths into four groups: missing ones, which are only logged; diverted ones,
// as pairs of actual and listed path; folders; and everything else as files. Nothing is copied
// here.
PackageBuilder::StagePlan PackageBuilder::planStaging(const SystemPaths &paths, const QStringList &fileList,
                                                      const DpkgDiversions &diversions, const QString &pkgName)
{
    StagePlan plan;
    QStringList listed;
    QSet<QString> listedSet;
    for (QString path : fileList) {
        // dpkg's list and the parent paths cut below must be spelled alike to compare equal, so
        // "/usr/" becomes "/usr". The size test keeps "/" itself from becoming empty.
        while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
            path.chop(1);
        if (path == QLatin1String("/.") || path == QLatin1String("/"))
            continue;
        if (!isSafeInstalledPath(path)) {
            plan.missing << path;
            continue;
        }
        // The set drops repeated paths, which would otherwise enter the archive twice, while the
        // list keeps the order of the input.
        if (!listedSet.contains(path)) {
            listedSet.insert(path);
            listed << path;
        }
    }
    QSet<QString> parents;
    for (const QString &path : qAsConst(listed)) {
        // The search starts at 1 to pass over the root's slash: "/usr/share/doc" adds "/usr" and
        // "/usr/share", but not the path itself.
        for (int slash = path.indexOf(QLatin1Char('/'), 1); slash > 0;
             slash = path.indexOf(QLatin1Char('/'), slash + 1))
            parents.insert(path.left(slash));
    }

    // The root always, so that the package's "./" has the root's owner and mode.
    plan.dirs << QStringLiteral("/");
    // A parent that the package does not list still needs its host owner and mode in the tree.
    // Listed parents are placed by the loop below, so adding them here would duplicate them.
    for (const QString &parent : qAsConst(parents)) {
        if (!listedSet.contains(parent))
            plan.dirs << parent;
    }
    for (const QString &path : qAsConst(listed)) {
        const QString source = diversions.sourceOf(path, pkgName);
        const QFileInfo entry(paths.hostPath(source));
        // exists() follows links, so the link test comes first and keeps a dangling link in the
        // package. A link to a folder stays a link unless listed paths lie below it: with "/lib"
        // linking to "usr/lib" and "/lib/a.so" listed, "/lib" is staged as a real folder to hold
        // the file.
        if (!entry.isSymLink() && !entry.exists())
            plan.missing << path;
        else if (source != path)
            plan.diverted << qMakePair(source, path);
        else if (entry.isDir() && (!entry.isSymLink() || parents.contains(path)))
            plan.dirs << path;
        else
            plan.files << path;
    }
    // A path sorts before any longer path that begins with it, so each folder comes before its
    // subfolders: "/", "/usr", "/usr/bin".
    std::sort(plan.dirs.begin(), plan.dirs.end());
    return plan;
}

QByteArray PackageBuilder::directoryEntries(const SystemPaths &paths, const QStringList &dirs,
                                            const QString &namePrefix)
{
    QByteArray stream;
    for (const QString &dir : dirs) {
        struct stat st;
        // stat() and not lstat(): for a link that planStaging() counts as a folder, the owner and
        // mode of the folder behind it are wanted.
        if (::stat(QFile::encodeName(paths.hostPath(dir)).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
            continue;
        QByteArray name = QFile::encodeName(namePrefix + tarName(dir)) + '/';
        // The name field holds 100 bytes, so a longer name goes ahead in a GNU long-name record. A
        // name of 120 bytes gives a header with size 121 for the closing NUL, one padded block,
        // then the folder's own header with the name cut to 99 bytes.
        if (name.size() >= 100)
            stream += tarHeader("././@LongLink", 0644, 0, 0, 0, name.size() + 1, 'L') + paddedBlocks(name + '\0');
        stream += tarHeader(name.left(99), st.st_mode & 07777, st.st_uid, st.st_gid, st.st_mtime, 0, '5');
    }
    // No end-of-archive blocks are added, because the producers' archives follow in the same
    // input.
    return stream;
}

bool PackageBuilder::stageFiles(const Tools &tools, const AM::AppInfo &info)
{
    const StagePlan plan = planStaging(m_paths, info.installedPkgInfo.installedFileList,
                                       DpkgDiversions::fromFile(m_paths.dpkgDiversions), info.pkgName);
    for (const QString &path : plan.missing)
        qInfo().noquote() << kSig << path << "not found, left out";

    // One tar extraction under one fakeroot session takes every stream: the folders, the
    // files and links as they are, and aside of the tree the diverted files.
    const QString root = m_paths.fileRoot.isEmpty() ? QStringLiteral("/") : m_paths.fileRoot;
    const QString treePrefix = QLatin1String(kTreeDir) + QLatin1Char('/');
    QVector<ProcessCommand> producers;
    const auto addStream = [&](const QStringList &paths, const QString &prefix) {
        if (paths.isEmpty())
            return true;
        QByteArray names;
        // NUL separates the names because a file name may contain a line break.
        for (const QString &path : paths)
            names += QFile::encodeName(tarName(path)) + '\0';
        // The number of producers so far names the list, so the streams use "0.list" and "1.list"
        // without overwriting each other. An empty group adds no producer.
        const QString listFile = m_stagingDir->filePath(QStringLiteral("%1.list").arg(producers.size()));
        producers << ProcessCommand::tarCreate(tools.tar, root, listFile, prefix);
        return writeFile(listFile, names);
    };
    QStringList sources;
    for (const auto &diversion : plan.diverted)
        sources << diversion.first;
    if (!addStream(plan.files, treePrefix) || !addStream(sources, QLatin1String(kAsideDir) + QLatin1Char('/')))
        return false;

    // The folders come first, so the files are unpacked into folders that already exist. The call
    // returns when all processes have ended, so the moves below find the complete trees.
    const ProcessRunner::FeedResult result = ProcessRunner::runFeeding(
        directoryEntries(m_paths, plan.dirs, treePrefix), producers,
        ProcessCommand::tarExtract(tools.fakeroot, tools.tar, stateFile(), m_stagingDir->path()), m_paths.waitStepMs);
    for (const ProcessRunner::Result &producer : result.producers)
        logErrorStream(QStringLiteral("tar"), producer);
    logErrorStream(QStringLiteral("fakeroot tar"), result.consumer);
    if (!result.allExitedCleanly())
        return false;

    for (const auto &diversion : plan.diverted) {
        const QByteArray from = QFile::encodeName(m_stagingDir->filePath(QLatin1String(kAsideDir)) + diversion.first);
        const QByteArray to = QFile::encodeName(treeDir() + diversion.second);
        // rename() keeps the inode, by which fakeroot remembers the owner; a copy would lose that
        // record. For a file diverted to "/usr/bin/foo.distrib" this moves
        // "diverted/usr/bin/foo.distrib" to "pkg/usr/bin/foo". A failed move is logged and the
        // build goes on.
        if (::rename(from.constData(), to.constData()) != 0)
            qInfo().noquote() << kSig << diversion.first << "not staged as" << diversion.second;
    }
    return true;
}

void PackageBuilder::stageConffiles(const AM::AppInfo &info, const QString &treeDir) const
{
    QFile source(DpkgInfoFiles::path(m_paths, info.pkgName, info.installedPkgInfo.arch, QStringLiteral("conffiles")));
    // A package without conffiles has no such file, and then none is staged.
    if (!source.open(QIODevice::ReadOnly))
        return;
    writeFile(treeDir + QStringLiteral("/DEBIAN/conffiles"), keptConffiles(source.readAll(), treeDir));
}

QByteArray PackageBuilder::keptConffiles(const QByteArray &conffiles, const QString &treeDir)
{
    QByteArray kept;
    const QList<QByteArray> lines = conffiles.split('\n');
    for (const QByteArray &line : lines) {
        const int slash = line.indexOf('/');
        // Drops lines without a path, such as the empty piece after the last line break.
        if (slash < 0)
            continue;
        const QByteArray flags = line.left(slash);
        const QString path = QFile::decodeName(line.mid(slash));
        const QFileInfo staged(treeDir + path);
        // dpkg-deb refuses a conffile that is listed but not in the tree, so paths left out of
        // staging are dropped. A "remove-on-upgrade /etc/old.conf" line names a file that is meant
        // to be absent and is kept whole. isSymLink() covers links that dangle inside the tree.
        if (flags.contains("remove-on-upgrade") || staged.exists() || staged.isSymLink())
            kept += line + '\n';
    }
    return kept;
}
