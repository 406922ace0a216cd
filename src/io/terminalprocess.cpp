// SPDX-License-Identifier: GPL-3.0-or-later
#include "io/terminalprocess.h"

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

TerminalProcess::TerminalProcess(QObject *parent)
    : QProcess(parent)
{
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (master < 0)
        return;
    const char *name = ::grantpt(master) == 0 && ::unlockpt(master) == 0 ? ::ptsname(master) : nullptr;
    if (!name) {
        ::close(master);
        return;
    }
    m_slavePath = name;
    m_master = master;
}

TerminalProcess::~TerminalProcess()
{
    // Closing the terminal hangs up its session: the caller waits for the child's end first.
    if (m_master >= 0)
        ::close(m_master);
}

void TerminalProcess::interrupt()
{
    if (m_master < 0)
        return;
    struct termios modes = {};
    char intr = '\x03';
    if (::tcgetattr(m_master, &modes) == 0 && modes.c_cc[VINTR] != _POSIX_VDISABLE)
        intr = char(modes.c_cc[VINTR]);
    while (::write(m_master, &intr, 1) < 0 && errno == EINTR) {
    }
}

QByteArray TerminalProcess::readTerminal()
{
    QByteArray text;
    if (m_master < 0)
        return text;
    char buffer[4096];
    for (ssize_t size; (size = ::read(m_master, buffer, sizeof buffer)) > 0;)
        text.append(buffer, int(size));
    return text;
}

void TerminalProcess::setupChildProcess()
{
    // Runs in the child between fork and exec: async-signal-safe calls only. A new session
    // has no controlling terminal; the first terminal it opens becomes it (TIOCSCTTY says so
    // outright). Without one the child runs on as it would have.
    if (m_master < 0 || ::setsid() < 0)
        return;
    const int slave = ::open(m_slavePath.constData(), O_RDWR);
    if (slave < 0)
        return;
    ::ioctl(slave, TIOCSCTTY, 0);
    if (slave > STDERR_FILENO)
        ::close(slave);
}
