// SPDX-License-Identifier: GPL-3.0-or-later
#include "apt/aptrunwatch.h"

#include <utility>

// Turns the error stream of a run into progress steps, package results and a decision on
// cancelling. processWatch() hands out callbacks bound to this object; take() feeds the bytes to
// the parser and sets the flags that interruptNow() reads. A cancel therefore depends on the steps
// taken in so far.
AptRunWatch::AptRunWatch(ProgressSink progress, CancelCheck cancelRequested)
    : m_progress(std::move(progress))
    , m_cancelRequested(std::move(cancelRequested))
{
}

ProcessRunner::Watch AptRunWatch::processWatch()
{
    ProcessRunner::Watch watch;
    watch.errorOutput = [this](const QByteArray &bytes) { take(bytes); };
    if (m_cancelRequested)
        watch.interrupt = [this] { return interruptNow(); };
    return watch;
}

bool AptRunWatch::interruptNow()
{
    // Needs no test for an empty m_cancelRequested, since processWatch() installs this callback
    // only when one was given.
    if (m_changing || m_interrupted || !m_cancelRequested())
        return false;
    m_interrupted = true;
    return true;
}

void AptRunWatch::take(const QByteArray &bytes)
{
    for (const AptProgress &step : m_parser.feed(bytes)) {
        if (step.phase != AptProgress::Phase::Download)
            m_changing = true;
        else
            m_fetching = true;
        // dpkg's words for a package at its end (C locale): "Installed zz-app (amd64)",
        // "Removed ...", "Completely removed ...".
        if (step.phase == AptProgress::Phase::Install && !step.package.isEmpty() && !m_done.contains(step.package)
            && (step.text.startsWith(QLatin1String("Installed ")) || step.text.startsWith(QLatin1String("Removed "))
                || step.text.startsWith(QLatin1String("Completely removed "))))
            m_done << step.package;
        if (step.phase == AptProgress::Phase::Error) {
            // A package noted as done can still fail later; it then counts only as a failure.
            m_done.removeAll(step.package);
            m_failures << step.package + QStringLiteral(": ") + step.text;
        }
        if (m_progress)
            m_progress(step);
    }
}
