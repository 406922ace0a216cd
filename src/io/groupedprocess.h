// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>

// A child process that takes everything it starts along when it ends, and when this
// program ends, however it ends (kill -9 included): a build's fakeroot, its daemon and
// dpkg-deb must not finish a package file that nobody will rename.
//
// The process that QProcess starts is a small guard: it runs the program as its own child
// in a process group of its own, adopts every orphan below it (a child subreaper, which
// catches fakeroot's daemon that leaves for a session of its own), and passes on the
// program's exit. When the program has ended, when this object goes, or when this program
// dies (the guard's end of a pipe reads end-of-file), the guard kills what is left.
// terminate() stops the program and all of it.
class GroupedProcess : public QProcess
{
    Q_OBJECT
    Q_DISABLE_COPY(GroupedProcess)

public:
    // Without grouped, a plain QProcess.
    explicit GroupedProcess(bool grouped, QObject *parent = nullptr);
    ~GroupedProcess() override;

    // Stops every grouped process that runs now, as terminate() does: safe in a signal
    // handler (the program's own end by SIGTERM).
    static void stopAll();
    // For a program without an event loop (the privileged helper): SIGTERM, SIGINT and
    // SIGHUP stop the grouped processes, so that a build fails and cleans up; a second
    // signal ends the program.
    static void stopAllOnSignals();

protected:
    void setupChildProcess() override;

private:
    void enlist();
    void delist();

    int m_lifeline[2] = {-1, -1}; // read end for the guard, write end held here
    int m_slot = -1;              // in the list that stopAll() reads
};
