// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "apt/aptplan.h"
#include "apt/debconfsocket.h"
#include "io/processrunner.h"
#include "records/aptprogress.h"
#include "records/apttask.h"
#include "records/conffilequestion.h"

#include <QByteArray>
#include <QMetaType>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

struct SystemPaths;

// How a task that the user confirmed ended.
struct AptOutcome
{
    enum class Kind {
        Done,                 // apt-get carried it out
        Failed,               // apt-get (or the start of the privileged program) failed: message says why
        AuthorizationRefused, // the authorisation was refused or its prompt cancelled: nothing ran
        // the authorisation could not be asked for (polkit not running, no agent): nothing ran;
        // message holds the privileged program's words
        AuthorizationUnavailable,
        ProgramMissing, // the privileged program or apt-get is not installed: nothing ran
        PlanChanged,    // APT would now do something else than was confirmed: it was told no
        Cancelled,      // stopped by the user before dpkg started: nothing changed
    };
    Kind kind = Kind::Failed;
    QString message;         // APT's error text, or what could not be started; when done: a hold not put back
    AptPlan::Listing listed; // what APT listed when it ran; empty when it never got so far
    QStringList done;        // the packages dpkg finished with, in its order
    // Per package "name: dpkg's message"; for fetching the lists "repository: APT's reason"
    // for each that failed (the others were fetched).
    QStringList failures;
    // Debconf's questions that took their defaults (no one to ask them, or left unanswered).
    QString debconfNote;
    // Cancelled once APT had begun to download; before that nothing ran that the user would see.
    bool fetching = false;
};

Q_DECLARE_METATYPE(AptOutcome)

// Simulates an APT task without privileges and runs it through the privileged program,
// letting APT go on only with exactly the plan the user confirmed. Blocks the calling thread
// while apt-get runs; knows nothing of threads.
class AptRun
{
public:
    // apt-get -s: what the task would do, or why APT refuses it.
    static AptPlan simulate(const AptTask &task, int stepMs);
    // progress hears each step of apt-get's status stream as it comes; cancelRequested is asked
    // a few times a second and ends the run while it is still downloading. askConffile answers
    // dpkg's questions of changed configuration files (true: the package's version); without
    // it such a question finds the input closed. askDebconf answers debconf's questions of
    // the maintainer scripts; without it debconf runs as apt-get is given it.
    static AptOutcome execute(const SystemPaths &paths, const AptTask &task, const AptPlan::Listing &confirmed,
                              const std::function<void(const AptProgress &)> &progress = {},
                              const std::function<bool()> &cancelRequested = {},
                              const std::function<bool(const ConffileQuestion &)> &askConffile = {},
                              const DebconfSocket::Ask &askDebconf = {});

    // The install as it runs. APT asks its question only when it would install another count
    // of packages than the command line names, so a system that changed under the plan (a
    // dependency that came meanwhile, a newer version published) could go ahead unasked. So
    // every package the confirmed plan brings is named at its confirmed version, and dpkg at
    // the version it has: it changes nothing but is counted, so APT asks whenever it would
    // carry out the plan, and the answer compares. A task that names dpkg itself, or that is
    // no install, is returned as it is. filePackages: the packages that the task's package
    // files hold; the file names its own, and "name=version" would let APT take a repository's
    // package of that version instead.
    static AptTask askingInstall(const AptTask &task, const AptPlan::Listing &confirmed,
                                 const QString &installedDpkgVersion, const QSet<QString> &filePackages = {});

    // The packages that the run names besides the task's own (askingInstall) and that should
    // stay marked as installed automatically: the new ones, and those apt-mark knew so before.
    static QStringList dependenciesNamed(const AptTask &task, const AptTask &run, const AptPlan::Listing &confirmed,
                                         const QSet<QString> &automatic);

    // Why a plan that installs package files must not run, from --print-uris' list of the
    // files APT would take: APT merges a file's package with a repository's of the same
    // version, fields and size, and then fetches the repository's file instead. That is sound
    // only where the two are the same bytes (a file downloaded from that repository): md5Of
    // gives a file's MD5 sum in hex, which APT lists. Empty when APT takes each file or the
    // same bytes.
    static QString packageFileRefusal(const AptTask &task, const QString &printUrisOutput,
                                      const std::function<QString(const QString &path)> &md5Of);

    // The answer to APT's question at the end of output: "Y\n" when its lists equal the
    // confirmed ones and it asks its yes/no question, "n\n" to any other question; empty
    // while it asks nothing.
    static QByteArray answer(const QString &output, const AptPlan::Listing &confirmed);
};
