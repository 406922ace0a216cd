// SPDX-License-Identifier: GPL-3.0-or-later
#include "builder/controlarea.h"

#include "dpkg/controlparagraph.h"
#include "dpkg/dpkginfofiles.h"
#include "io/decompressingdevice.h"
#include "io/regularfile.h"
#include "text/logsignature.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QFileDevice::Permissions kFileMode =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;

// Far beyond any control file of dpkg's (a package of a hundred thousand files has md5sums
// of a few megabytes) or a package's copyright.
const qint64 kMaxControlFileSize = Q_INT64_C(256) * 1024 * 1024;

// Fields that exist only in dpkg's status database; the conffiles control file already
// lists the conffiles.
bool isStatusOnlyField(const QByteArray &name)
{
    static const char *const fields[] = {"status", "conffiles", "config-version", "triggers-pending",
                                         "triggers-awaited"};
    const QByteArray lower = name.toLower();
    return std::any_of(std::begin(fields), std::end(fields), [&](const char *f) { return lower == f; });
}

// Written with its mode set outright: the caller's umask must not decide it.
bool writeFile(const QString &path, const QByteArray &content)
{
    return RegularFile::write(path, content) && QFile::setPermissions(path, kFileMode);
}

// A file of dpkg's info folder or of the package's documentation, copied with its mode only
// when it is a regular file (after links): a FIFO or a device in its place would hold the
// build for ever. False, logged, for anything else that is there.
bool copyRegularFile(const QString &from, const QString &to)
{
    QFile source;
    QString error;
    if (!RegularFile::open(source, from, error)) {
        qInfo().noquote() << LogSignature::buildPkg << from << "not staged:" << error;
        return false;
    }
    if (source.size() > kMaxControlFileSize) {
        qInfo().noquote() << LogSignature::buildPkg << from << "not staged: larger than" << kMaxControlFileSize
                          << "bytes";
        return false;
    }
    // Copied through the open descriptor: what was checked is what is read.
    return QFile::copy(RegularFile::descriptorPath(source), to);
}

} // namespace

ControlArea::ControlArea(const SystemPaths &paths, const AM::AppInfo &info, const QString &treeDir)
    : m_paths(paths)
    , m_info(info)
    , m_treeDir(treeDir)
{
}

QString ControlArea::controlDir() const
{
    return m_treeDir + QStringLiteral("/DEBIAN");
}

bool ControlArea::stage(const QByteArray &status, QString &reason) const
{
    stageChangelog();
    const QString copyright = QStringLiteral("%1/%2/copyright").arg(m_paths.docDir, m_info.pkgName);
    const QString copyrightTarget = controlDir() + QStringLiteral("/copyright");
    if (QFileInfo::exists(copyright) && copyRegularFile(copyright, copyrightTarget))
        QFile::setPermissions(copyrightTarget, kFileMode);
    stageInfoFiles();

    const QString target = controlDir() + QStringLiteral("/control");
    if (!writeFile(target, controlRecord(status, m_info.pkgName, m_info.installedPkgInfo.arch))) {
        qInfo().noquote() << LogSignature::buildPkg << target << "open failed!";
        reason = tr("The control file %1 cannot be written.").arg(target);
        return false;
    }
    return true;
}

void ControlArea::stageChangelog() const
{
    const QString gzPath = QStringLiteral("%1/%2/changelog.Debian.gz").arg(m_paths.docDir, m_info.pkgName);
    if (!QFileInfo::exists(gzPath))
        return;
    QFile gz;
    QString error;
    if (!RegularFile::open(gz, gzPath, error)) {
        qInfo().noquote() << LogSignature::buildPkg << gzPath << "not staged:" << error;
        return;
    }
    // By content, gzip's magic bytes: a plain text under the .gz name is no changelog to decompress.
    if (gz.peek(2) != QByteArray("\x1f\x8b", 2))
        return;
    DecompressingDevice changelog(&gz, DecompressingDevice::Format::Gzip);
    QFile target(controlDir() + QStringLiteral("/changelog"));
    if (!changelog.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qInfo().noquote() << gzPath << "UnCompress error:" << target.errorString();
        return;
    }
    QByteArray buffer(16384, Qt::Uninitialized);
    for (qint64 count; (count = changelog.read(buffer.data(), buffer.size())) > 0;) {
        if (target.write(buffer.constData(), count) != count)
            break;
    }
    target.close();
    // What was read before the damage stays: most of a changelog is better than none.
    if (changelog.isDamaged() || target.error() != QFileDevice::NoError)
        qInfo().noquote() << gzPath << "UnCompress error:"
                          << (changelog.isDamaged() ? changelog.errorString() : target.errorString());
    target.setPermissions(kFileMode);
}

void ControlArea::stageInfoFiles() const
{
    // Every file that dpkg keeps for the package, under "<name>." or, for a Multi-Arch
    // "same" package, "<name>:<arch>.": maintainer scripts, config, templates, shlibs,
    // symbols, triggers, md5sums... The file list is dpkg's own; conffiles is staged once
    // the files are, since only the present ones may be listed.
    const QString &name = m_info.pkgName;
    const QString listFile = DpkgInfoFiles::path(m_paths, name, m_info.installedPkgInfo.arch, QStringLiteral("list"));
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
        const QString target = controlDir() + QLatin1Char('/') + suffix;
        if (QFileInfo::exists(target)) // changelog and copyright come from the documentation
            continue;
        copyRegularFile(infoDir.filePath(file), target);
    }
}

void ControlArea::stageConffiles() const
{
    const QString path =
        DpkgInfoFiles::path(m_paths, m_info.pkgName, m_info.installedPkgInfo.arch, QStringLiteral("conffiles"));
    if (!QFileInfo::exists(path))
        return;
    QByteArray conffiles;
    QString error;
    if (!RegularFile::read(path, kMaxControlFileSize, conffiles, error)) {
        qInfo().noquote() << LogSignature::buildPkg << path << "not staged:" << error;
        return;
    }
    writeFile(controlDir() + QStringLiteral("/conffiles"), keptConffiles(conffiles, m_treeDir));
}

QByteArray ControlArea::controlRecord(const QByteArray &status, const QString &pkgName, const QString &arch)
{
    QByteArray control;
    const ControlParagraph record = ControlParagraph::findPackage(status, pkgName.toUtf8(), arch.toUtf8());
    for (const ControlParagraph::Field &field : record.fields()) {
        if (!isStatusOnlyField(field.name))
            control += field.text;
    }
    return control;
}

QByteArray ControlArea::keptConffiles(const QByteArray &conffiles, const QString &treeDir)
{
    QByteArray kept;
    // Looked up below the tree's descriptor: a conffile's name may be as long as any path.
    const int tree = ::open(QFile::encodeName(treeDir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const QList<QByteArray> lines = conffiles.split('\n');
    for (const QByteArray &line : lines) {
        const int slash = line.indexOf('/');
        if (slash < 0)
            continue;
        struct stat st;
        const bool staged =
            tree >= 0 && ::fstatat(tree, line.mid(slash + 1).constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
        if (line.left(slash).contains("remove-on-upgrade") || staged)
            kept += line + '\n';
    }
    if (tree >= 0)
        ::close(tree);
    return kept;
}
