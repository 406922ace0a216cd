// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "history/packagehistory.h"

#include <QByteArray>
#include <QCoreApplication>

struct SystemPaths;

// Reads APT's history log (history.log, history.log.N, history.log.N.gz) and dpkg's log
// (dpkg.log and its rotations) below the log folder, on the calling thread. Only regular
// files are read, each up to a bound; a log damaged part way gives what came before.
class HistoryReader
{
    Q_DECLARE_TR_FUNCTIONS(HistoryReader)

public:
    // A log's decompressed bytes read at most: far above a year of daily upgrades.
    static constexpr qint64 kMaxLogBytes = qint64(64) << 20;

    static PackageHistory read(const SystemPaths &paths, qint64 maxLogBytes = kMaxLogBytes);

    // Each log's name, size and time of change: while it stays the same, so does what read()
    // gives, and a reload need not read the logs again.
    static QByteArray signature(const SystemPaths &paths);

    // The parts, over one log's text: what each adds to history.
    static void parseAptHistory(const QByteArray &text, PackageHistory &history);
    static void parseDpkgLog(const QByteArray &text, PackageHistory &history);
};
