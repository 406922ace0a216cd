// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "logcapture.h"
#include "records/appinfo.h"
#include "testfiles.h"

#include <QStringList>

// The fields of a package record that are set, as "field=value" joined by " | ", so
// that a test compares whole records and a failure prints them.
QString describe(const AM::PkgInfo &info);
QString describe(const AM::DesktopInfo &info);
QString describe(const AM::AppInfo &info);

// A fixture file's text (UTF-8); ends the program when it is missing.
QString readText(const QString &path);
