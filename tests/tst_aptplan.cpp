// SPDX-License-Identifier: GPL-3.0-or-later
// What APT's output says a task does: the plan read from recorded simulations, the lists
// read before its question, the answer given to it, and the review of a plan's packages.
#include "apt/aptplan.h"
#include "apt/aptrun.h"
#include "apt/planreview.h"
#include "records/apttask.h"

#include <QtTest>

namespace {

// Gives an empty string when the recording can't be opened, so a mistyped name shows up as empty
// output; simulation() checks for that before it parses. AM_TEST_DATA_DIR has to be a string
// literal, since it is joined to the path at compile time.
QString fixture(const QString &name)
{
    QFile file(QStringLiteral(AM_TEST_DATA_DIR "/apt/") + name + QStringLiteral(".txt"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// "name from>to" for each change, so that a table row can spell out a whole list.
QStringList described(const QVector<AptPlan::Change> &changes)
{
    // A version that doesn't apply leaves its side empty: a removal reads "zz-base 1.0>", a new
    // package "zz-extra >1.0". The order of the plan is kept, so the tables that use this pin the
    // order as well as the content.
    QStringList texts;
    for (const AptPlan::Change &change : changes)
        texts << QStringLiteral("%1 %2>%3").arg(change.name, change.fromVersion, change.toVersion);
    return texts;
}

// The output of a real run up to its question, as the run sees it while APT waits.
QString untilQuestion(const QString &output)
{
    // The blank after the bracket belongs to the question: APT waits with the cursor behind it,
    // and the cut below keeps it. Text without the question comes back whole, and
    // answerAtTheQuestion() then has its own check that a question ends it.
    const QString question = QStringLiteral("[Y/n] ");
    const int at = output.indexOf(question);
    return at < 0 ? output : output.left(at + question.size());
}

// The lists as APT prints them without versions.
AptPlan::Listing namesOnly(AptPlan::Listing listing)
{
    // Works through pointers to the members of the by-value parameter, so the caller's listing
    // keeps its versions. The held list is not among the four and passes through unchanged.
    for (QStringList *list : {&listing.removed, &listing.installed, &listing.upgraded, &listing.downgraded}) {
        for (QString &entry : *list)
            entry = AptPlan::entryName(entry);
    }
    return listing;
}

// Five lists of one type go in by position: removed, installed, upgraded, downgraded, held.
// Swapped arguments would still compile, so a row that needs a later list spells out the empty
// ones before it, as in listing({}, {}, {}, {"zz-base"}).
AptPlan::Listing listing(QStringList removed, QStringList installed = {}, QStringList upgraded = {},
                         QStringList downgraded = {}, QStringList held = {})
{
    return {removed, installed, upgraded, downgraded, held};
}

} // namespace

// Qt Test runs a slot once for each row that the slot of the same name with _data has added, and
// QFETCH finds a value by its column's name and type, so both sides must change together. The
// class holds no data, so no test depends on another having run first.
class TestAptPlan : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void simulation_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QStringList>("removed");
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QStringList>("upgraded");
        QTest::addColumn<QStringList>("downgraded");
        QTest::addColumn<bool>("confirmable");

        // The dependent stands before the package it depends on because the plan keeps this order;
        // "zz-base" first would fail the comparison.
        QTest::newRow("a dependent goes along")
            << "remove-with-dependent" << QStringList{"zz-plugin 1.0>", "zz-base 1.0>"} << QStringList()
            << QStringList() << QStringList() << true;
        QTest::newRow("one package") << "remove-one" << QStringList{"zz-plugin 1.0>"} << QStringList() << QStringList()
                                     << QStringList() << true;
        // The removal of bash is still read into the plan, yet the plan can't be confirmed: having
        // something to change is not enough for isConfirmable().
        QTest::newRow("essential") << "remove-essential" << QStringList{"bash 5.2.15-2+b8>"} << QStringList()
                                   << QStringList() << QStringList() << false;
        // This row and the next two expect four empty lists and no confirmation; what tells the
        // three cases apart is checked in refusals().
        QTest::newRow("not installed") << "remove-not-installed" << QStringList() << QStringList() << QStringList()
                                       << QStringList() << false;
        QTest::newRow("unknown package") << "remove-unknown" << QStringList() << QStringList() << QStringList()
                                         << QStringList() << false;
        QTest::newRow("unresolvable") << "remove-broken" << QStringList() << QStringList() << QStringList()
                                      << QStringList() << false;
        // One task can fill several lists: zz-base goes from 1.0 to 0.9, and zz-plugin, which
        // nobody named, is removed along with it.
        QTest::newRow("downgrade removes a dependent")
            << "install-downgrade" << QStringList{"zz-plugin 1.0>"} << QStringList() << QStringList()
            << QStringList{"zz-base 1.0>0.9"} << true;
        QTest::newRow("upgrades and a new package")
            << "install-upgrade-and-new" << QStringList() << QStringList{"zz-extra >1.0"}
            << QStringList{"zz-base 1.0>2.0", "zz-plugin 1.0>2.0"} << QStringList() << true;
        QTest::newRow("new package") << "install-new" << QStringList() << QStringList{"zz-third >1.0"} << QStringList()
                                     << QStringList() << true;
        // The words "shown-versions" in a recording's name are more than a label: simulation()
        // looks for them and then compares the printed lists with their versions too.
        QTest::newRow("purge, versions shown")
            << "purge-shown-versions"
            << QStringList{"dde-qt5integration 5.5.23-1+b4>",   "libdtkwidget-dev 5.5.48-1+b3>",
                           "libqt5svg5-dev 5.15.8-3>",          "libqt5xdg3 3.10.0-2+b2>",
                           "libqt5xdgiconloader3 3.10.0-2+b2>", "libqt5svg5 5.15.8-3>"}
            << QStringList() << QStringList() << QStringList() << true;
        // Of a package removed with its configuration left, "Purg" names no version: the list does.
        QTest::newRow("purge of what a removal left, versions shown")
            << "purge-config-files-shown-versions" << QStringList{"zz-conf 1.0>"} << QStringList() << QStringList()
            << QStringList() << true;
        QTest::newRow("upgrades, versions shown")
            << "install-shown-versions" << QStringList() << QStringList()
            << QStringList{"curl 7.88.1-10+deb12u14>7.88.1-10+deb12u15",
                           "libcurl4 7.88.1-10+deb12u14>7.88.1-10+deb12u15",
                           "libcurl3-gnutls 7.88.1-10+deb12u14>7.88.1-10+deb12u15",
                           "libcurl3-nss 7.88.1-10+deb12u14>7.88.1-10+deb12u15"}
            << QStringList() << true;
    }

    void simulation()
    {
        QFETCH(QString, fixture);
        QFETCH(QStringList, removed);
        QFETCH(QStringList, installed);
        QFETCH(QStringList, upgraded);
        QFETCH(QStringList, downgraded);
        QFETCH(bool, confirmable);
        // The fetched variable hides the function of the same name, so the leading :: is needed to
        // reach the function.
        const QString output = ::fixture(fixture);
        // Several rows expect empty lists and no confirmation, which a recording that failed to
        // load might satisfy as well; this stops such a row from passing for the wrong reason.
        QVERIFY(!output.isEmpty());
        const AptPlan plan = AptPlan::parse(output);
        QCOMPARE(described(plan.removed), removed);
        QCOMPARE(described(plan.installed), installed);
        QCOMPARE(described(plan.upgraded), upgraded);
        QCOMPARE(described(plan.downgraded), downgraded);
        QCOMPARE(plan.isConfirmable(), confirmable);
        // the simulation's lists say the same as its Inst and Remv lines, versions too where shown
        const AptPlan::Listing listed = AptPlan::parseListing(output);
        // Where the recording prints versions, the two readings must agree in full. The comparison
        // after this one strips both sides to names, because plan.listing() can carry versions
        // that the other recordings don't print in their lists.
        if (fixture.contains(QLatin1String("shown-versions")))
            QCOMPARE(listed, plan.listing());
        QCOMPARE(namesOnly(listed), namesOnly(plan.listing()));
    }

    // A refusal can be told in three places, and each row fills exactly one of them: the essential
    // packages, the error text or the notes. The others must come out empty, so a reason that
    // lands in the wrong place fails too.
    void refusals_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QStringList>("essential");
        QTest::addColumn<QString>("error"); // a pattern
        QTest::addColumn<QStringList>("notes");

        QTest::newRow("essential") << "remove-essential" << QStringList{"bash"} << QString() << QStringList();
        // Asking to remove what isn't installed is no error to APT: the reason arrives as a note,
        // and the error stays empty.
        QTest::newRow("not installed") << "remove-not-installed" << QStringList() << QString()
                                       << QStringList{"Package 'zz-base' is not installed, so not removed"};
        // Anchored at both ends, so the error has to be this one line with nothing from the rest
        // of the output around it.
        QTest::newRow("unknown") << "remove-unknown" << QStringList()
                                 << "^E: Unable to locate package zelk-no-such-package$" << QStringList();
        // The error must begin with the paragraph on unmet dependencies and go on to the "E:"
        // line, since that line alone doesn't say which package is the trouble. The ".*" between
        // them crosses line ends, which the match option in refusals() allows.
        QTest::newRow("unresolvable, with the reason")
            << "remove-broken" << QStringList()
            << "^The following packages have unmet dependencies:\n dash : Depends: dpkg .*\n.*"
               "\nE: Error, pkgProblemResolver::Resolve generated breaks"
            << QStringList();
    }

    void refusals()
    {
        QFETCH(QString, fixture);
        QFETCH(QStringList, essential);
        QFETCH(QString, error);
        QFETCH(QStringList, notes);
        const AptPlan plan = AptPlan::parse(::fixture(fixture));
        QCOMPARE(plan.essential, essential);
        // An empty pattern would match any text, so a row that expects no error is compared
        // exactly instead.
        if (error.isEmpty())
            QCOMPARE(plan.error, QString());
        else
            QVERIFY2(
                QRegularExpression(error, QRegularExpression::DotMatchesEverythingOption).match(plan.error).hasMatch(),
                qPrintable(plan.error));
        QCOMPARE(plan.notes, notes);
    }

    // Every package of a long removal, each with its version, and no name from the lists of
    // what is only information (no longer required).
    void longRemoval()
    {
        const AptPlan plan = AptPlan::parse(fixture(QStringLiteral("remove-many")));
        QCOMPARE(plan.removed.size(), 46);
        QCOMPARE(plan.listing().removed.size(), 46);
        const AptPlan::Listing names = namesOnly(plan.listing());
        // This recording's lists carry no versions, so the plan's side is stripped to names before
        // the two are compared.
        QCOMPARE(AptPlan::parseListing(fixture(QStringLiteral("remove-many"))), names);
        QVERIFY(names.removed.contains(QStringLiteral("libqt5core5a")));
        QVERIFY(!names.removed.contains(QStringLiteral("qtchooser")));
        // A removal line has its version in brackets, as in "Remv zz-base [1.0]"; the plan must
        // hold "1.0", neither empty nor with the closing bracket left on.
        for (const AptPlan::Change &change : plan.removed)
            QVERIFY2(!change.fromVersion.isEmpty() && !change.fromVersion.contains(QLatin1Char(']')),
                     qPrintable(change.name));
    }

    // The lists of a real run, read at its question, and what it is answered.
    void answerAtTheQuestion_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<AptPlan::Listing>("confirmed");
        QTest::addColumn<QByteArray>("answer");

        QTest::newRow("as confirmed") << "real-remove-answered-no" << listing({"zz-base", "zz-plugin"})
                                      << QByteArray("Y\n");
        // This row and the next show that the lists must be equal, not that one may contain the
        // other: a package too many and a package too few both get a no.
        QTest::newRow("a package more than confirmed")
            << "real-remove-answered-no" << listing({"zz-base"}) << QByteArray("n\n");
        QTest::newRow("a package less than confirmed")
            << "real-remove-answered-no" << listing({"zz-base", "zz-plugin", "zz-third"}) << QByteArray("n\n");
        QTest::newRow("install as confirmed")
            << "real-install-answered-no" << listing({}, {"zz-extra"}, {"zz-base", "zz-plugin"}) << QByteArray("Y\n");
        // The same three names as in the row before, but with the two upgrades confirmed as new
        // packages. The kind of change counts, not just the name.
        QTest::newRow("upgrade confirmed as new")
            << "real-install-answered-no" << listing({}, {"zz-base", "zz-extra", "zz-plugin"}) << QByteArray("n\n");
        QTest::newRow("downgrade as confirmed")
            << "real-downgrade-answered-no" << listing({"zz-plugin"}, {}, {}, {"zz-base"}) << QByteArray("Y\n");
        QTest::newRow("downgrade without the removal it brings")
            << "real-downgrade-answered-no" << listing({}, {}, {}, {"zz-base"}) << QByteArray("n\n");
        // The form in which a listing's entry carries an upgrade: the name, then "(old => new)".
        // The whole entry is compared as text, so the blanks matter.
        const QString from = QStringLiteral(" (7.88.1-10+deb12u14 => 7.88.1-10+deb12u15)");
        const QStringList upgrades{"curl" + from, "libcurl3-gnutls" + from, "libcurl3-nss" + from, "libcurl4" + from};
        QTest::newRow("versions as confirmed")
            << "real-upgrade-versions-answered-no" << listing({}, {}, upgrades) << QByteArray("Y\n");
        QStringList newer = upgrades;
        // Differs from the recording in one digit of curl's target, u16 instead of u15, and that
        // is enough for a no.
        newer[0] = QStringLiteral("curl (7.88.1-10+deb12u14 => 7.88.1-10+deb12u16)");
        QTest::newRow("a version published after the plan")
            << "real-upgrade-versions-answered-no" << listing({}, {}, newer) << QByteArray("n\n");
        // Here and in the next row the upgrades are identical; the held list alone turns the
        // answer from yes to no.
        QTest::newRow("held, and confirmed so")
            << "real-held-upgrade-answered-no" << listing({}, {}, upgrades, {}, {"curl"}) << QByteArray("Y\n");
        QTest::newRow("put on hold after the plan")
            << "real-held-upgrade-answered-no" << listing({}, {}, upgrades) << QByteArray("n\n");
        // APT lists what goes with its candidate version; the plan has the installed one.
        QTest::newRow("removal of an upgradable package")
            << "real-remove-upgradable-answered-no" << listing({"zz-app (1.0)", "zz-lib (1.0)"}) << QByteArray("Y\n");
        QTest::newRow("removal with one more package going")
            << "real-remove-upgradable-answered-no" << listing({"zz-app (1.0)"}) << QByteArray("n\n");
        // The recording is the one that "versions as confirmed" accepts, but the versions are
        // taken off the confirmed side. Names by themselves don't confirm an upgrade whose
        // versions APT shows.
        QTest::newRow("the names alone confirmed")
            << "real-upgrade-versions-answered-no" << listing({}, {}, namesOnly(listing({}, {}, upgrades)).upgraded)
            << QByteArray("n\n");
    }

    void answerAtTheQuestion()
    {
        QFETCH(QString, fixture);
        QFETCH(AptPlan::Listing, confirmed);
        QFETCH(QByteArray, answer);
        // The recorded runs go on past the question, while a live run has to answer with nothing
        // after it; the cut restores that moment.
        const QString output = untilQuestion(::fixture(fixture));
        QVERIFY(AptPlan::endsWithYesNoQuestion(output));
        QCOMPARE(AptRun::answer(output, confirmed), answer);
        // nothing is answered before the question is complete
        QCOMPARE(AptRun::answer(output.left(output.size() - 3), confirmed), QByteArray());
    }

    // APT's typed-phrase question for essential packages is always refused.
    void essentialPhraseRefused()
    {
        const QString output = QStringLiteral(
            "The following packages will be REMOVED:\n  bash\nWARNING: The following essential packages will be "
            "removed.\nThis should NOT be done unless you know exactly what you are doing!\n  bash\n"
            "0 upgraded, 0 newly installed, 1 to remove and 0 not upgraded.\nYou are about to do something potentially "
            "harmful.\nTo continue type in the phrase 'Yes, do as I say!'\n ?] ");
        // The confirmed listing names exactly the package APT removes, so the no comes from the
        // kind of question and not from a difference in the lists.
        QCOMPARE(AptRun::answer(output, listing({"bash"})), QByteArray("n\n"));
    }

    void tasks_data()
    {
        QTest::addColumn<AptTask>("task");
        QTest::addColumn<bool>("valid");
        QTest::newRow("removal") << AptTask::remove("zz-base") << true;
        // A colon is allowed in a name to give the architecture, and in the next install row in a
        // version to give the epoch.
        QTest::newRow("removal of another architecture") << AptTask::remove("libc6:i386") << true;
        QTest::newRow("purge") << AptTask{"purge", {"zz-base"}} << true;
        QTest::newRow("install of a version with an epoch") << AptTask{"install", {"vim=2:9.0.1378-2"}} << true;
        QTest::newRow("install of a version with a tilde") << AptTask{"install", {"zz-base=1.0~rc1-1"}} << true;
        // A version is accepted on an install, but a removal takes bare names.
        QTest::newRow("a version on a removal") << AptTask{"remove", {"zz-base=1.0"}} << false;
        // A leading dash would make apt-get read the entry as an option instead of a package; the
        // next row holds the same rule for what follows the "=".
        QTest::newRow("an option as package") << AptTask::remove("-oAPT::Get::Purge=1") << false;
        QTest::newRow("an option as version") << AptTask{"install", {"zz-base=-y"}} << false;
        QTest::newRow("a blank in the version") << AptTask{"install", {"zz-base=1.0 bash"}} << false;
        // Whether names are required depends on the verb: a removal without one is invalid, and so
        // is autoremove with one.
        QTest::newRow("no package") << AptTask{"remove", {}} << false;
        QTest::newRow("autoremove names nothing") << AptTask{"autoremove", {"zz-base"}} << false;
        QTest::newRow("autoremove") << AptTask::autoremove() << true;
        QTest::newRow("full upgrade") << AptTask::fullUpgrade() << true;
        QTest::newRow("upgrade of one named") << AptTask{"upgrade", {"zz-app"}} << false;
        QTest::newRow("update") << AptTask::update() << true;
        QTest::newRow("unknown verb") << AptTask{"dist-upgrade", {}} << false;
        // A batch mixes its kinds by the form of the entry: a plain name, a name with architecture
        // and version, and a trailing "-" that marks a removal.
        QTest::newRow("a batch") << AptTask::changes({"zz-lib", "zz-app:amd64=2.0", "zz-old-"}) << true;
        QTest::newRow("aptitude's purge suffix") << AptTask::changes({"zz-conf_"}) << false;
        // A package file is accepted by its absolute path. The rows after it refuse a relative
        // path, a path that climbs through "..", and a file given to a purge.
        QTest::newRow("a package file") << AptTask::changes({"/home/u/Desktop/zz-app_2.0_all.deb"}) << true;
        QTest::newRow("a relative package file") << AptTask::changes({"./zz-app_2.0_all.deb"}) << false;
        QTest::newRow("a package file with dots") << AptTask::changes({"/tmp/../etc/x.deb"}) << false;
        QTest::newRow("a package file in a removal") << AptTask::purge({"/tmp/x.deb"}) << false;
        // With the removal mark taken off, no name is left.
        QTest::newRow("a removal mark alone") << AptTask::changes({"-"}) << false;
        // One bad entry makes the whole batch invalid, even though zz-lib by itself would pass.
        QTest::newRow("an option in a batch") << AptTask::changes({"zz-lib", "-oDir=/tmp"}) << false;
        QTest::newRow("empty") << AptTask() << false;
    }

    void tasks()
    {
        QFETCH(AptTask, task);
        QFETCH(bool, valid);
        QCOMPARE(task.isValid(), valid);
    }

    // The facts the confirmation dialog picks out, from the catalogue and the files this
    // program has loaded.
    void review()
    {
        // Not const, because annotate() writes its findings into the plan's changes.
        AptPlan plan = AptPlan::parse(fixture(QStringLiteral("remove-many")));
        QMap<QString, AM::AppInfo> catalogue;
        auto installed = [&](const QString &name, const QString &priority, bool essential, QStringList files) {
            AM::AppInfo &app = catalogue[name];
            app.pkgName = name;
            app.isInstalled = true;
            app.installedPkgInfo.pkgName = name;
            app.installedPkgInfo.priority = priority;
            app.installedPkgInfo.essential = essential;
            app.installedPkgInfo.installedSize = 100;
            app.installedPkgInfo.installedFileList = files;
        };
        // The three entries each bring one different reason to be critical: a file this program
        // has loaded, the priority "important", and the essential flag. Their other values are
        // harmless, so a check that stops working drops exactly one name from the result.
        installed(QStringLiteral("libqt5core5a"), QStringLiteral("optional"), false,
                  {QStringLiteral("/usr/lib/x86_64-linux-gnu/libQt5Core.so.5.15.8")});
        installed(QStringLiteral("libqt5gui5"), QStringLiteral("important"), false, {});
        installed(QStringLiteral("libqt5dbus5"), QStringLiteral("optional"), true, {});
        // Lines in the form of /proc/self/maps. Only the first maps a real file; the second has no
        // path and the third a name in brackets, and neither may get into the set.
        const QSet<QString> loaded = PlanReview::mappedFiles(
            "7f1c2a000000-7f1c2a200000 r-xp 00000000 08:01 123 /usr/lib/x86_64-linux-gnu/libQt5Core.so.5.15.8\n"
            "7f1c2b000000-7f1c2b001000 rw-p 00000000 00:00 0 \n"
            "7ffd1000-7ffd2000 rw-p 00000000 00:00 0 [stack]\n");
        QCOMPARE(loaded, QSet<QString>{QStringLiteral("/usr/lib/x86_64-linux-gnu/libQt5Core.so.5.15.8")});
        // Has to run before isCritical(), which is given a change alone and so can see the
        // catalogue and the loaded files only through what was noted here.
        PlanReview::annotate(plan, catalogue, loaded);

        QStringList critical;
        for (const AptPlan::Change &change : plan.removed) {
            if (PlanReview::isCritical(change))
                critical << change.name;
        }
        // The plan follows the order of the recording, and the expected list is alphabetical. The
        // style plugin in it has no entry in the catalogue, so it must be recognised without one.
        critical.sort();
        // the program's library, an important and an essential one, and the desktop's style plugin
        QCOMPARE(critical, QStringList({"dde-qt5integration", "libqt5core5a", "libqt5dbus5", "libqt5gui5"}));
        // Three of the 46 packages have a size; the total is reported as unknown rather than as
        // the sum of those three.
        QCOMPARE(PlanReview::freedSize(plan), qint64(-1)); // most sizes are unknown here
    }

    // What a task names before APT is asked, so that a refusal's words fit it: each entry
    // by the installed version the catalogue knows.
    void namedChanges()
    {
        QMap<QString, AM::AppInfo> catalogue;
        // The first element spells out its type so that the loop can deduce the list's type from
        // it; the bare braces after it convert to that type.
        for (const auto &[name, version] :
             {std::pair<const char *, const char *>{"zz-app", "1.0"}, {"zz-down", "2.0"}, {"zz-old", "3.0"}}) {
            // The entry's own pkgName stays empty here, so a package has to be found by its key,
            // the name without an architecture.
            AM::AppInfo &app = catalogue[QLatin1String(name)];
            app.isInstalled = true;
            app.installedPkgInfo.version = QLatin1String(version);
        }
        const auto names = [](const QVector<AptPlan::Change> &changes) {
            QStringList listed;
            for (const AptPlan::Change &change : changes)
                listed << QStringLiteral("%1 %2>%3").arg(change.name, change.fromVersion, change.toVersion);
            return listed;
        };
        // Each entry is sorted by comparing its version with the installed one: zz-app has 1.0 and
        // asks for 2.0, an upgrade; zz-down has 2.0 and asks for 1.0, a downgrade; zz-new is not
        // in the catalogue, so it is new; the dash makes zz-old a removal. The package file
        // appears in none of the four lists.
        const AptPlan plan = PlanReview::namedChanges(
            AptTask::changes({"zz-app:amd64=2.0", "zz-down=1.0", "zz-new=1.0", "zz-old-", "/tmp/zz-file_1.0_all.deb"}),
            catalogue);
        QCOMPARE(names(plan.upgraded), QStringList{"zz-app 1.0>2.0"});
        QCOMPARE(names(plan.downgraded), QStringList{"zz-down 2.0>1.0"});
        QCOMPARE(names(plan.installed), QStringList{"zz-new >1.0"});
        QCOMPARE(names(plan.removed), QStringList{"zz-old 3.0>"});
        // A full upgrade names no package, so there is nothing to list until APT has worked out
        // the changes.
        QVERIFY(PlanReview::namedChanges(AptTask::fullUpgrade(), catalogue).changesNothing());
    }
};

// Runs with a core application only, so this test needs no display: it works on recorded text and
// opens no window.
QTEST_GUILESS_MAIN(TestAptPlan)
#include "tst_aptplan.moc"
