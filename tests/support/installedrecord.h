// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "records/appinfo.h"

struct SystemPaths;

// The record of an installed package as the reload fills it for the builder: name, version,
// architecture and dpkg's list of its installed paths.
class InstalledRecord
{
public:
    static AM::AppInfo make(const SystemPaths &paths, const QString &name, const QString &version, const QString &arch);
};
