// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "records/appinfo.h"

// Marks an application installed with its status record. The status file knows neither
// the package file's size nor its address (nor its digest): they come from the first repository version
// with the same version string, when a repository offers it, and so does the translated description.
class InstalledPkgMerge
{
public:
    static void merge(AM::AppInfo &app, const AM::PkgInfo &installed);
};
