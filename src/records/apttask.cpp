// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/apttask.h"

#include "records/debianversion.h"
#include "records/packagename.h"

#include <QDir>

#include <algorithm>

namespace {

bool isOneOf(const QString &verb, std::initializer_list<const char *> verbs)
{
    for (const char *known : verbs) {
        if (verb == QLatin1String(known))
            return true;
    }
    return false;
}

// An entry of an install: a name, "name=version", "name-" or a package file.
bool isValidInstallEntry(const QString &entry)
{
    // Tested before the split at '=', since a file's path may hold that character too.
    if (AptTask::isPackageFile(entry))
        return true;
    // Only the first '=' splits: "vim=2:9.0.1378-2" is checked as the name "vim" and the version
    // "2:9.0.1378-2".
    const int equals = entry.indexOf(QLatin1Char('='));
    if (equals >= 0)
        return PackageName::isValid(entry.left(equals)) && DebianVersion::isValid(entry.mid(equals + 1));
    if (AptTask::entryRemoves(entry))
        return PackageName::isValid(entry.chopped(1));
    return PackageName::isValid(entry);
}

} // namespace

AptTask AptTask::install(const AM::PkgInfo &version)
{
    QString target = version.pkgName;
    // An amd64 package gives "zz-app:amd64=1.0"; one for "all", or with no architecture recorded,
    // gives "zz-app=1.0".
    if (!version.arch.isEmpty() && version.arch != QLatin1String("all"))
        target += QLatin1Char(':') + version.arch;
    return {QStringLiteral("install"), {target + QLatin1Char('=') + version.version}};
}

bool AptTask::isRemoval() const
{
    return isOneOf(verb, {"remove", "purge", "autoremove"});
}

bool AptTask::isValid() const
{
    // These verbs act on the whole system, so a single entry makes the task invalid.
    if (isOneOf(verb, {"upgrade", "full-upgrade", "autoremove", "update"}))
        return packages.isEmpty();
    // Needed because std::all_of is true for an empty list, which would let an install or removal
    // without entries pass.
    if (packages.isEmpty())
        return false;
    if (isInstall())
        return std::all_of(packages.cbegin(), packages.cend(), isValidInstallEntry);
    if (!isOneOf(verb, {"remove", "purge"}))
        return false;
    return std::all_of(packages.cbegin(), packages.cend(),
                       [](const QString &name) { return PackageName::isValid(name); });
}

QString AptTask::entryName(const QString &entry)
{
    if (isPackageFile(entry))
        return QString();
    // The version is cut off first, so the ':' of an epoch cannot be taken for the one before an
    // architecture: "vim:amd64=2:9.0" becomes "vim:amd64", then "vim".
    QString name = entry.section(QLatin1Char('='), 0, 0);
    if (entryRemoves(name))
        name.chop(1);
    return name.section(QLatin1Char(':'), 0, 0);
}

bool AptTask::entryRemoves(const QString &entry)
{
    // A '-' at the end counts only without '=': "zz-app-" is a removal, while "zz-app=1.0-" asks
    // for a version that ends in '-'.
    return !entry.contains(QLatin1Char('=')) && entry.endsWith(QLatin1Char('-'));
}

bool AptTask::isPackageFile(const QString &entry)
{
    // Absolute, so that apt-get takes it as a file and never as an option; nothing that
    // would end the argument or the line.
    return entry.startsWith(QLatin1Char('/')) && entry.endsWith(QLatin1String(".deb")) && QDir::isAbsolutePath(entry)
           && !entry.contains(QLatin1Char('\n')) && !entry.contains(QChar::Null) && QDir::cleanPath(entry) == entry;
}
