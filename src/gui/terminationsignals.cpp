// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/terminationsignals.h"

#include "io/groupedprocess.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Written by the handler, read by the event loop: a handler may do little more than write.
std::array<int, 2> signalPipe{-1, -1};

void onSignal(int /*signal*/)
{
    const int savedErrno = errno;
    // A running build's tools end at once: the build fails and removes its staging folder
    // before the window's close waits for the worker.
    GroupedProcess::stopAll();
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(signalPipe[1], &byte, 1);
    errno = savedErrno;
}

} // namespace

void TerminationSignals::catchSignals()
{
    if (signalPipe[0] >= 0 || pipe2(signalPipe.data(), O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // Once: a second signal ends a program that does not close as it should.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

TerminationSignals::TerminationSignals(QObject *parent)
    : QObject(parent)
{
    if (signalPipe[0] < 0)
        return;
    m_notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        std::array<char, 64> drained{};
        while (read(signalPipe[0], drained.data(), drained.size()) > 0) {
        }
        Q_EMIT received();
    });
}
