// SPDX-License-Identifier: GPL-3.0-or-later
// A long APT run: its status stream read as it comes, the progress said in words, the
// repositories that fetching the lists could not reach, and a run followed, cancelled while it
// downloads and not once dpkg runs, against a stand-in apt-get behind a stand-in for pkexec.
#include "apt/aptrun.h"
#include "apt/aptsourcefailures.h"
#include "apt/aptstatusparser.h"
#include "display/aptprogresstext.h"
#include "io/systempaths.h"
#include "testfiles.h"

#include <QtTest>

// The data tables of statusLines and cancel have columns of this type, and QTest keeps a column's
// values by their metatype, so the phase has to be known to Qt before either table is built.
Q_DECLARE_METATYPE(AptProgress::Phase)

namespace {

// A file that cannot be opened gives an empty array, the same as an empty file, so a wrong name is
// not reported here: it shows up later as a failed comparison in the test that used the text.
QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(AM_TEST_DATA_DIR "/apt/%1.txt").arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Builds the expected progress as one value, so that a test compares the whole of it at once and a
// wrong field cannot slip past a comparison of the others.
AptProgress step(AptProgress::Phase phase, const QString &package, double percent, const QString &text)
{
    AptProgress progress;
    progress.phase = phase;
    progress.package = package;
    progress.percent = percent;
    progress.text = text;
    return progress;
}

} // namespace

// The tests are of two sorts. Those on status lines, progress text and source failures hand
// literal text to the parsers and start nothing. Those on runs call AptRun with shell scripts in
// place of apt-get and pkexec: the test sets files in the temporary folder that steer the scripts,
// the run calls back with its steps, and afterwards the test reads the outcome and the files the
// scripts left. The scripts and PATH are set up once, and the steering files are cleared before
// each test.
class TestAptProgress : public QObject
{
    Q_OBJECT

private:
    // Holds the scripts in "bin" and, beside it, the files through which tests and scripts talk.
    // Tests write run.txt, update.out, update.err, download-hold and plugin-fails; apt-get writes
    // args, interrupted and changed. The folder goes with the test object.
    QTemporaryDir m_dir;
    // PATH as it was before the scripts' folder was put in front; cleanupTestCase sets it back.
    QByteArray m_path;

    QString standIns() const { return m_dir.filePath(QStringLiteral("bin")); }
    // Names a file in the same folder that the apt-get script knows as $rec, so both sides mean
    // the same file.
    QString record(const char *name) const { return m_dir.filePath(QLatin1String(name)); }

    // Puts the system paths under the temporary folder and names the privileged program by its
    // full path, so which script plays pkexec is chosen by the argument and does not hang on PATH.
    // The time limits of 8000 ms in the tests below are four times the wait step set here.
    SystemPaths paths(const char *privileged) const
    {
        SystemPaths paths = SystemPaths::underRoot(m_dir.path());
        paths.privilegedProgram = standIns() + QLatin1Char('/') + QLatin1String(privileged);
        paths.waitStepMs = 2000;
        return paths;
    }

    // The task names zz-base alone, yet the confirmed listing has zz-plugin too, because the
    // recorded output that apt-get prints lists both as going. The listing must agree with that
    // output, or the run would not answer Y and no test below would get as far as the download.
    AptOutcome removeBoth(const SystemPaths &paths, const std::function<void(const AptProgress &)> &progress,
                          const std::function<bool()> &cancel)
    {
        AptPlan::Listing both;
        both.removed = QStringList{"zz-base", "zz-plugin"};
        return AptRun::execute(paths, AptTask::remove(QStringLiteral("zz-base")), both, progress, cancel);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir().mkpath(standIns()));
        // apt-get: lists what it removes and asks; then "downloads" on its status stream (fd 2,
        // as -o APT::Status-Fd=2 has it), holding on there while the file download-hold exists;
        // then dpkg's steps, zz-plugin failing when plugin-fails exists. Ctrl+C on its terminal
        // is recorded in "interrupted"; each change to the system in "changed".
        const QByteArray rec = QFile::encodeName(m_dir.path());
        // Each argument is recorded with a "|" after it, so a test can match whole arguments and
        // tell where the line ends. The update branch leaves before the question, with exit code
        // 100. The hold is waited for in steps of 0.05 s, at most 200 of them, so a forgotten hold
        // ends after about ten seconds; the short steps also let the shell get to its INT trap
        // quickly.
        QVERIFY(TestFiles::write(standIns() + QStringLiteral("/apt-get"),
                                 "#!/bin/sh\n"
                                 "rec='"
                                     + rec
                                     + "'\n"
                                       "trap 'echo INT >> \"$rec/interrupted\"; exit 130' INT\n"
                                       "printf '%s|' \"$@\" > \"$rec/args\"\n"
                                       "case \" $* \" in *' update '*)\n"
                                       "  cat \"$rec/update.out\"; cat \"$rec/update.err\" >&2; exit 100;;\n"
                                       "esac\n"
                                       "cat \"$rec/run.txt\"\n"
                                       "printf 'Do you want to continue? [Y/n] '\n"
                                       "read answer\n"
                                       "[ \"$answer\" = Y ] || { echo Abort.; exit 1; }\n"
                                       "echo 'dlstatus:1:0.0000:Retrieving file 1 of 2' >&2\n"
                                       "i=0\n"
                                       "while [ -e \"$rec/download-hold\" ] && [ $i -lt 200 ]; do\n"
                                       "  sleep 0.05; i=$((i+1))\n"
                                       "done\n"
                                       "echo 'dlstatus:2:50.0000:Retrieving file 2 of 2 (1s remaining)' >&2\n"
                                       "echo 'pmstatus:dpkg-exec:0:Running dpkg' >&2\n"
                                       "echo changed >> \"$rec/changed\"\n"
                                       "echo 'pmstatus:zz-base:25:Removing zz-base (amd64)' >&2\n"
                                       "sleep 0.4\n"
                                       "echo 'pmstatus:zz-base:50:Removed zz-base (amd64)' >&2\n"
                                       "if [ -e \"$rec/plugin-fails\" ]; then\n"
                                       "  echo 'pmerror:zz-plugin:75:subprocess installed pre-removal script "
                                       "returned error exit status 1' >&2\n"
                                       "  echo 'E: Sub-process /usr/bin/dpkg returned an error code (1)' >&2\n"
                                       "  exit 100\n"
                                       "fi\n"
                                       "echo 'pmstatus:zz-plugin:100:Removed zz-plugin (amd64)' >&2\n",
                                 true));
        // pkexec passes on no descriptor above the standard three: nor does its stand-in.
        QVERIFY(TestFiles::write(standIns() + QStringLiteral("/authorised"),
                                 "#!/bin/sh\nfor fd in 3 4 5 6 7 8 9; do eval \"exec $fd>&-\"; done\nexec \"$@\"\n",
                                 true));
        // pkexec without an authentication agent of the desktop asks on the terminal.
        QVERIFY(TestFiles::write(standIns() + QStringLiteral("/asks-on-terminal"),
                                 "#!/bin/sh\nprintf 'Password: ' > /dev/tty\nread secret < /dev/tty\nexec \"$@\"\n",
                                 true));
        QByteArray listed = fixture("real-remove-answered-no");
        // The script prints the question itself and then reads the answer. The recording is
        // therefore cut just before its own question, which would otherwise appear twice, the
        // first time with nobody reading the answer.
        listed.truncate(listed.indexOf("Do you want to continue?"));
        QVERIFY(TestFiles::write(record("run.txt"), listed));
        // The old value must be read before the next line changes it. With the scripts' folder
        // first, a program started by the bare name apt-get is the script and not the system's
        // own, also when the pkexec script passes the name on with exec.
        m_path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(standIns()) + ':' + m_path);
    }

    void cleanupTestCase() { qputenv("PATH", m_path); }

    // QTest calls this before each test and each row of its table. The files download-hold and
    // plugin-fails act by merely existing, so one left by an earlier row would change the next
    // run, and an old "changed" or "interrupted" would be taken for this run's. run.txt is not in
    // the list, since initTestCase writes it just once.
    void init()
    {
        for (const char *name : {"args", "interrupted", "changed", "download-hold", "plugin-fails"})
            QFile::remove(record(name));
    }

    // Each row gives a line and what the parser should make of it. Where "status" is false the
    // remaining columns are filled in only because the table needs a value in each; statusLines
    // returns before it reads them.
    void statusLines_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("status");
        QTest::addColumn<AptProgress::Phase>("phase");
        QTest::addColumn<QString>("package");
        QTest::addColumn<double>("percent");
        QTest::addColumn<QString>("text");

        using Phase = AptProgress::Phase;
        QTest::newRow("fetching the lists") << QByteArray("dlstatus:2:0.0000:Retrieving file 2 of 4") << true
                                            << Phase::Download << QString() << 0.0 << "Retrieving file 2 of 4";
        QTest::newRow("fetching, time left")
            << QByteArray("dlstatus:3:47.8261:Retrieving file 3 of 5 (2s remaining)") << true << Phase::Download
            << QString() << 47.8261 << "Retrieving file 3 of 5 (2s remaining)";
        // Here dpkg-exec stands where a package name otherwise does. It names no package, so the
        // expected package is empty.
        QTest::newRow("dpkg starts") << QByteArray("pmstatus:dpkg-exec:0:Running dpkg") << true << Phase::Install
                                     << QString() << 0.0 << "Running dpkg";
        QTest::newRow("a package's step") << QByteArray("pmstatus:zz-app:33.3333:Unpacking zz-app (amd64)") << true
                                          << Phase::Install << "zz-app" << 33.3333 << "Unpacking zz-app (amd64)";
        // Only the first three colons part the fields: the kind, man-db and 90. The colon in
        // "(amd64): 1 of 1" belongs to the text, which would be cut short if the line were split
        // at each colon.
        QTest::newRow("a trigger, colons in the text")
            << QByteArray("pmstatus:man-db:90:Running post-installation trigger man-db (amd64): 1 of 1") << true
            << Phase::Install << "man-db" << 90.0 << "Running post-installation trigger man-db (amd64): 1 of 1";
        // dpkg may name the archive instead of the package. The expected name is the file's base
        // name up to its first underscore: zz-app_2.0_all.deb gives zz-app.
        QTest::newRow("dpkg fails on a package file")
            << QByteArray("pmerror:/var/cache/apt/archives/zz-app_2.0_all.deb:50:trying to overwrite "
                          "'/usr/bin/zz', which is also in package zz-lib 1.0")
            << true << Phase::Error << "zz-app" << 50.0
            << "trying to overwrite '/usr/bin/zz', which is also in package zz-lib 1.0";
        QTest::newRow("dpkg fails on a package")
            << QByteArray("pmerror:zz-app:80:installed zz-app package post-installation script subprocess returned "
                          "error exit status 1")
            << true << Phase::Error << "zz-app" << 80.0
            << "installed zz-app package post-installation script subprocess returned error exit status 1";
        // For a configuration file the package field carries the file's path, and it is kept
        // whole, unlike the archive's path in the pmerror row above.
        QTest::newRow("a changed configuration file")
            << QByteArray("pmconffile:/etc/zz.conf:60:'/etc/zz.conf' '/etc/zz.conf.dpkg-new' 1 1") << true
            << Phase::Conffile << "/etc/zz.conf" << 60.0 << "'/etc/zz.conf' '/etc/zz.conf.dpkg-new' 1 1";
        QTest::newRow("APT's error on the same stream")
            << QByteArray("E: Sub-process /usr/bin/dpkg returned an error code (1)") << false << Phase::Download
            << QString() << 0.0 << QString();
        // The line has several colons and could be split like a status line, but "W" is no kind of
        // status, so it has to be left to the messages.
        QTest::newRow("a warning with colons")
            << QByteArray("W: Failed to fetch http://127.0.0.1:1/x/./InRelease  Could not connect") << false
            << Phase::Download << QString() << 0.0 << QString();
        // The kind and the package are well formed; the line is refused for its percentage alone,
        // as 101 lies above 100.
        QTest::newRow("percent out of range")
            << QByteArray("pmstatus:zz:101:Installed zz") << false << Phase::Download << QString() << 0.0 << QString();
        QTest::newRow("an unknown kind") << QByteArray("media-change:cd:/media/cdrom:Insert the disc") << false
                                         << Phase::Download << QString() << 0.0 << QString();
    }

    void statusLines()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, status);
        AptProgress progress;
        // The return value is checked before anything else, and for a refused line it is the whole
        // check: what progress then holds is not looked at.
        QCOMPARE(AptStatusParser::parseLine(line, &progress), status);
        if (!status)
            return;
        QFETCH(AptProgress::Phase, phase);
        QFETCH(QString, package);
        QFETCH(double, percent);
        QFETCH(QString, text);
        QCOMPARE(progress, step(phase, package, percent, text));
    }

    // The stream arrives in pieces that cut lines anywhere; APT's messages are kept apart.
    void statusStreamInPieces()
    {
        // Two status lines alternate with two messages, and the last message has no line feed, as
        // when a program ends in the middle of a line.
        const QByteArray stream = "dlstatus:1:0.0000:Retrieving file 1 of 2\n"
                                  "E: Sub-process /usr/bin/dpkg returned an error code (1)\n"
                                  "pmstatus:zz-app:50:Configuring zz-app (amd64)\n"
                                  "W: no line feed";
        // Size 1 cuts between all bytes, 7 cuts inside the words ("dlstatu", then "s:1:0.0"), and
        // the full size gives the stream in one piece. The result must be the same for all three,
        // so the parser has to keep an unfinished line from one feed to the next.
        for (const int size : {1, 7, int(stream.size())}) {
            AptStatusParser parser;
            QVector<AptProgress> steps;
            for (int at = 0; at < stream.size(); at += size)
                steps += parser.feed(stream.mid(at, size));
            // The count is checked first because a failed QCOMPARE leaves the function, so at(1)
            // below is not reached with fewer than two steps.
            QCOMPARE(steps.size(), 2);
            QCOMPARE(steps.at(1).package, QStringLiteral("zz-app"));
            // The unfinished last line is part of the text without a further call to say that the
            // stream has ended.
            QCOMPARE(parser.otherText(),
                     QByteArray("E: Sub-process /usr/bin/dpkg returned an error code (1)\nW: no line feed"));
        }
    }

    void progressText_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("shown");
        // The percentage is cut, not rounded: 47.8261 is shown as 47, where rounding would give
        // 48. APT's note of the time left is dropped.
        QTest::newRow("a file of several") << QByteArray("dlstatus:3:47.8261:Retrieving file 3 of 5 (2s remaining)")
                                           << "Downloading: file 3 of 5 (47%)";
        QTest::newRow("a step without its architecture")
            << QByteArray("pmstatus:zz-app:33.3333:Unpacking zz-app (amd64)") << "Unpacking zz-app (33%)";
        // "Preparing" is a step of its own and also the beginning of this one. Were the shorter
        // one taken, "to configure zz-app" would be left where the package's name belongs.
        QTest::newRow("the longer of two steps that begin alike")
            << QByteArray("pmstatus:zz-app:50:Preparing to configure zz-app (amd64)")
            << "Preparing to configure zz-app (50%)";
        QTest::newRow("purged") << QByteArray("pmstatus:zz-app:100:Completely removed zz-app (amd64)")
                                << "Purged zz-app (100%)";
        // A text that matches no known step is shown in APT's own words, with the percentage still
        // added, so an unfamiliar step is not lost.
        QTest::newRow("a step APT may add later, as APT says it")
            << QByteArray("pmstatus:zz-app:40:Noting disappearance of zz-app")
            << "Noting disappearance of zz-app (40%)";
        QTest::newRow("a failure") << QByteArray("pmerror:zz-app:80:subprocess returned error exit status 1")
                                   << "zz-app failed: subprocess returned error exit status 1 (80%)";
    }

    void progressText()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, shown);
        AptProgress progress;
        // The line goes through the real parser first, so these rows also check that the parser's
        // fields are what the text needs. A row whose line is refused fails here, before any
        // wording is compared.
        QVERIFY(AptStatusParser::parseLine(line, &progress));
        QCOMPARE(AptProgressText::line(progress), shown);
    }

    void sourceFailures_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("errors");
        QTest::addColumn<QStringList>("failed"); // "repository|reason"

        // Both streams tell of the same repositories, so their reasons are brought together under
        // one name. For "missing" the reasons differ and are joined with "; ". For "refused" the
        // warning repeats the reason under Err:, which is given once. The N: line and the closing
        // warning about index files name no repository and add no entry.
        QTest::newRow("not found, refused; the good one fetched")
            << "Hit:1 http://127.0.0.1:8080/good ./ InRelease\n"
               "Ign:2 http://127.0.0.1:8080/missing ./ InRelease\n"
               "Err:3 http://127.0.0.1:8080/missing ./ Release\n"
               "  404  Not Found [IP: 127.0.0.1 8080]\n"
               "Err:4 http://127.0.0.1:18778/refused ./ InRelease\n"
               "  Could not connect to 127.0.0.1:18778 (127.0.0.1). - connect (111: Connection refused)\n"
               "Reading package lists...\n"
            << "E: The repository 'http://127.0.0.1:8080/missing ./ Release' does not have a Release file.\n"
               "N: Updating from such a repository can't be done securely, and is therefore disabled by default.\n"
               "W: Failed to fetch http://127.0.0.1:18778/refused/./InRelease  Could not connect to 127.0.0.1:18778 "
               "(127.0.0.1). - connect (111: Connection refused)\n"
               "W: Some index files failed to download. They have been ignored, or old ones used instead.\n"
            << QStringList{"http://127.0.0.1:8080/missing ./|404  Not Found [IP: 127.0.0.1 8080]; "
                           "does not have a Release file.",
                           "http://127.0.0.1:18778/refused ./|Could not connect to 127.0.0.1:18778 (127.0.0.1). - "
                           "connect (111: Connection refused)"};
        // The name is brought to address and suite from two different spellings. "zz-missing/main
        // amd64 Packages" loses its component, architecture and file;
        // ".../other/dists/zz/main/..." is split at /dists/ into the address and "zz". "other" has
        // no Err: line, so its entry comes from the error stream alone.
        QTest::newRow("a trusted repository without its index, by Err: and by address")
            << "Ign:2 http://127.0.0.1:8080/missing zz-missing InRelease\n"
               "  404  Not Found [IP: 127.0.0.1 8080]\n"
               "Ign:3 http://127.0.0.1:8080/missing zz-missing Release\n"
               "  404  Not Found [IP: 127.0.0.1 8080]\n"
               "Err:4 http://127.0.0.1:8080/missing zz-missing/main amd64 Packages\n"
               "  404  Not Found [IP: 127.0.0.1 8080]\n"
            << "E: Failed to fetch http://127.0.0.1:8080/missing/dists/zz-missing/main/binary-amd64/Packages  404  Not "
               "Found [IP: 127.0.0.1 8080]\n"
               "E: Failed to fetch http://127.0.0.1:8080/other/dists/zz/main/binary-amd64/Packages  Connection failed\n"
               "E: Some index files failed to download. They have been ignored, or old ones used instead.\n"
            << QStringList{"http://127.0.0.1:8080/missing zz-missing|404  Not Found [IP: 127.0.0.1 8080]",
                           "http://127.0.0.1:8080/other zz|Connection failed"};
        QTest::newRow("a flat repository") << "Err:2 http://127.0.0.1:8080/flat ./ Packages\n  404  Not Found\n"
                                           << QString() << QStringList{"http://127.0.0.1:8080/flat ./|404  Not Found"};
        // The GPG warning says again what stands under Err:, so that reason appears once, and the
        // last line adds "is not signed." after it. The Get: line before it does not make the
        // repository count as fetched.
        QTest::newRow("a signature that cannot be checked")
            << "Get:1 http://deb.example.org/debian bookworm InRelease [1,234 B]\n"
               "Err:1 http://deb.example.org/debian bookworm InRelease\n"
               "  The following signatures couldn't be verified because the public key is not available: "
               "NO_PUBKEY 0123456789ABCDEF\n"
            << "W: GPG error: http://deb.example.org/debian bookworm InRelease: The following signatures couldn't be "
               "verified because the public key is not available: NO_PUBKEY 0123456789ABCDEF\n"
               "E: The repository 'http://deb.example.org/debian bookworm InRelease' is not signed.\n"
            << QStringList{"http://deb.example.org/debian bookworm|The following signatures couldn't be verified "
                           "because the public key is not available: NO_PUBKEY 0123456789ABCDEF; is not signed."};
        // An error that concerns no repository is still reported, with an empty name before the
        // "|", so that the user learns why nothing was fetched.
        QTest::newRow("a message about no repository")
            << "Reading package lists...\n"
            << "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt)\n"
            << QStringList{"|Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt)"};
        QTest::newRow("all fetched") << "Hit:1 http://deb.example.org/debian bookworm InRelease\n"
                                        "Reading package lists...\n"
                                     << QString() << QStringList();
    }

    void sourceFailures()
    {
        QFETCH(QString, output);
        QFETCH(QString, errors);
        QFETCH(QStringList, failed);
        QStringList found;
        // Name and reason are joined into one string, so a single comparison of the lists covers
        // the names, the reasons, their number and their order.
        for (const AptSourceFailures::Failure &failure : AptSourceFailures::parse(output, errors))
            found << failure.repository + QLatin1Char('|') + failure.reason;
        QCOMPARE(found, failed);
    }

    // Each step reaches the caller as it comes; the outcome says per package what dpkg did
    // and what failed, and APT's own message without the status lines around it.
    void runFollowedPerPackage()
    {
        // The file is empty because the script only asks whether it exists.
        QVERIFY(TestFiles::write(record("plugin-fails"), ""));
        QVector<AptProgress> steps;
        const AptOutcome outcome =
            removeBoth(paths("authorised"), [&](const AptProgress &progress) { steps << progress; }, {});
        QCOMPARE(int(outcome.kind), int(AptOutcome::Kind::Failed));
        // zz-base got its "Removed" line before the failure, while zz-plugin has nothing but its
        // pmerror; so the first is done and the second is a failure, although the run as a whole
        // failed.
        QCOMPARE(outcome.done, QStringList{"zz-base"});
        QCOMPARE(outcome.failures,
                 QStringList{"zz-plugin: subprocess installed pre-removal script returned error exit status 1"});
        QCOMPARE(outcome.message, QStringLiteral("E: Sub-process /usr/bin/dpkg returned an error code (1)"));
        // The script writes six status lines on this path: two of the download, the start of dpkg,
        // two of zz-base and the pmerror. The E: line after them is a message and no step, which
        // is why the last step is the error.
        QVERIFY(steps.size() >= 6);
        QCOMPARE(steps.first(), step(AptProgress::Phase::Download, QString(), 0, "Retrieving file 1 of 2"));
        QCOMPARE(steps.last().phase, AptProgress::Phase::Error);
        QVERIFY(TestFiles::read(record("args")).contains("|-o|APT::Status-Fd=2|remove|zz-base|"));
    }

    // Cancelled while it downloads: apt-get gets Ctrl+C (through the privileged program, as
    // kill() could not reach it there) and nothing changes. Once dpkg runs a cancel waits for
    // its end, which is no cancel.
    void cancel_data()
    {
        QTest::addColumn<AptProgress::Phase>("cancelAt");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("interrupted");
        QTest::addColumn<bool>("changed");
        // The two rows differ in the phase at which the user cancels. In the first the script ends
        // in its trap, before it writes "changed"; in the second it runs to its end and the
        // outcome is Done, although a cancel was asked for.
        QTest::newRow("while downloading")
            << AptProgress::Phase::Download << int(AptOutcome::Kind::Cancelled) << true << false;
        QTest::newRow("once dpkg runs") << AptProgress::Phase::Install << int(AptOutcome::Kind::Done) << false << true;
    }

    void cancel()
    {
        QFETCH(AptProgress::Phase, cancelAt);
        QFETCH(int, kind);
        QFETCH(bool, interrupted);
        QFETCH(bool, changed);
        // The hold must exist before the run starts. It keeps apt-get at its first file, so that
        // the cancel surely falls into the download and not after it.
        QVERIFY(TestFiles::write(record("download-hold"), ""));
        bool cancelled = false;
        QElapsedTimer timer;
        timer.start();
        const AptOutcome outcome = removeBoth(
            paths("authorised"),
            [&](const AptProgress &progress) {
                // The callback sets the flag and the cancel function only reports it, so the run
                // learns of the cancel when it next asks. Once set, the flag stays set through the
                // later steps. In the Install row the first download step takes the hold away; in
                // the Download row it stays, and only the interrupt can end the run early.
                if (progress.phase == cancelAt)
                    cancelled = true;
                // the download would wait for its hold to go
                if (cancelAt == AptProgress::Phase::Install)
                    QFile::remove(record("download-hold"));
            },
            [&] { return cancelled; });
        QCOMPARE(int(outcome.kind), kind);
        // For the row once dpkg runs, this checks that no interrupt was sent at all, and not
        // merely that the script got through one.
        QCOMPARE(QFileInfo::exists(record("interrupted")), interrupted);
        QCOMPARE(QFileInfo::exists(record("changed")), changed);
        // ended by the interrupt, not by the stand-in's own ten seconds
        QVERIFY2(timer.elapsed() < 8000, qPrintable(QString::number(timer.elapsed())));
    }

    // A privileged program that asks for a password on the terminal (pkexec without the
    // desktop's agent) would wait for ever: nobody types there. It is interrupted.
    void promptOnTerminalIsInterrupted()
    {
        QElapsedTimer timer;
        timer.start();
        // The cancel function always says no, so the end must come from the run itself noticing
        // the prompt.
        const AptOutcome outcome = removeBoth(paths("asks-on-terminal"), {}, [] { return false; });
        // Nobody could be asked: no refusal of the user's, and what it asked is in the details.
        QCOMPARE(int(outcome.kind), int(AptOutcome::Kind::AuthorizationUnavailable));
        QVERIFY2(outcome.message.startsWith(QStringLiteral("Password:")), qPrintable(outcome.message));
        // The script passes control to apt-get only after it has read a password. With no args
        // file, apt-get was never started.
        QVERIFY(!QFileInfo::exists(record("args")));
        QVERIFY2(timer.elapsed() < 8000, qPrintable(QString::number(timer.elapsed())));
    }

    // Fetching the lists names each repository that failed with APT's reason.
    void fetchListsNamesFailedRepositories()
    {
        QVERIFY(TestFiles::write(record("update.out"), "Hit:1 http://127.0.0.1:8080/good ./ InRelease\n"
                                                       "Err:2 http://127.0.0.1:8080/gone ./ Release\n"
                                                       "  404  Not Found [IP: 127.0.0.1 8080]\n"));
        // The error stream mixes a status line with APT's error, as the real one does with the
        // status on descriptor 2. The status line must not turn up among the failures.
        QVERIFY(TestFiles::write(record("update.err"),
                                 "dlstatus:1:0.0000:Retrieving file 1 of 2\n"
                                 "E: The repository 'http://127.0.0.1:8080/gone ./ Release' does not have a Release "
                                 "file.\n"));
        // The listing is empty and no callbacks are given: fetching the lists removes nothing and
        // the script's update branch asks no question, so there is nothing to confirm.
        const AptOutcome outcome = AptRun::execute(paths("authorised"), AptTask::update(), {}, {}, {});
        QCOMPARE(int(outcome.kind), int(AptOutcome::Kind::Failed));
        // The failure is put together from both streams: the 404 stands in the output and the lack
        // of a Release file in the errors. The repository fetched with Hit: is not named.
        QCOMPARE(outcome.failures, QStringList{"http://127.0.0.1:8080/gone ./: 404  Not Found [IP: 127.0.0.1 8080]; "
                                               "does not have a Release file."});
        QVERIFY(TestFiles::read(record("args")).endsWith("|-o|APT::Status-Fd=2|update|"));
    }
};

// The tests need an event loop but no display, so this main makes a QCoreApplication. The class is
// defined in a .cpp file with Q_OBJECT, hence the moc output included below it.
QTEST_GUILESS_MAIN(TestAptProgress)
#include "tst_aptprogress.moc"
