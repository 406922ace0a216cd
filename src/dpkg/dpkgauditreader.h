// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "records/dpkgaudit.h"

#include <QByteArray>
#include <QList>

struct SystemPaths;

// Reads what `dpkg --audit` looks at: the status file and dpkg's journal over it, as dpkg
// reads them, on the calling thread.
class DpkgAuditReader
{
public:
    static DpkgAudit read(const SystemPaths &paths);
    // The unfinished packages of status data and the journal's records after it, in the
    // order dpkg reads them.
    static QList<DpkgAudit::Package> parse(const QList<QByteArray> &statusThenJournal);
};
