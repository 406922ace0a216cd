// SPDX-License-Identifier: GPL-3.0-or-later
#include "io/settingsfilecheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

// Decides whether settings may be kept at a path, by examining the file itself without following a
// link and then its folders, from the nearest one upward. The first obstacle found ends the search
// and comes back as a translated sentence; an empty string means none was met. Entries that do not
// exist are passed over in both stages, so a path not yet created can pass.
QString foreignOwner(const QString &name, uid_t user)
{
    return user == 0 ? SettingsFileCheck::tr(
                           "%1 belongs to another user, and the program runs as root: it does not write into "
                           "another user's home.")
                           .arg(name)
                     : SettingsFileCheck::tr("%1 belongs to another user.").arg(name);
}

// Reads errno, so call it straight after the lstat() or stat() that failed.
QString examineFailure(const QString &name)
{
    return SettingsFileCheck::tr("%1 cannot be examined: %2").arg(name, QString::fromLocal8Bit(std::strerror(errno)));
}

// Why the folder may not hold the settings of user; empty when it may.
QString folderProblem(const QString &folder, const struct stat &info, uid_t user)
{
    if (!S_ISDIR(info.st_mode))
        return SettingsFileCheck::tr("%1 is not a folder.").arg(folder);
    // Root's folders pass, as / and /home are usually root's; the file itself must be the user's
    // own.
    if (info.st_uid != user && info.st_uid != 0)
        return foreignOwner(folder, user);
    if ((info.st_mode & S_IWOTH) != 0)
        return SettingsFileCheck::tr("Anyone may write into %1.").arg(folder);
    return {};
}

} // namespace

QString SettingsFileCheck::problem(const QString &path, const QString &configFolder, uid_t user)
{
    struct stat info = {};
    if (lstat(QFile::encodeName(path).constData(), &info) == 0) {
        if (S_ISLNK(info.st_mode))
            return SettingsFileCheck::tr("%1 is a link; settings are not written through it.").arg(path);
        if (!S_ISREG(info.st_mode))
            return SettingsFileCheck::tr("%1 is not a regular file.").arg(path);
        if (info.st_uid != user)
            return foreignOwner(path, user);
    } else if (errno != ENOENT) {
        return examineFailure(path);
    }

    // Folders are followed through links (~/.config may be one); what counts is whose they are.
    const QString top = QDir::cleanPath(configFolder);
    bool foundOne = false;
    for (QString folder = QFileInfo(path).absolutePath();; folder = QFileInfo(folder).absolutePath()) {
        // The character after the prefix must be a slash: for /home/a/.config, the folder
        // /home/a/.config/zelk is within, /home/a/.config2 is not.
        const bool withinConfig =
            folder.startsWith(top) && (folder.size() == top.size() || folder.at(top.size()) == QLatin1Char('/'));
        // Above configFolder the walk goes on only until one existing folder has been checked.
        if (!withinConfig && foundOne)
            break;
        if (stat(QFile::encodeName(folder).constData(), &info) == 0) {
            QString problem = folderProblem(folder, info, user);
            if (!problem.isEmpty())
                return problem;
            foundOne = true;
        } else if (errno != ENOENT) {
            return examineFailure(folder);
        }
        // The parent of / is / again, so the loop would not end without this.
        if (folder == QLatin1String("/"))
            break;
    }
    return {};
}
