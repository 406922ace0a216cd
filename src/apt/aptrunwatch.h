// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "apt/aptstatusparser.h"
#include "io/processrunner.h"
#include "records/aptprogress.h"

#include <QByteArray>
#include <QStringList>

#include <functional>

// Follows one privileged apt-get run on its status stream (its error stream, where
// APT::Status-Fd=2 sends it): passes each step on, notes what dpkg finished and what failed
// per package, and lets a cancel through only while nothing has been changed: once dpkg
// runs, stopping it would leave packages half installed.
class AptRunWatch
{
public:
    using ProgressSink = std::function<void(const AptProgress &)>;
    using CancelCheck = std::function<bool()>;

    AptRunWatch(ProgressSink progress, CancelCheck cancelRequested);

    // What the process runner is given; valid while this object lives.
    ProcessRunner::Watch processWatch();

    // The run was interrupted before dpkg started: nothing changed.
    bool wasCancelled() const { return m_interrupted && !m_changing; }
    // APT had begun to download (its lists or the packages).
    bool wasFetching() const { return m_fetching; }
    // dpkg ran: the system may have changed, whatever the end.
    bool didChange() const { return m_changing; }
    // The packages dpkg finished with (installed, removed, purged), in its order.
    const QStringList &done() const { return m_done; }
    // "package: dpkg's message" for each package that failed.
    const QStringList &failures() const { return m_failures; }
    // The error stream without its status lines: APT's own messages.
    QByteArray errorText() const { return m_parser.otherText(); }

private:
    void take(const QByteArray &bytes);
    bool interruptNow();

    ProgressSink m_progress;
    CancelCheck m_cancelRequested;
    AptStatusParser m_parser;
    bool m_changing = false;
    bool m_fetching = false;
    bool m_interrupted = false;
    QStringList m_done;
    QStringList m_failures;
};
