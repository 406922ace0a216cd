// SPDX-License-Identifier: GPL-3.0-or-later
#include "apt/aptdebconf.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <unistd.h>

namespace {

// Short enough to keep each command's reply quick, long enough to take a script's burst.
constexpr int kServeWaitMs = 20;

} // namespace

// Ends in one of three states: no asker, and nothing else set; a reason in m_unavailable and no
// socket; or a listening socket and no reason. The other methods choose by these.
AptDebconf::AptDebconf(const DebconfSocket::Ask &ask)
    : m_ask(ask)
{
    if (!m_ask)
        return;
    if (!passthroughAvailable()) {
        m_unavailable = QCoreApplication::translate(
            "AptDebconf", "Debconf's passthrough front end is not installed (debconf, debconf-i18n)");
        return;
    }
    m_socket = std::make_unique<DebconfSocket>(::getuid());
    QString error;
    if (!m_socket->listen(&error)) {
        m_unavailable =
            QCoreApplication::translate("AptDebconf", "The socket for debconf could not be made: %1").arg(error);
        // command() and watch() test only whether the socket exists, so one that does not listen
        // must not stay.
        m_socket.reset();
    }
}

AptDebconf::~AptDebconf() = default;

ProcessCommand AptDebconf::command(const ProcessCommand &privileged) const
{
    if (!m_ask)
        return privileged;
    // pkexec clears the environment: env sets it again on the far side.
    ProcessCommand command = privileged;
    QStringList front{QStringLiteral("env")};
    if (m_socket)
        front << QStringLiteral("DEBIAN_FRONTEND=passthrough") << QStringLiteral("DEBCONF_PIPE=") + m_socket->path();
    else
        front << QStringLiteral("DEBIAN_FRONTEND=noninteractive");
    // The program stays and env goes before its arguments: "pkexec apt-get install x" becomes
    // "pkexec env DEBIAN_FRONTEND=... apt-get install x".
    command.arguments = front + privileged.arguments;
    return command;
}

ProcessRunner::Watch AptDebconf::watch(const ProcessRunner::Watch &inner)
{
    if (!m_socket)
        return inner;
    ProcessRunner::Watch watch = inner;
    // The lambda holds this, so the object must outlive the returned watch. The inner interrupt is
    // copied; when it is empty, the run counts as not interrupted.
    watch.interrupt = [this, interrupt = inner.interrupt] {
        m_socket->serve(m_ask, kServeWaitMs);
        return interrupt && interrupt();
    };
    return watch;
}

// Empty when there is nothing to tell: no asker, or a socket with no question left unanswered.
QString AptDebconf::note() const
{
    if (!m_unavailable.isEmpty())
        return QCoreApplication::translate("AptDebconf", "%1: debconf's questions took their defaults.")
            .arg(m_unavailable);
    if (m_socket && !m_socket->unanswered().isEmpty())
        return QCoreApplication::translate("AptDebconf", "Debconf's questions left unanswered took their defaults: %1.")
            .arg(m_socket->unanswered().join(QStringLiteral(", ")));
    return QString();
}

bool AptDebconf::passthroughAvailable()
{
    if (!QFileInfo::exists(QStringLiteral("/usr/share/perl5/Debconf/FrontEnd/Passthrough.pm")))
        return false;
    // Perl loads the module and runs an empty program; a missing module makes it exit with an
    // error.
    const ProcessRunner::Result perl =
        ProcessRunner::run({QStringLiteral("perl"),
                            {QStringLiteral("-MText::Iconv"), QStringLiteral("-e"), QStringLiteral("1")},
                            QString()},
                           100);
    return perl.exitedCleanly();
}
