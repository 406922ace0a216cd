// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "apt/debconfsocket.h"
#include "io/processcommand.h"
#include "io/processrunner.h"

#include <QString>

#include <memory>

// Debconf's questions while the privileged apt-get runs the maintainer scripts: apt-get is
// started through env with debconf's passthrough front end pointed at a socket of this run,
// which is served whenever the run's watch is asked; the socket goes with this object.
class AptDebconf
{
    Q_DISABLE_COPY(AptDebconf)

public:
    // Without ask nothing changes. Where debconf's passthrough front end is missing or the
    // socket cannot be made, apt-get runs with debconf's noninteractive front end instead.
    explicit AptDebconf(const DebconfSocket::Ask &ask);
    ~AptDebconf();

    // The privileged command (pkexec apt-get …) with debconf's front end in its arguments.
    ProcessCommand command(const ProcessCommand &privileged) const;
    // The run's watch, serving the socket too.
    ProcessRunner::Watch watch(const ProcessRunner::Watch &inner);
    // What the outcome says: why no question was asked, or that some took their defaults.
    QString note() const;

    // Whether debconf's passthrough front end can run here (it needs Text::Iconv).
    static bool passthroughAvailable();

private:
    DebconfSocket::Ask m_ask;
    std::unique_ptr<DebconfSocket> m_socket;
    QString m_unavailable; // why there is no socket
};
