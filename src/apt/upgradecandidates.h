// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "records/upgradecandidate.h"

#include <QString>

struct SystemPaths;

// Asks libapt-pkg, as apt-get would plan an upgrade, which installed packages have a newer
// candidate: its policy picks the candidate (pins, APT::Default-Release, phased updates), not
// the highest version in any list. Blocks while APT opens its cache; knows nothing of threads,
// but libapt-pkg's configuration is global: only one thread may call it.
class UpgradeCandidates
{
public:
    // On the system, with APT's configuration as apt.conf gives it; for paths over a
    // fixture tree, that tree's status file, sources, lists and preferences. error, when
    // given, gets APT's messages when the cache could not be opened (the list is then empty).
    static UpgradeList read(const SystemPaths &paths, QString *error = nullptr);

    // A suite or label that names a security archive: "bookworm-security", "Debian-Security".
    static bool isSecurityArchive(const QString &archive, const QString &label);
};
