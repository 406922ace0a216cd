// SPDX-License-Identifier: GPL-3.0-or-later
#include "builder/stagingplan.h"

#include "dpkg/dpkgdiversions.h"
#include "io/systempaths.h"

#include <QFile>
#include <QSet>
#include <QTextCodec>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Accepts an absolute path with no NUL byte and no "." or ".." as a whole component, so that its
// text, put behind the file root, cannot climb out of it. "/usr/../x" is refused, while "/usr/..x"
// passes.
bool isSafeInstalledPath(const QByteArray &path)
{
    // lstat() in make() takes a C string: a NUL inside the path would cut it short, and another
    // entry would be looked at.
    if (!path.startsWith('/') || path.contains('\0'))
        return false;
    const QList<QByteArray> parts = path.split('/');
    return std::none_of(parts.cbegin(), parts.cend(), [](const QByteArray &p) { return p == ".." || p == "."; });
}

// A regular file that this process may read; other entries are copied without reading.
bool mayRead(const QByteArray &path, const struct stat &st)
{
    // AT_EACCESS asks by the effective user, whose rights open() goes by; without it the real user
    // would be asked.
    return !S_ISREG(st.st_mode) || ::faccessat(AT_FDCWD, path.constData(), R_OK, AT_EACCESS) == 0;
}

} // namespace

QList<QByteArray> StagingPlan::listedPaths(const QByteArray &list)
{
    QList<QByteArray> paths = list.split('\n');
    // The line feed after the last path leaves one empty element, and only that one goes. An empty
    // line elsewhere stays, and make() counts it as missing.
    if (!paths.isEmpty() && paths.constLast().isEmpty())
        paths.removeLast();
    return paths;
}

QString StagingPlan::shown(const QByteArray &path)
{
    // The state counts the bytes that do not decode, which the returned text alone would not tell
    // from real characters.
    QTextCodec::ConverterState state(QTextCodec::ConvertInvalidToNull);
    QString text = QTextCodec::codecForMib(106)->toUnicode(path.constData(), path.size(), &state);
    const bool plain =
        state.invalidChars == 0 && std::none_of(path.cbegin(), path.cend(), [](char c) { return uchar(c) < 0x20; });
    if (plain)
        return text;
    // One bad byte has the whole path escaped, valid non-ASCII letters and backslashes included: a
    // carriage return becomes \015, a byte 0xff \377.
    QString escaped;
    for (const char c : path) {
        const auto byte = uchar(c);
        if (byte < 0x20 || byte >= 0x80 || byte == '\\')
            escaped += QStringLiteral("\\%1").arg(uint(byte), 3, 8, QLatin1Char('0'));
        else
            escaped += QLatin1Char(c);
    }
    return escaped;
}

StagingPlan StagingPlan::make(const SystemPaths &paths, const QList<QByteArray> &fileList,
                              const DpkgDiversions &diversions, const QString &pkgName)
{
    StagingPlan plan;
    QList<QByteArray> listed;
    QSet<QByteArray> listedSet;
    for (QByteArray path : fileList) {
        // "/usr/" becomes "/usr", the form in which parents are cut below, so that the two sets
        // can be compared.
        while (path.size() > 1 && path.endsWith('/'))
            path.chop(1);
        if (path == "/." || path == "/")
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
    QSet<QByteArray> parents;
    for (const QByteArray &path : qAsConst(listed)) {
        // The search starts behind the leading slash: "/usr/share/doc" gives "/usr" and
        // "/usr/share", never an empty path.
        for (int slash = path.indexOf('/', 1); slash > 0; slash = path.indexOf('/', slash + 1))
            parents.insert(path.left(slash));
    }

    // The root always, so that the package's "./" has the root's owner and mode.
    plan.dirs << QByteArray("/");
    for (const QByteArray &parent : qAsConst(parents)) {
        if (!listedSet.contains(parent))
            plan.dirs << parent;
    }
    const QByteArray root = QFile::encodeName(paths.fileRoot);
    for (const QByteArray &path : qAsConst(listed)) {
        const QByteArray source = diversions.sourceOf(path, pkgName);
        const QByteArray host = root + source;
        struct stat st;
        // lstat() looks at a link itself, so a dangling one is there and is staged as a link.
        if (::lstat(host.constData(), &st) != 0) {
            // Gone is gone; anything else (a folder this user may not enter) hides a file.
            if (errno == ENOENT || errno == ENOTDIR)
                plan.missing << path;
            else
                plan.unreadable << path;
            continue;
        }
        struct stat target;
        // The second stat() follows the link; target is read only after it has succeeded.
        const bool isDir = S_ISDIR(st.st_mode)
                           || (S_ISLNK(st.st_mode) && parents.contains(path) && ::stat(host.constData(), &target) == 0
                               && S_ISDIR(target.st_mode));
        // The order decides: an unreadable file is never staged, and a diverted path goes to
        // diverted whatever its type, since its source must be kept.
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
    // A path sorts before any longer one that it begins, so "/usr" comes before "/usr/bin".
    std::sort(plan.dirs.begin(), plan.dirs.end());
    return plan;
}
