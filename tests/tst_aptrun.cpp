// SPDX-License-Identifier: GPL-3.0-or-later
// The confirmed run and the simulation against a stand-in apt-get that prints recorded APT
// output, asks APT's question and records its answer, behind stand-ins for pkexec.
#include "apt/aptconversation.h"
#include "apt/aptdebconf.h"
#include "apt/aptrun.h"
#include "apt/conffileprompt.h"
#include "apt/dpkgrepair.h"
#include "aptstandin.h"
#include "io/processcommand.h"
#include "io/systempaths.h"
#include "testfiles.h"
#include "text/linediff.h"

#include <QtTest>

namespace {

// Returns the recorded output, or an empty array when the file cannot be opened; the caller is not
// told which, so a mistyped name appears as a failing row of a table.
QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(AM_TEST_DATA_DIR "/apt/%1.txt").arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// dpkg's prompt for a changed configuration file, as it writes it.
QByteArray conffilePrompt(const QByteArray &path, const QByteArray &defaultAnswer = "[default=N]")
{
    // dpkg gives the full path only in the "Configuration file" line and repeats just the base
    // name in the line that asks: "/etc/zz/a b.conf" ends in "*** a b.conf (Y/I/N/O/D/Z)".
    const QByteArray name = path.mid(path.lastIndexOf('/') + 1);
    // The text ends in "? " without a line feed, as dpkg then waits on the same line. The tests of
    // the prompt depend on this, since a prompt counts only at the very end of the output.
    return "Setting up zz-conf (2.0) ...\n\nConfiguration file '" + path
           + "'\n ==> Modified (by you or by a script) since installation.\n"
             " ==> Package distributor has shipped an updated version.\n"
             "   What would you like to do about it ?  Your options are:\n"
             "    Y or I  : install the package maintainer's version\n"
             "    N or O  : keep your currently-installed version\n"
             "      D     : show the differences between the versions\n"
             "      Z     : start a shell to examine the situation\n"
             " The default action is to keep your current version.\n*** "
           + name + " (Y/I/N/O/D/Z) " + defaultAnswer + " ? ";
}

// A real run's output up to its question.
QByteArray untilQuestion(const QByteArray &output)
{
    // The script asks the question itself, so the recording must stop before it. Output that has
    // no question is returned whole.
    const int at = output.indexOf("Do you want to continue?");
    return at < 0 ? output : output.left(at);
}

// The options before the task on every apt-get command line.
const QByteArray kBehaviour = "-o|APT::Get::Assume-Yes=false|-o|APT::Get::Assume-No=false|-o|quiet=0|"
                              "-o|APT::Get::Show-Upgraded=true|-o|APT::Get::Show-Versions=true|";

// Makes the listing that the user is taken to have confirmed. Just the removals are filled in, so
// it fits runs that install and upgrade nothing.
AptPlan::Listing removing(const QStringList &names)
{
    AptPlan::Listing listing;
    listing.removed = names;
    return listing;
}

} // namespace

// Most tests here write the text that the apt-get script is to print, call AptRun with a script in
// the place of pkexec, and then compare the outcome with the arguments, locale and answer that the
// script recorded. Others call the parts of a run directly: the dpkg prompt's parser, the line
// difference, the conversation that answers questions and the repair command. initTestCase must
// come first, as it writes the scripts and puts them in front of PATH.
class TestAptRun : public QObject
{
    Q_OBJECT

private:
    // Holds the scripts in "bin" and the files they read and write beside it; the apt-get script
    // has this path written into it as $rec.
    QTemporaryDir m_dir;
    // PATH before the change, for cleanupTestCase to put back.
    QByteArray m_path;

    QString standIns() const { return m_dir.filePath(QStringLiteral("bin")); }
    QString record(const char *name) const { return m_dir.filePath(QLatin1String(name)); }

    // Tests that use the recorded files call this themselves before they write their own. fail.txt
    // and sim.err switch the script to failure by existing, an old "answer" or "args" would pass
    // for this run's, and config.dat holds the answer that debconf stored for the row before.
    void reset()
    {
        for (const char *name :
             {"answer", "args", "lc_all", "run.txt", "sim.txt", "fail.txt", "sim.err", "debconf", "config.dat"})
            QFile::remove(record(name));
    }

private Q_SLOTS:
    // The script records its arguments and LC_ALL before it looks at them, so a simulation leaves
    // them as well as a real run. The answer is recorded only after the question was read, so that
    // file is there just when apt-get asked. A "Y" then leads to fail.txt's error with exit code
    // 100, or to the removal and, if there is a socket, the debconf question.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir().mkpath(standIns()));
        // apt-get: "-s" prints sim.txt (sim.err to the error stream, exit 100); otherwise it
        // prints run.txt and asks, records the answer, and on "Y" fails with fail.txt or removes.
        QVERIFY(TestFiles::write(standIns() + QStringLiteral("/apt-get"),
                                 "#!/bin/sh\n"
                                 "rec="
                                     + QFile::encodeName(m_dir.path())
                                     + "\n"
                                       "printf '%s|' \"$@\" > \"$rec/args\"\n"
                                       "printf '%s' \"$LC_ALL\" > \"$rec/lc_all\"\n"
                                       "case \" $* \" in *' -s '*)\n"
                                       "  cat \"$rec/sim.txt\"\n"
                                       "  if [ -e \"$rec/sim.err\" ]; then cat \"$rec/sim.err\" >&2; exit 100; fi\n"
                                       "  exit 0;;\n"
                                       "esac\n"
                                       "cat \"$rec/run.txt\"\n"
                                       "printf 'Do you want to continue? [Y/n] '\n"
                                       "read answer\n"
                                       "printf '%s' \"$answer\" > \"$rec/answer\"\n"
                                       "if [ \"$answer\" != Y ]; then echo Abort.; exit 1; fi\n"
                                       "if [ -e \"$rec/fail.txt\" ]; then cat \"$rec/fail.txt\" >&2; exit 100; fi\n"
                                       "echo 'Removing zz-plugin (1.0) ...'\n"
                                       // A maintainer script's debconf question, when there is a socket for it.
                                       "if [ -n \"$DEBCONF_PIPE\" ]; then\n"
                                       "  DEBCONF_SYSTEMRC=\"$rec/debconfrc\" sh " AM_TEST_DATA_DIR
                                       "/removal/debconf/zz-ask.config \"$rec/debconf\"\n"
                                       "fi\n",
                                 true));
        // exec puts apt-get in the place of this shell, so its exit code, streams and signals are
        // the program's own, as they are with pkexec.
        QVERIFY(TestFiles::write(standIns() + QStringLiteral("/authorised"), "#!/bin/sh\nexec \"$@\"\n", true));
        QVERIFY(TestFiles::write(
            standIns() + QStringLiteral("/dismissed"),
            "#!/bin/sh\necho 'Error executing command as another user: Request dismissed' >&2\nexit 126\n", true));
        // This script and the two after it all end with exit code 127, yet the first stands for a
        // refusal and the others for a pkexec that could not ask. The code alone cannot tell them
        // apart; the message on the error stream has to.
        QVERIFY(TestFiles::write(
            standIns() + QStringLiteral("/unauthorised"),
            "#!/bin/sh\necho 'Error executing command as another user: Not authorized' >&2\nexit 127\n", true));
        // pkexec when it cannot ask: no polkit daemon to reach, no authentication agent.
        QVERIFY(TestFiles::write(standIns() + QStringLiteral("/no-polkit"),
                                 "#!/bin/sh\necho 'Error getting authority: Error initializing authority: Could not "
                                 "connect: No such file or directory' >&2\nexit 127\n",
                                 true));
        QVERIFY(TestFiles::write(
            standIns() + QStringLiteral("/no-agent"),
            "#!/bin/sh\necho 'Error executing command as another user: No authentication agent found.' >&2\nexit 127\n",
            true));
        // Saved before the next line changes it. The scripts for pkexec are given by their bare
        // names in most tests, so they too are found through this PATH, not only apt-get.
        m_path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(standIns()) + ':' + m_path);
    }

    void cleanupTestCase() { qputenv("PATH", m_path); }

    // A row sets who answers for pkexec, what APT lists, what the user confirmed and how apt-get
    // fails, and then gives the expected kind, answer and message. An empty message pattern
    // matches any text, so such a row says nothing about the message.
    void execute_data()
    {
        QTest::addColumn<QString>("privileged");
        QTest::addColumn<QByteArray>("listed");     // what APT lists at the time of the run
        QTest::addColumn<QStringList>("confirmed"); // what the user confirmed to go
        QTest::addColumn<QByteArray>("failure");    // apt-get's error after a "Y"
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("answer"); // empty: apt-get never asked
        QTest::addColumn<QString>("message");   // a pattern

        const QByteArray both = untilQuestion(fixture("real-remove-answered-no"));
        QTest::newRow("as confirmed") << "authorised" << both << QStringList{"zz-base", "zz-plugin"} << QByteArray()
                                      << int(AptOutcome::Kind::Done) << QByteArray("Y") << QString();
        // APT now lists zz-base and zz-plugin, but the user agreed to zz-base alone. The run must
        // answer "n" rather than remove a package nobody confirmed.
        QTest::newRow("a dependent installed meanwhile")
            << "authorised" << both << QStringList{"zz-base"} << QByteArray() << int(AptOutcome::Kind::PlanChanged)
            << QByteArray("n") << QString();
        // The answer is "Y" as in the first row, since the listing matches; the failure comes
        // afterwards, from apt-get's exit code and its error stream.
        QTest::newRow("dpkg fails after the answer")
            << "authorised" << both << QStringList{"zz-base", "zz-plugin"}
            << QByteArray("E: Sub-process /usr/bin/dpkg returned an error code (1)\n") << int(AptOutcome::Kind::Failed)
            << QByteArray("Y") << "^E: Sub-process /usr/bin/dpkg returned an error code";
        QTest::newRow("prompt dismissed")
            << "dismissed" << both << QStringList{"zz-base", "zz-plugin"} << QByteArray()
            << int(AptOutcome::Kind::AuthorizationRefused) << QByteArray() << "Request dismissed";
        // Exit code 127 with "Not authorized" is a refusal, while the next two rows have the same
        // code and count as unavailable. In all three apt-get never starts, so the answer stays
        // empty.
        QTest::newRow("not authorised") << "unauthorised" << both << QStringList{"zz-base", "zz-plugin"} << QByteArray()
                                        << int(AptOutcome::Kind::AuthorizationRefused) << QByteArray()
                                        << "Not authorized";
        QTest::newRow("polkit not running") << "no-polkit" << both << QStringList{"zz-base", "zz-plugin"}
                                            << QByteArray() << int(AptOutcome::Kind::AuthorizationUnavailable)
                                            << QByteArray() << "^Error getting authority: .*Could not connect";
        QTest::newRow("no authentication agent")
            << "no-agent" << both << QStringList{"zz-base", "zz-plugin"} << QByteArray()
            << int(AptOutcome::Kind::AuthorizationUnavailable) << QByteArray() << "No authentication agent found";
        // No script of this name exists, so the program cannot be started at all. The message has
        // to name it, so that the user can see what is lacking.
        QTest::newRow("no privileged program")
            << "no-such-pkexec" << both << QStringList{"zz-base", "zz-plugin"} << QByteArray()
            << int(AptOutcome::Kind::ProgramMissing) << QByteArray() << "no-such-pkexec";
    }

    void execute()
    {
        QFETCH(QString, privileged);
        QFETCH(QByteArray, listed);
        QFETCH(QStringList, confirmed);
        QFETCH(QByteArray, failure);
        QFETCH(int, kind);
        QFETCH(QByteArray, answer);
        QFETCH(QString, message);
        reset();
        QVERIFY(TestFiles::write(record("run.txt"), listed));
        // fail.txt is written only for a row with a failure, because the script fails as soon as
        // the file exists, even if it is empty.
        if (!failure.isEmpty())
            QVERIFY(TestFiles::write(record("fail.txt"), failure));
        SystemPaths paths = SystemPaths::underRoot(m_dir.path());
        paths.privilegedProgram = privileged;
        paths.waitStepMs = 200;

        const AptOutcome outcome =
            AptRun::execute(paths, AptTask::remove(QStringLiteral("zz-base")), removing(confirmed));
        QCOMPARE(int(outcome.kind), kind);
        // Where apt-get never asked there is no answer file, and reading it is expected to give
        // the empty array of the row. This is the check that a refused run did not get as far as
        // the question.
        QCOMPARE(TestFiles::read(record("answer")), answer);
        QVERIFY2(QRegularExpression(message).match(outcome.message).hasMatch(), qPrintable(outcome.message));
        // The arguments and the locale are recorded by apt-get, so they can be compared only in
        // the rows where it was started.
        if (!answer.isEmpty()) {
            QCOMPARE(TestFiles::read(record("args")), kBehaviour + "-o|APT::Status-Fd=2|remove|zz-base|");
            // Listing and question are recognised by their English words, so apt-get must not
            // speak the user's language.
            QCOMPARE(TestFiles::read(record("lc_all")), QByteArray("C"));
            // This holds in the row with a changed plan too: the outcome gives what APT listed,
            // both packages, and not the shorter list that was confirmed.
            QCOMPARE(outcome.listed.removed, QStringList({"zz-base", "zz-plugin"}));
        }
    }

    // Debconf's question of a maintainer script reaches the asker through the socket, and
    // its answer the script; one left unanswered keeps its default, which the outcome says.
    void debconfQuestion_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("yes") << "true" << QByteArray("true");
        // An empty answer makes the asker return false. The default is "false" and the other row
        // answers "true", so the two stored values show whether the answer or the default reached
        // the script.
        QTest::newRow("left unanswered") << QString() << QByteArray("false");
    }

    void debconfQuestion()
    {
        if (!AptDebconf::passthroughAvailable())
            QSKIP("debconf's passthrough front end is not installed");
        QFETCH(QString, answer);
        QFETCH(QByteArray, stored);
        reset();
        QVERIFY(TestFiles::write(record("run.txt"), untilQuestion(fixture("real-remove-answered-no"))));
        // The script's debconf reads this configuration through DEBCONF_SYSTEMRC. Both databases
        // are files in the temporary folder, so the question neither finds nor changes the
        // settings of the machine the test runs on.
        QVERIFY(TestFiles::write(record("debconfrc"),
                                 "Config: configdb\nTemplates: templatedb\n\nName: configdb\nDriver: File\nFilename: "
                                     + QFile::encodeName(record("config.dat"))
                                     + "\n\nName: templatedb\nDriver: File\nFilename: "
                                     + QFile::encodeName(record("templates.dat")) + "\n"));
        SystemPaths paths = SystemPaths::underRoot(m_dir.path());
        paths.privilegedProgram = QStringLiteral("authorised");
        paths.waitStepMs = 200;
        // The socket's folder in a temporary folder of this test alone, to see it go.
        const QString temporary = m_dir.filePath(QStringLiteral("tmp"));
        QVERIFY(QDir().mkpath(temporary));
        // qgetenv gives an empty array both for an unset variable and for an empty one, so whether
        // it was set has to be remembered separately to restore it exactly.
        const bool hadTmpdir = qEnvironmentVariableIsSet("TMPDIR");
        const QByteArray tmpdir = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(temporary));
        // A failed check returns from the function at once. The guard puts TMPDIR back on that way
        // out too, so the later tests do not inherit this folder.
        const auto restore = qScopeGuard([&] { hadTmpdir ? qputenv("TMPDIR", tmpdir) : qunsetenv("TMPDIR"); });
        QStringList asked;
        const AptOutcome outcome =
            AptRun::execute(paths, AptTask::remove(QStringLiteral("zz-base")), removing({"zz-base", "zz-plugin"}), {},
                            {}, {}, [&](const DebconfQuestion &question, QString *value) {
                                // Collecting the names shows afterwards that the question came
                                // exactly once and was the expected one.
                                asked << question.name;
                                *value = answer;
                                // The return value says whether there is an answer; with false,
                                // the value written above does not count and the question keeps
                                // its default.
                                return !answer.isEmpty();
                            });
        QVERIFY2(outcome.kind == AptOutcome::Kind::Done, qPrintable(outcome.message));
        QCOMPARE(asked, QStringList{"zz-ask/enable"});
        QCOMPARE(TestFiles::read(record("debconf")), stored);
        // The note is there exactly when the question was left open: empty for "yes", filled for
        // the row without an answer.
        QCOMPARE(outcome.debconfNote.isEmpty(), !answer.isEmpty());
        // The arguments are the same as in a run without debconf. apt-get learns of the socket
        // through its environment, where the script looks for DEBCONF_PIPE.
        QCOMPARE(TestFiles::read(record("args")), kBehaviour + "-o|APT::Status-Fd=2|remove|zz-base|");
        // The socket's folder went with the run.
        const QStringList left = QDir(temporary).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char(' '))));
    }

    // The repair runs dpkg as a task runs apt-get: with debconf's passthrough front end and
    // the run's socket named in the arguments (pkexec clears the environment).
    void repairArguments_data()
    {
        QTest::addColumn<bool>("asks");
        QTest::newRow("with someone to ask") << true;
        QTest::newRow("without") << false;
    }

    void repairArguments()
    {
        QFETCH(bool, asks);
        if (asks && !AptDebconf::passthroughAvailable())
            QSKIP("debconf's passthrough front end is not installed");
        SystemPaths paths = SystemPaths::underRoot(m_dir.path());
        paths.privilegedProgram = QStringLiteral("authorised");
        // The asker is never called here, as no question is put; what counts is only whether there
        // is one. An empty Ask stands for a run with nobody to answer.
        const AptDebconf debconf(asks ? DebconfSocket::Ask([](const DebconfQuestion &, QString *) { return false; })
                                      : DebconfSocket::Ask());
        const ProcessCommand command = DpkgRepair::command(paths, debconf);
        QCOMPARE(command.program, QStringLiteral("authorised"));
        const QStringList dpkg{QStringLiteral("dpkg"), QStringLiteral("--configure"), QStringLiteral("-a")};
        if (!asks) {
            QCOMPARE(command.arguments, dpkg);
            return;
        }
        // Six arguments: env, the two variables, and the three words of dpkg's command. The number
        // is checked before the single places are read.
        QCOMPARE(command.arguments.size(), 6);
        QCOMPARE(command.arguments.mid(0, 2),
                 (QStringList{QStringLiteral("env"), QStringLiteral("DEBIAN_FRONTEND=passthrough")}));
        const QString pipe = command.arguments.at(2);
        QVERIFY2(pipe.startsWith(QStringLiteral("DEBCONF_PIPE=/")), qPrintable(pipe));
        // Everything after the first "=" is the path, so "DEBCONF_PIPE=/a/b" gives "/a/b". The
        // socket must exist already, while debconf is alive and before the command is started,
        // since dpkg's scripts connect to it.
        QVERIFY(QFileInfo(pipe.section(QLatin1Char('='), 1)).exists());
        QCOMPARE(command.arguments.mid(3), dpkg);
    }

    // What is not a package never reaches the privileged program.
    void refusedTask()
    {
        reset();
        SystemPaths paths = SystemPaths::underRoot(m_dir.path());
        paths.privilegedProgram = QStringLiteral("authorised");
        // A name that begins with a dash would be read by apt-get as an option, here one that
        // turns a removal into a purge. The task has to be refused before any program is started,
        // which the absent args file shows.
        const AptOutcome outcome =
            AptRun::execute(paths, AptTask::remove(QStringLiteral("-oAPT::Get::Purge=1")), removing({"zz-base"}));
        QCOMPARE(int(outcome.kind), int(AptOutcome::Kind::Failed));
        QVERIFY(!QFileInfo::exists(record("args")));
        // The simulation refuses bad names as well, although it needs no privileges; the plan it
        // gives back cannot be confirmed.
        QVERIFY(!AptRun::simulate(AptTask::remove(QStringLiteral("../x")), 200).isConfirmable());
        QVERIFY(!QFileInfo::exists(record("args")));
    }

    // dpkg's prompt is known at the end of the output only, naming the file it is about.
    void conffilePrompts_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QString>("path"); // empty: no prompt
        QTest::newRow("prompt") << conffilePrompt("/etc/zz-conf.conf") << "/etc/zz-conf.conf";
        QTest::newRow("default to install") << conffilePrompt("/etc/zz/a b.conf", "[default=Y]") << "/etc/zz/a b.conf";
        QTest::newRow("no default") << conffilePrompt("/etc/zz.conf", "[no default]") << "/etc/zz.conf";
        // A terminal turns each line feed into carriage return and line feed. The prompt must
        // still be recognised, and no carriage return may get into the path.
        QTest::newRow("through APT's terminal")
            << conffilePrompt("/etc/zz-conf.conf").replace("\n", "\r\n") << "/etc/zz-conf.conf";
        // The same prompt with its answer and more output after it is history. Taking it for a
        // question would send dpkg a second answer.
        QTest::newRow("answered already") << conffilePrompt("/etc/zz.conf") + "N\nInstalling new version\n"
                                          << QString();
        // Without the heading only the base name in the last line is left, and from that the file
        // cannot be found.
        QTest::newRow("no file named") << conffilePrompt("/etc/zz.conf").replace("Configuration file '", "'")
                                       << QString();
        QTest::newRow("APT's question") << QByteArray("Do you want to continue? [Y/n] ") << QString();
    }

    void conffilePrompts()
    {
        QFETCH(QByteArray, output);
        QFETCH(QString, path);
        ConffileQuestion question;
        // One comparison serves both sorts of row: parse must return true just when the row names
        // a path.
        QCOMPARE(ConffilePrompt::parse(QString::fromUtf8(output), &question), !path.isEmpty());
        if (!path.isEmpty()) {
            QCOMPARE(question.path, path);
            // dpkg puts the package's version beside the installed file, with .dpkg-new added to
            // the full name, and the difference is made from these two.
            QCOMPARE(question.newPath, path + QStringLiteral(".dpkg-new"));
        }
    }

    // The difference as diff -u shows it, three lines of context around each change.
    void lineDiffs_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<QString>("diff");
        QTest::newRow("same") << QByteArray("a\nb\n") << QByteArray("a\nb\n") << QString();
        QTest::newRow("one line changed")
            << QByteArray("a\nb\nc\n") << QByteArray("a\nB\nc\n") << "@@ -1,3 +1,3 @@\n a\n-b\n+B\n c\n";
        QTest::newRow("from nothing") << QByteArray() << QByteArray("x\n") << "@@ -0,0 +1,1 @@\n+x\n";
        QTest::newRow("two hunks") << QByteArray("1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n")
                                   << QByteArray("0\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n")
                                   << "@@ -1,4 +1,4 @@\n-1\n+0\n 2\n 3\n 4\n@@ -8,3 +8,4 @@\n 8\n 9\n 10\n+11\n";
        QByteArray many;
        for (int line = 0; line < 3 * LineDiff::kMaxLines; ++line)
            many += QByteArray::number(line) + '\n';
        QByteArray changed = many;
        // The line feeds on both sides make this match a whole line, not the end of a longer
        // number such as 14000. The expected hunk needs the lines up to 4003, so three times
        // kMaxLines must be at least 4004.
        changed.replace("\n4000\n", "\nfour thousand\n");
        QTest::newRow("a long file, one line changed")
            << many << changed
            << "@@ -3998,7 +3998,7 @@\n 3997\n 3998\n 3999\n-4000\n+four thousand\n 4001\n 4002\n 4003\n";
        // The last "a" has a line feed on one side only and still counts as the same line; the
        // difference shows just the added "b".
        QTest::newRow("no final line feed") << QByteArray("a") << QByteArray("a\nb") << "@@ -1,1 +1,2 @@\n a\n+b\n";
    }

    void lineDiffs()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QFETCH(QString, diff);
        // Starts with a text that no row expects. For equal files the result is empty, and this
        // shows that unified really wrote it.
        QString found = QStringLiteral("unset");
        QVERIFY(LineDiff::unified(before, after, &found));
        QCOMPARE(found, diff);
        // Three differing lines are added to each side while the limit is 2, so unified must
        // return false instead of giving a difference.
        QVERIFY(!LineDiff::unified(before + "x\ny\nz\n", after + "p\nq\nr\n", &found, 2));
    }

    // APT's question first, then each prompt of dpkg goes to the asker with the difference of
    // the two files, and its answer to dpkg; another question closes the input.
    void conversation()
    {
        const QString conf = m_dir.filePath(QStringLiteral("zz-conf.conf"));
        // The files really exist and differ, because the conversation reads both to make the
        // difference it hands to the asker.
        QVERIFY(TestFiles::write(conf, "setting=admin\n"));
        QVERIFY(TestFiles::write(conf + QStringLiteral(".dpkg-new"), "setting=2\n"));
        QList<ConffileQuestion> asked;
        bool install = false;
        // The asker takes install by reference, so the loop below can change the user's choice
        // between two prompts of the same conversation.
        AptConversation talk(removing({"zz-base (1.0)"}), [&](const ConffileQuestion &question) {
            asked << question;
            return install;
        });
        QByteArray output = "The following packages will be REMOVED:\n  zz-base (1.0)\n";
        // The listing is there but the question is not yet, so nothing may be sent: the output
        // arrives in pieces and an early answer would come before the listing is complete.
        QCOMPARE(talk.reply(output, 0).text, QByteArray());
        output += "Do you want to continue? [Y/n] ";
        ProcessRunner::Reply reply = talk.reply(output, 0);
        QCOMPARE(reply.text, QByteArray("Y\n"));
        QVERIFY(!reply.closeInput);
        int from = output.size();
        // The prompt for the same file comes twice, first refused and then accepted. from is moved
        // to the end of the output after each reply, so the prompt already answered is not taken
        // for the new one.
        for (const bool choice : {false, true}) {
            install = choice;
            output += conffilePrompt(QFile::encodeName(conf));
            reply = talk.reply(output, from);
            QCOMPARE(reply.text, choice ? QByteArray("Y\n") : QByteArray("N\n"));
            QVERIFY(!reply.closeInput);
            from = output.size();
        }
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked.first().path, conf);
        QCOMPARE(asked.first().diff, QStringLiteral("@@ -1,1 +1,1 @@\n-setting=admin\n+setting=2\n"));
        // The answer to APT's own question is still to be had after dpkg's prompts were answered.
        QCOMPARE(talk.aptAnswer(), QByteArray("Y\n"));
        output += "Replace the file? [yes/no] ";
        reply = talk.reply(output, from);
        QCOMPARE(reply.text, QByteArray());
        // The question is neither APT's nor dpkg's, so no answer is guessed. Closing the input
        // gives the program an end of file, where it would otherwise wait for an answer that
        // nobody types.
        QVERIFY(reply.closeInput);
    }

    // The simulation runs unprivileged in the C locale; APT's error goes into the plan.
    void simulate_data()
    {
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("err");
        QTest::addColumn<QStringList>("removed");
        QTest::addColumn<QString>("error");
        QTest::newRow("plan") << fixture("remove-with-dependent") << QByteArray()
                              << QStringList{"zz-base (1.0)", "zz-plugin (1.0)"} << QString();
        QTest::newRow("refused") << QByteArray("Reading package lists...\n")
                                 << QByteArray("E: Unable to locate package zz-base\n") << QStringList()
                                 << "E: Unable to locate package zz-base";
        // The error text is one space and not empty: with an empty one, simulate would not write
        // sim.err and the script would end with 0. Blank text says nothing to the user, so the
        // plan's error gives the exit code.
        QTest::newRow("failed without a word")
            << QByteArray() << QByteArray(" ") << QStringList() << "apt-get ended with exit code 100";
    }

    void simulate()
    {
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, err);
        QFETCH(QStringList, removed);
        QFETCH(QString, error);
        reset();
        QVERIFY(TestFiles::write(record("sim.txt"), out));
        if (!err.isEmpty())
            QVERIFY(TestFiles::write(record("sim.err"), err));
        const AptPlan plan = AptRun::simulate(AptTask::remove(QStringLiteral("zz-base")), 200);
        QCOMPARE(plan.listing().removed, removed);
        QCOMPARE(plan.error, error);
        // The simulation has the same options as a real run, so both list alike; "-s" takes the
        // place of the status stream, as there is no progress to follow.
        QCOMPARE(TestFiles::read(record("args")), kBehaviour + "-s|remove|zz-base|");
        QCOMPARE(TestFiles::read(record("lc_all")), QByteArray("C"));
    }
};

// Runs and sockets need Qt's event loop but no display, so the tests get a QCoreApplication and
// run on a machine without a desktop.
QTEST_GUILESS_MAIN(TestAptRun)
#include "tst_aptrun.moc"
