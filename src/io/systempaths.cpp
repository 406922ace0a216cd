// SPDX-License-Identifier: GPL-3.0-or-later
#include "io/systempaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Builds the table of paths, program names and waits, either for the real system or for a fixture
// tree. Both go through one layout function that puts a root in front of most paths, and then fill
// in what differs between them. The desktop folder is worked out separately, and an empty one
// leaves the download and build folders empty too.
const char kRebuildName[] = "zelk-app-manager-rebuild";

// Leaves aptConfigFile and rebuildProgram unset; the callers add them where they apply.
SystemPaths layout(const QString &root, const QString &desktop, const QString &temp)
{
    SystemPaths p;
    p.dpkgStatusFile = root + QStringLiteral("/var/lib/dpkg/status");
    p.dpkgInfoDir = root + QStringLiteral("/var/lib/dpkg/info");
    p.aptSourcesList = root + QStringLiteral("/etc/apt/sources.list");
    p.aptSourcesListDir = root + QStringLiteral("/etc/apt/sources.list.d");
    p.aptListsDir = root + QStringLiteral("/var/lib/apt/lists");
    p.aptExtendedStates = root + QStringLiteral("/var/lib/apt/extended_states");
    p.docDir = root + QStringLiteral("/usr/share/doc");
    p.dpkgDiversions = root + QStringLiteral("/var/lib/dpkg/diversions");
    p.dpkgLockFile = root + QStringLiteral("/var/lib/dpkg/lock-frontend");
    // Takes no root, so a fixture layout names the running kernel's list as well.
    p.procLocks = QStringLiteral("/proc/locks");
    p.logDir = root + QStringLiteral("/var/log");
    p.desktopEntryPrefix = QStringLiteral("/usr/share/applications/");
    p.appsEntryPattern = QStringLiteral("/opt/apps/%1/entries/applications/");
    p.fileRoot = root;
    if (!desktop.isEmpty()) {
        p.downloadDir = desktop + QStringLiteral("/dowonloadedPkg");
        p.pkgBuildDir = desktop + QStringLiteral("/pkgBuild");
    }
    p.tempDir = temp;
    p.privilegedProgram = QStringLiteral("pkexec");
    p.storeProgram = QStringLiteral("qdbus");
    p.waitStepMs = 30000;
    p.settleMs = 1500;
    return p;
}

// The installed entry; run from the build tree, the one beside the program.
QString rebuildProgramPath()
{
    QString installed = QStringLiteral(AM_LIBEXEC_DIR "/") + QLatin1String(kRebuildName);
    // applicationDirPath() needs an application object; without one the installed path is
    // returned, whether or not anything is there.
    if (QFileInfo(installed).isExecutable() || !QCoreApplication::instance())
        return installed;
    const QString beside = QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(kRebuildName);
    // With neither program executable, the installed path is still the answer, so the result is
    // never empty.
    return QFileInfo(beside).isExecutable() ? beside : installed;
}

} // namespace

QString SystemPaths::desktopDir()
{
    // Qt takes "/" for a missing HOME, and a desktop folder there is no place for the
    // user's files.
    const QString home = QFile::decodeName(qgetenv("HOME"));
    // Cleaning the path first catches other spellings of the root, such as /home/.. which becomes
    // /.
    if (home.isEmpty() || !QDir::isAbsolutePath(home) || QDir::cleanPath(home) == QLatin1String("/")
        || !QFileInfo(home).isDir())
        return QString();
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    return QDir::isAbsolutePath(desktop) ? QDir::cleanPath(desktop) : QString();
}

SystemPaths SystemPaths::system()
{
    // An empty root leaves the paths absolute as written, such as /var/lib/dpkg/status.
    SystemPaths paths = layout(QString(), desktopDir(), QDir::tempPath());
    paths.rebuildProgram = rebuildProgramPath();
    return paths;
}

SystemPaths SystemPaths::underRoot(const QString &root)
{
    // Drops a trailing slash, so that /tmp/fix/ gives /tmp/fix/var/log and not /tmp/fix//var/log.
    const QString clean = QDir::cleanPath(root);
    SystemPaths paths = layout(clean, clean + QStringLiteral("/home/Desktop"), clean + QStringLiteral("/tmp"));
    paths.aptConfigFile = clean + QStringLiteral("/etc/apt/apt.conf");
    paths.rebuildProgram = rebuildProgramPath();
    return paths;
}
