// SPDX-License-Identifier: GPL-3.0-or-later
#include "apt/upgradecandidates.h"

#include "io/processcommand.h"
#include "io/processrunner.h"
#include "io/systempaths.h"

#include <QDir>
#include <QFileInfo>

#include <apt-pkg/cachefile.h>
#include <apt-pkg/configuration.h>
#include <apt-pkg/error.h>
#include <apt-pkg/init.h>
#include <apt-pkg/pkgcache.h>
#include <apt-pkg/pkgrecords.h>
#include <apt-pkg/pkgsystem.h>
#include <apt-pkg/policy.h>
#include <apt-pkg/version.h>

#include <algorithm>
#include <string>

namespace {

QString text(const char *value)
{
    return value ? QString::fromUtf8(value) : QString();
}

// APT's configuration as apt.conf gives it, or pointed at the fixture tree that paths name.
bool configure(const SystemPaths &paths)
{
    _config->Clear();
    if (!pkgInitConfig(*_config))
        return false;
    if (paths.dpkgStatusFile != QLatin1String("/var/lib/dpkg/status")
        || paths.aptListsDir != QLatin1String("/var/lib/apt/lists")) {
        const auto set = [](const char *key, const QString &value) {
            _config->Set(key, QFileInfo(value).absoluteFilePath().toStdString());
        };
        const QString etc = QFileInfo(paths.aptSourcesList).absolutePath();
        set("Dir::State::status", paths.dpkgStatusFile);
        set("Dir::State::lists", paths.aptListsDir + QLatin1Char('/'));
        set("Dir::State::extended_states",
            QFileInfo(paths.aptListsDir).absolutePath() + QStringLiteral("/extended_states"));
        set("Dir::Etc::sourcelist", paths.aptSourcesList);
        set("Dir::Etc::sourceparts", paths.aptSourcesListDir);
        set("Dir::Etc::preferences", etc + QStringLiteral("/preferences"));
        set("Dir::Etc::preferencesparts", etc + QStringLiteral("/preferences.d"));
        // The system's binary caches describe the system: the fixture's is built in memory.
        _config->Set("Dir::Cache::pkgcache", "");
        _config->Set("Dir::Cache::srcpkgcache", "");
    }
    if (!pkgInitSystem(*_config, _system))
        return false;
    // Left to itself, libapt-pkg asks dpkg for the foreign architectures from a child it
    // forks off this threaded process, and that child takes locks (opendir, malloc) before it
    // runs dpkg: asked here through a child that runs nothing of ours after the fork.
    if (_config->FindVector("APT::Architectures").empty()) {
        const ProcessRunner::Result foreign = ProcessRunner::run(
            {QStringLiteral("dpkg"), {QStringLiteral("--print-foreign-architectures")}, QString()}, paths.waitStepMs);
        _config->Set("APT::Architectures::", _config->Find("APT::Architecture"));
        if (foreign.exitedCleanly()) {
            for (const QByteArray &arch : foreign.standardOutput.split('\n')) {
                if (!arch.trimmed().isEmpty())
                    _config->Set("APT::Architectures::", arch.trimmed().toStdString());
            }
        }
    }
    return true;
}

// APT's errors; its warnings (a preferences.d that is not there) go.
QString aptErrors()
{
    QStringList lines;
    std::string message;
    while (!_error->empty()) {
        if (_error->PopMessage(message))
            lines << QString::fromStdString(message);
    }
    return lines.join(QLatin1Char('\n'));
}

// The suite and label of the first repository (not the status file) that offers the version.
void originOf(pkgCache::VerIterator version, QString *archive, bool *security)
{
    for (pkgCache::VerFileIterator file = version.FileList(); !file.end(); ++file) {
        pkgCache::PkgFileIterator packages = file.File();
        if (packages.Flagged(pkgCache::Flag::NotSource) || packages->Release == 0)
            continue;
        const QString suite = text(packages.Archive());
        const QString label = text(packages.Label());
        if (archive->isEmpty())
            *archive = suite;
        if (UpgradeCandidates::isSecurityArchive(suite, label)
            || UpgradeCandidates::isSecurityArchive(text(packages.Codename()), text(packages.Origin())))
            *security = true;
    }
}

// A version that its repository hands out to a share of the machines only.
bool isPhased(pkgRecords &records, pkgCache::VerIterator version)
{
    for (pkgCache::VerFileIterator file = version.FileList(); !file.end(); ++file) {
        const std::string percentage = records.Lookup(file).RecordField("Phased-Update-Percentage");
        if (!percentage.empty() && percentage != "100")
            return true;
    }
    return false;
}

// libapt-pkg reads what it finds to the end: a pipe or a device among the files it would
// open would hold the thread for good. Empty when every one is a regular file (or absent).
QString irregularFile(const SystemPaths &paths)
{
    QStringList files{paths.dpkgStatusFile, paths.aptSourcesList};
    for (const QString &dir : {paths.aptListsDir, paths.aptSourcesListDir}) {
        const QFileInfoList entries = QDir(dir).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        for (const QFileInfo &entry : entries)
            files << entry.filePath();
    }
    for (const QString &file : qAsConst(files)) {
        const QFileInfo info(file);
        if (info.exists() && !info.isFile() && !info.isDir())
            return file;
    }
    return QString();
}

} // namespace

bool UpgradeCandidates::isSecurityArchive(const QString &archive, const QString &label)
{
    return archive.endsWith(QLatin1String("-security"), Qt::CaseInsensitive)
           || label.endsWith(QLatin1String("-security"), Qt::CaseInsensitive)
           || label.compare(QLatin1String("security"), Qt::CaseInsensitive) == 0;
}

UpgradeList UpgradeCandidates::read(const SystemPaths &paths, QString *error)
{
    UpgradeList upgrades;
    const QString irregular = irregularFile(paths);
    if (!irregular.isEmpty()) {
        if (error)
            *error = QStringLiteral("not a regular file, APT's candidates not read: %1").arg(irregular);
        return upgrades;
    }
    pkgCacheFile cacheFile;
    pkgCache *cache = configure(paths) ? cacheFile.GetPkgCache() : nullptr;
    pkgPolicy *policy = cache ? cacheFile.GetPolicy() : nullptr;
    if (!policy) {
        const QString messages = aptErrors();
        if (error)
            *error = messages;
        return upgrades;
    }
    pkgRecords records(*cache);
    for (pkgCache::PkgIterator pkg = cache->PkgBegin(); !pkg.end(); ++pkg) {
        const pkgCache::VerIterator installed = pkg.CurrentVer();
        if (installed.end())
            continue;
        const pkgCache::VerIterator candidate = policy->GetCandidateVer(pkg);
        if (candidate.end() || cache->VS->CmpVersion(candidate.VerStr(), installed.VerStr()) <= 0)
            continue;
        UpgradeCandidate upgrade;
        upgrade.name = text(pkg.Name());
        upgrade.aptName = QString::fromStdString(pkg.FullName(true));
        upgrade.installedVersion = text(installed.VerStr());
        upgrade.candidateVersion = text(candidate.VerStr());
        upgrade.downloadSize = qint64(candidate->Size);
        upgrade.installedSizeDelta = qint64(candidate->InstalledSize) - qint64(installed->InstalledSize);
        upgrade.held = pkg->SelectedState == pkgCache::State::Hold;
        originOf(candidate, &upgrade.archive, &upgrade.security);
        // The versions come newest first: one newer than the candidate that the policy passed
        // over for its phasing is the update this machine gets later.
        for (pkgCache::VerIterator newer = pkg.VersionList(); !newer.end() && newer != candidate; ++newer) {
            if (isPhased(records, newer)) {
                upgrade.phased = true;
                break;
            }
        }
        upgrades.append(upgrade);
    }
    // What APT could not read of a list or of the status file does not hide what it did read.
    const QString messages = aptErrors();
    if (error)
        *error = messages;
    std::sort(upgrades.begin(), upgrades.end(),
              [](const UpgradeCandidate &a, const UpgradeCandidate &b) { return a.aptName < b.aptName; });
    return upgrades;
}
