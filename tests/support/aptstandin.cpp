// SPDX-License-Identifier: GPL-3.0-or-later
#include "aptstandin.h"

#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Writes shell scripts that play apt-get, dpkg and pkexec, and exchanges plain files in one folder
// with them. write() must come first, as it makes the folder and the scripts; the setters then
// leave plans, outputs and switches there, which a script looks up only while it runs, so a test
// can change them between runs. On their side the scripts append calls and answers to files that
// privilegedCalls() and answers() read back through lines(). A missing file reads as an empty
// list, and so do blank lines.
QStringList lines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

bool AptStandIn::write(const QString &dir, const QString &statusFile)
{
    // Both paths are pasted between single quotes in the scripts, so neither may contain a single
    // quote itself.
    const QByteArray rec = QFile::encodeName(dir);
    // After the options and "-s", the bare shift drops the verb, which leaves the package name in
    // $1 for the error message alone; what is removed comes from the plan. With the plan line
    // "zz-a 1.0" a simulation prints "Remv zz-a [1.0]" and exits before any question. A real run
    // filters the status file by paragraphs in awk: the names are padded with spaces, so that
    // "zz-a" does not also match "zz-a-b". The result goes to a ".new" file and is moved over the
    // old one, so a reader never meets half a status file.
    const QByteArray aptGet =
        "#!/bin/sh\n"
        "rec='"
        + rec
        + "'\n"
          "status='"
        + QFile::encodeName(statusFile)
        + "'\n"
          "while [ \"$1\" = -o ]; do shift 2; done\n"
          "if [ \"$1\" = update ]; then\n"
          "  echo 'dlstatus:1:0.0000:Retrieving file 1 of 2' >&2\n"
          "  while [ -e \"$rec/hold\" ]; do sleep 0.05; done\n"
          "  cat \"$rec/update.out\" 2>/dev/null; cat \"$rec/update.err\" >&2 2>/dev/null\n"
          "  exit \"$(cat \"$rec/update.rc\" 2>/dev/null || echo 0)\"\n"
          "fi\n"
          "sim=; [ \"$1\" = -s ] && { sim=1; shift; }\n"
          "shift\n"
          "plan=\"$rec/plan\"\n"
          "[ -z \"$sim\" ] && [ -e \"$rec/plan-at-run\" ] && plan=\"$rec/plan-at-run\"\n"
          "if [ ! -s \"$plan\" ]; then echo \"E: Unable to locate package $1\" >&2; exit 100; fi\n"
          "echo 'Reading package lists...'\n"
          "echo 'The following packages will be REMOVED:'\n"
          "while read p v; do echo \"   $p ($v)\"; done < \"$plan\"\n"
          "echo \"0 upgraded, 0 newly installed, $(wc -l < \"$plan\") to remove and 0 not upgraded.\"\n"
          "if [ -n \"$sim\" ]; then while read p v; do echo \"Remv $p [$v]\"; done < \"$plan\"; exit 0; fi\n"
          "printf 'Do you want to continue? [Y/n] '\n"
          "read answer; echo \"$answer\" >> \"$rec/answers\"\n"
          "[ \"$answer\" = Y ] || { echo Abort.; exit 1; }\n"
          // dpkg's question of a changed configuration file, through APT's terminal
          "if [ -s \"$rec/conffile\" ]; then\n"
          "  conf=$(cat \"$rec/conffile\")\n"
          "  printf \"Setting up zz-base (1.0) ...\\r\\n\\r\\nConfiguration file '%s'\\r\\n ==> Modified (by you or by "
          "a"
          " script) since installation.\\r\\n The default action is to keep your current version.\\r\\n"
          "*** %s (Y/I/N/O/D/Z) [default=N] ? \" \"$conf\" \"${conf##*/}\"\n"
          "  read reply || { echo 'dpkg: error: end of file on stdin at conffile prompt' >&2; exit 1; }\n"
          "  echo \"$reply\" >> \"$rec/answers\"\n"
          "fi\n"
          // a maintainer script's debconf question, with a database of the test's
          "if [ -e \"$rec/debconfrc\" ] && [ -n \"$DEBCONF_PIPE\" ]; then\n"
          "  DEBCONF_SYSTEMRC=\"$rec/debconfrc\" sh " AM_TEST_DATA_DIR
          "/removal/debconf/zz-ask.config \"$rec/debconf\"\n"
          "fi\n"
          "while [ -e \"$rec/hold\" ]; do sleep 0.05; done\n"
          "names=\" $(cut -d' ' -f1 \"$plan\" | tr '\\n' ' ') \"\n"
          "awk -v names=\"$names\" 'BEGIN { RS = \"\"; ORS = \"\\n\\n\" }"
          " { n = $0; sub(/^Package: /, \"\", n); sub(/\\n.*/, \"\", n); if (index(names, \" \" n \" \") == 0) print }'"
          " \"$status\" > \"$status.new\" && mv \"$status.new\" \"$status\"\n"
          "while read p v; do echo \"Removing $p ($v) ...\"; done < \"$plan\"\n";
    // dpkg --configure -a: every unfinished package of the status file is installed then,
    // unless the test made it fail as a maintainer script does.
    const QByteArray dpkg =
        "#!/bin/sh\n"
        "[ \"$1 $2 $#\" = '--configure -a 2' ] || { echo \"dpkg stand-in: $*\" >&2; exit 2; }\n"
        "if [ -e '"
        + rec
        + "/dpkg-fails' ]; then\n"
          "  echo 'dpkg: error processing package zz-tool-a (--configure):' >&2\n"
          "  echo ' installed zz-tool-a package post-installation script subprocess returned error exit status 1' >&2\n"
          "  exit 1\n"
          "fi\n"
          // a package's configuration that asks debconf, with a database of the test's
          "if [ -e '"
        + rec
        + "/debconfrc' ] && [ -n \"$DEBCONF_PIPE\" ]; then\n"
          "  DEBCONF_SYSTEMRC='"
        + rec + "/debconfrc' sh " AM_TEST_DATA_DIR "/removal/debconf/zz-ask.config '" + rec
        + "/debconf'\n"
          "fi\n"
          "sed -E 's/^(Status: [a-z]+ [a-z]+) (half-installed|unpacked|half-configured|triggers-awaited|"
          "triggers-pending)$/\\1 installed/' '"
        + QFile::encodeName(statusFile) + "' > '" + QFile::encodeName(statusFile) + ".new' && mv '"
        + QFile::encodeName(statusFile) + ".new' '" + QFile::encodeName(statusFile) + "'\n";
    // printf repeats its format for each argument: "apt-get remove zz-a" becomes the line
    // "apt-get|remove|zz-a|". The line is appended before the command starts, so failed and
    // dismissed calls are recorded too, and calls of several runs add up.
    const QByteArray record = "printf '%s|' \"$@\" >> '" + rec + "/calls'; echo >> '" + rec + "/calls'\n";
    // The bin folder has to exist before the scripts go into it, and the first failure stops the
    // chain. The authorised script uses exec, so the caller gets the command's own exit code; a
    // bare "apt-get" is looked up in PATH there, where binDir() must come first.
    return QDir().mkpath(binDir(dir)) && TestFiles::write(binDir(dir) + QStringLiteral("/apt-get"), aptGet, true)
           && TestFiles::write(binDir(dir) + QStringLiteral("/dpkg"), dpkg, true)
           && TestFiles::write(authorised(dir), "#!/bin/sh\n" + record + "exec \"$@\"\n", true)
           && TestFiles::write(
               dismissed(dir),
               "#!/bin/sh\n" + record
                   + "echo 'Error executing command as another user: Request dismissed' >&2\nexit 126\n",
               true);
}

bool AptStandIn::setPlan(const QString &dir, const QStringList &packages)
{
    // The final newline matters: the script counts packages with "wc -l" and reads them with
    // "while read", and both would miss an unterminated last line. Two packages give "2 to remove"
    // only because of it.
    return TestFiles::write(dir + QStringLiteral("/plan"), packages.join(QLatin1Char('\n')).toUtf8() + '\n', false);
}

bool AptStandIn::setUpdate(const QString &dir, const QByteArray &output, const QByteArray &errors, int exitCode)
{
    // The script prints these only once the hold file is gone; without an update.rc it exits with
    // 0.
    return TestFiles::write(dir + QStringLiteral("/update.out"), output, false)
           && TestFiles::write(dir + QStringLiteral("/update.err"), errors, false)
           && TestFiles::write(dir + QStringLiteral("/update.rc"), QByteArray::number(exitCode), false);
}

// Only a real run looks at this file, so a test can let the plan change after the simulation. Once
// written it stays in force, and a later setPlan() alters simulations only.
bool AptStandIn::setPlanAtRun(const QString &dir, const QStringList &packages)
{
    return TestFiles::write(dir + QStringLiteral("/plan-at-run"), packages.join(QLatin1Char('\n')).toUtf8() + '\n',
                            false);
}

QStringList AptStandIn::privilegedCalls(const QString &dir)
{
    // The window's runs start apt-get through env with debconf's front end and its socket,
    // a path of each run's own: the calls are compared from apt-get on.
    static const QRegularExpression debconf(QStringLiteral("^env\\|DEBIAN_FRONTEND=[a-z]+\\|(DEBCONF_PIPE=[^|]*\\|)?"));
    QStringList calls = lines(dir + QStringLiteral("/calls"));
    // The pattern is anchored at the start, so
    // "env|DEBIAN_FRONTEND=passthrough|DEBCONF_PIPE=/tmp/s|apt-get|" becomes "apt-get|" while
    // calls without that prefix stay as they are.
    for (QString &call : calls)
        call.remove(debconf);
    return calls;
}

bool AptStandIn::setDebconf(const QString &dir)
{
    const QByteArray rec = QFile::encodeName(dir);
    // The presence of this file is also the switch for the question, in apt-get and dpkg alike,
    // but they ask only when DEBCONF_PIPE is set as well. Blank lines separate the stanzas.
    return TestFiles::write(dir + QStringLiteral("/debconfrc"),
                            "Config: configdb\nTemplates: templatedb\n\nName: configdb\nDriver: File\nFilename: " + rec
                                + "/config.dat\n\nName: templatedb\nDriver: File\nFilename: " + rec
                                + "/templates.dat\n",
                            false);
}

QStringList AptStandIn::answers(const QString &dir)
{
    // APT's answer and the reply about the configuration file share this file in the order they
    // were asked, such as "Y" then "N".
    return lines(dir + QStringLiteral("/answers"));
}

QString AptStandIn::removalCall(const QString &name)
{
    // Compared as a whole with a recorded line, hence the bar after the last argument too; a
    // change in the program's options or their order has to be repeated here.
    return QStringLiteral(
               "apt-get|-o|APT::Get::Assume-Yes=false|-o|APT::Get::Assume-No=false|-o|quiet=0|"
               "-o|APT::Get::Show-Upgraded=true|-o|APT::Get::Show-Versions=true|-o|APT::Status-Fd=2|remove|%1|")
        .arg(name);
}
