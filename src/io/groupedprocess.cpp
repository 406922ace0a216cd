// SPDX-License-Identifier: GPL-3.0-or-later
#include "io/groupedprocess.h"

#include <atomic>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

volatile sig_atomic_t g_stopRequested = 0;

// The guards that run now, for stopAll(): a fixed list of atomics that a signal handler
// may read. A build runs a few tools at once.
const int kSlots = 32;
std::atomic<pid_t> g_running[kSlots];

void requestStop(int)
{
    g_stopRequested = 1;
}

// The pids that /proc lists as the guard's children: orphans adopted from below it.
// Only async-signal-safe calls: this runs in a child of a threaded program.
void killChildren()
{
    const int fd = ::open("/proc/thread-self/children", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    char buffer[4096];
    const ssize_t size = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    pid_t pid = 0;
    for (ssize_t i = 0; i < size; ++i) {
        if (buffer[i] >= '0' && buffer[i] <= '9') {
            pid = pid * 10 + (buffer[i] - '0');
        } else if (pid > 0) {
            ::kill(pid, SIGKILL);
            pid = 0;
        }
    }
    if (pid > 0)
        ::kill(pid, SIGKILL);
}

[[noreturn]] void guard(pid_t program, int lifeline)
{
    int status = 0;
    bool programEnded = false;
    for (;;) {
        int ended = 0;
        for (pid_t pid; (pid = ::waitpid(-1, &ended, WNOHANG)) > 0;) {
            if (pid == program) {
                status = ended;
                programEnded = true;
            }
        }
        if (programEnded || g_stopRequested)
            break;
        struct pollfd watch = {lifeline, POLLIN, 0};
        // The caller's end closes only when it is gone: any event on the pipe is that.
        if (::poll(&watch, 1, 100) > 0)
            break;
    }
    // Each killed child may leave orphans of its own, which come to the guard in turn.
    for (;;) {
        ::kill(-program, SIGKILL);
        killChildren();
        if (::waitpid(-1, nullptr, 0) < 0 && errno == ECHILD)
            break;
    }
    if (programEnded && WIFEXITED(status))
        ::_exit(WEXITSTATUS(status));
    const int signal = programEnded && WIFSIGNALED(status) ? WTERMSIG(status) : SIGKILL;
    ::signal(signal, SIG_DFL);
    ::kill(::getpid(), signal);
    ::_exit(128 + signal);
}

} // namespace

GroupedProcess::GroupedProcess(bool grouped, QObject *parent)
    : QProcess(parent)
{
    if (grouped && ::pipe2(m_lifeline, O_CLOEXEC) != 0)
        m_lifeline[0] = m_lifeline[1] = -1;
    if (m_lifeline[0] < 0)
        return;
    connect(this, &QProcess::started, this, &GroupedProcess::enlist);
    connect(this, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this, &GroupedProcess::delist);
}

void GroupedProcess::stopAll()
{
    for (std::atomic<pid_t> &slot : g_running) {
        const pid_t pid = slot.load();
        if (pid > 0)
            ::kill(pid, SIGTERM);
    }
}

void GroupedProcess::stopAllOnSignals()
{
    struct sigaction action = {};
    action.sa_handler = [](int) { stopAll(); };
    ::sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

void GroupedProcess::enlist()
{
    const auto pid = pid_t(processId());
    for (int i = 0; i < kSlots && m_slot < 0; ++i) {
        pid_t empty = 0;
        if (g_running[i].compare_exchange_strong(empty, pid))
            m_slot = i;
    }
}

void GroupedProcess::delist()
{
    if (m_slot >= 0)
        g_running[m_slot].store(0);
    m_slot = -1;
}

GroupedProcess::~GroupedProcess()
{
    delist();
    // The write end closes first: the guard then kills what is left and ends.
    for (int &fd : m_lifeline) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    if (state() != QProcess::NotRunning) {
        terminate();
        waitForFinished(-1);
    }
}

void GroupedProcess::setupChildProcess()
{
    if (m_lifeline[0] < 0)
        return;
    // The handler inherited from Qt watches the caller's children, not the guard's.
    ::signal(SIGCHLD, SIG_DFL);
    // The guard adopts whatever leaves the program's group (a daemon's double fork).
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    const pid_t program = ::fork();
    if (program < 0)
        ::_exit(127);
    if (program == 0) {
        // Its own group, and dead with the guard should the guard be killed outright.
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() == 1)
            ::_exit(127);
        ::prctl(PR_SET_CHILD_SUBREAPER, 0);
        return; // QProcess goes on to exec the program here
    }
    ::setpgid(program, program);
    struct sigaction stop = {};
    stop.sa_handler = requestStop;
    ::sigaction(SIGTERM, &stop, nullptr);
    ::sigaction(SIGINT, &stop, nullptr);
    ::sigaction(SIGHUP, &stop, nullptr);
    // Only the lifeline stays open: the program holds the standard streams, and QProcess's
    // pipe that tells of a successful start closes with the guard's copy gone.
    int lifeline = m_lifeline[0];
    if (lifeline != 3)
        lifeline = ::dup2(lifeline, 3);
    const int null = ::open("/dev/null", O_RDWR);
    for (int fd = 0; fd < 3; ++fd)
        ::dup2(null, fd);
    ::close_range(4, ~0U, 0);
    guard(program, lifeline);
}
