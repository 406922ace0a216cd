// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "apt/aptrun.h"
#include "io/processrunner.h"
#include "io/systempaths.h"

#include <QObject>
#include <QPointer>

// Holds a package at its version, or releases it (apt-mark hold / unhold), through the
// privileged program and its prompt, without making the window wait. One change at a time.
class HoldChange : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(HoldChange)

public:
    // The prompt waits for the user; apt-mark itself takes a moment.
    static constexpr int kTimeLimitMs = 10 * 60 * 1000;

    explicit HoldChange(const SystemPaths &paths, QObject *parent = nullptr);

    bool isRunning() const { return !m_runner.isNull(); }
    // False, doing nothing, while a change runs.
    bool start(const QString &pkgName, bool hold);

    // What apt-mark's run came to: done, refused at the prompt, failed.
    static AptOutcome outcomeOf(const ProcessRunner::Result &result);

Q_SIGNALS:
    void finished(QString pkgName, bool hold, AptOutcome outcome);

private:
    SystemPaths m_paths;
    QPointer<ProcessRunner> m_runner;
};
