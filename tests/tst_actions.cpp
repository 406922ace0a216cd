// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/execcommand.h"
#include "io/processrunner.h"
#include "logcapture.h"
#include "recordingstandin.h"
#include "records/appactions.h"
#include "worker/appmanagermodel.h"

#include <QtTest>

class TestActions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // What each kind of record allows, for the buttons and the menus alike.
    void actionRule_data()
    {
        QTest::addColumn<QString>("record");  // installed, command, offered, busy
        QTest::addColumn<QString>("enabled"); // o: open, i: install, u: uninstall, s: store, f: fetch, b: build
        QTest::newRow("nothing shown") << "none"
                                       << "";
        QTest::newRow("installed with a command, offered") << "installed command offered"
                                                           << "ousfb";
        QTest::newRow("installed without a command") << "installed"
                                                     << "usb";
        QTest::newRow("installed with a blank command") << "installed blank"
                                                        << "usb";
        // A running task takes away install and uninstall and nothing else: an idle record like
        // this one would give "ousb", and the offered rows below go from "isf" to "sf".
        QTest::newRow("installed while a task runs") << "installed command busy"
                                                     << "osb";
        QTest::newRow("offered, not installed") << "offered"
                                                << "isf";
        QTest::newRow("offered while a task runs") << "offered busy"
                                                   << "sf";
        // The record has a command but isInstalled is false, so no o is expected: opening needs
        // both.
        QTest::newRow("an entry left behind by a removal") << "command offered"
                                                           << "isf";
        // The package name alone is enough for the store page; the "none" row has no name and
        // allows nothing.
        QTest::newRow("neither installed nor offered") << ""
                                                       << "s";
    }

    void actionRule()
    {
        QFETCH(QString, record);
        QFETCH(QString, enabled);
        AM::AppInfo info;
        // Every other row gets a name, the empty one included. "none" matches no word tested below
        // either, so its info stays as constructed.
        if (record != QLatin1String("none"))
            info.pkgName = QStringLiteral("zelk-app");
        info.isInstalled = record.contains(QLatin1String("installed"));
        if (info.isInstalled)
            info.installedPkgInfo.version = QStringLiteral("1.0");
        if (record.contains(QLatin1String("command")))
            info.desktopInfo.exec = QStringLiteral("zelk-app %U");
        if (record.contains(QLatin1String("blank")))
            info.desktopInfo.exec = QStringLiteral("  ");
        // A row both installed and offered has 2.0 on offer over the installed 1.0, and still
        // expects no i.
        if (record.contains(QLatin1String("offered"))) {
            AM::PkgInfo offered;
            offered.pkgName = info.pkgName;
            offered.version = QStringLiteral("2.0");
            info.pkgInfoList << offered;
        }
        const bool idle = !record.contains(QLatin1String("busy"));
        // The order here is the order of the letters in allowed, so the expected strings must keep
        // to it: o, i, u, s, f, b.
        const QList<QPair<QChar, AppActions::Action>> actions{
            {QLatin1Char('o'), AppActions::Action::Open},        {QLatin1Char('i'), AppActions::Action::Install},
            {QLatin1Char('u'), AppActions::Action::Uninstall},   {QLatin1Char('s'), AppActions::Action::Store},
            {QLatin1Char('f'), AppActions::Action::FetchOnline}, {QLatin1Char('b'), AppActions::Action::BuildOffline}};
        QString allowed;
        for (const auto &action : actions) {
            if (AppActions::enabled(action.second, info, idle))
                allowed += action.first;
        }
        // Comparing the whole string catches an action wrongly allowed as well as one wrongly
        // missing.
        QCOMPARE(allowed, enabled);
    }

    void execArguments_data()
    {
        QTest::addColumn<QString>("exec");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("program alone") << "gedit" << QStringList{"gedit"};
        QTest::newRow("file list code") << "gedit %U" << QStringList{"gedit"};
        QTest::newRow("every code dropped") << "app %f %F %u %U %d %D %n %N %v %m %i %c %k" << QStringList{"app"};
        // Only the code is dropped; the rest of its word stays an argument.
        QTest::newRow("code inside a word") << "app --file=%f" << QStringList{"app", "--file="};
        QTest::newRow("percent escaped") << "printf 100%%" << QStringList{"printf", "100%"};
        QTest::newRow("unknown code kept") << "app %x" << QStringList{"app", "%x"};
        QTest::newRow("trailing percent kept") << "app 5%" << QStringList{"app", "5%"};
        QTest::newRow("quoted argument stays one") << "sh -c \"echo a b\" %U" << QStringList{"sh", "-c", "echo a b"};
        QTest::newRow("escapes inside quotes")
            << "sh -c \"echo \\\"hi\\\" \\$HOME \\\\\"" << QStringList{"sh", "-c", "echo \"hi\" $HOME \\"};
        // Quotes make an argument even with nothing between them, whereas the lone %U in the last
        // row leaves none.
        QTest::newRow("empty quoted argument") << "app \"\" x" << QStringList{"app", "", "x"};
        QTest::newRow("quotes inside a word") << "app --name=\"a b\"" << QStringList{"app", "--name=a b"};
        QTest::newRow("runs of blanks") << "  env   A=1  app  " << QStringList{"env", "A=1", "app"};
        QTest::newRow("no shell: metacharacters are plain")
            << "app ; rm -rf ~ | cat" << QStringList{"app", ";", "rm", "-rf", "~", "|", "cat"};
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("only a field code") << "%U" << QStringList{};
    }

    void execArguments()
    {
        QFETCH(QString, exec);
        QFETCH(QStringList, expected);
        QCOMPARE(ExecCommand::arguments(exec), expected);
    }

    // A terminal program starts in the desktop's terminal emulator, with its arguments as
    // they are; without one there is nothing to start.
    void launchArguments_data()
    {
        QTest::addColumn<QString>("exec");
        QTest::addColumn<bool>("terminal");
        QTest::addColumn<QString>("desktop");   // $XDG_CURRENT_DESKTOP
        QTest::addColumn<QStringList>("found"); // the terminals installed
        QTest::addColumn<QStringList>("expected");
        const QStringList both{"deepin-terminal", "x-terminal-emulator"};
        QTest::newRow("not a terminal program") << "gedit %U" << false << "GNOME" << both << QStringList{"gedit"};
        QTest::newRow("Debian's terminal")
            << "vim %F" << true << "GNOME" << both << QStringList{"x-terminal-emulator", "-e", "vim"};
        QTest::newRow("the Deepin terminal on Deepin")
            << "vim %F" << true << "Deepin" << both << QStringList{"deepin-terminal", "-e", "vim"};
        // XDG_CURRENT_DESKTOP is a colon-separated list, so DDE has to be found as one of its
        // names, not only as the whole value.
        QTest::newRow("DDE among several desktops")
            << "htop" << true << "X-Generic:DDE" << both << QStringList{"deepin-terminal", "-e", "htop"};
        QTest::newRow("Deepin without its terminal") << "htop" << true << "Deepin" << QStringList{"x-terminal-emulator"}
                                                     << QStringList{"x-terminal-emulator", "-e", "htop"};
        // The quoted "top -d 2" is still one argument behind -e, so the inner sh gets its script
        // in one piece.
        QTest::newRow("arguments stay whole") << "sh -c \"top -d 2\"" << true << "" << both
                                              << QStringList{"x-terminal-emulator", "-e", "sh", "-c", "top -d 2"};
        QTest::newRow("no terminal installed") << "vim" << true << "GNOME" << QStringList() << QStringList();
        // Both terminals are there, but %U leaves no program to run in them, so no empty terminal
        // may be started.
        QTest::newRow("no command") << "%U" << true << "GNOME" << both << QStringList();
    }

    void launchArguments()
    {
        QFETCH(QString, exec);
        QFETCH(bool, terminal);
        QFETCH(QString, desktop);
        QFETCH(QStringList, found);
        QFETCH(QStringList, expected);
        // The lambda answers from the row's list, so the result does not depend on the terminals
        // of the machine running the test.
        const QString emulator =
            ExecCommand::terminalEmulator(desktop, [&](const QString &program) { return found.contains(program); });
        QCOMPARE(ExecCommand::launchArguments(exec, terminal, emulator), expected);
    }

    // Why the store did not open a page: no store client, or no store service on the bus.
    void storeFailureSaysWhy_data()
    {
        QTest::addColumn<QByteArray>("script"); // the store client's stand-in; empty: none installed
        QTest::addColumn<QString>("reason");    // a pattern; empty: the page opened
        QTest::newRow("store answers") << QByteArray("exit 0\n") << QString();
        // The pattern wants the service name first and the script's own stderr text after it, so a
        // bare "call failed" would not pass.
        QTest::newRow("no store service")
            << QByteArray("echo \"Service 'com.home.appstore.client' does not exist.\" >&2; exit 1\n")
            << "com.home.appstore.client.*Service 'com.home.appstore.client' does not exist";
        QTest::newRow("no store client") << QByteArray() << "cannot be reached: program not found";
    }

    void storeFailureSaysWhy()
    {
        QFETCH(QByteArray, script);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        SystemPaths paths = SystemPaths::underRoot(dir.path());
        // The path is set in every row; with an empty script no file is written there, which makes
        // the "no store client" case.
        paths.storeProgram = dir.filePath(QStringLiteral("qdbus"));
        if (!script.isEmpty()) {
            QFile file(paths.storeProgram);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("#!/bin/sh\n" + script);
            // Closed before the model runs it: the content must be flushed, and Linux refuses to
            // execute a file still open for writing.
            file.close();
            // A newly created file has no execute permission, and without it the script could not
            // be started.
            file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
        }
        AppManagerModel model(paths);
        QSignalSpy finished(&model, &AppManagerModel::storeCallFinished);
        model.openStoreAppDetailPage(QStringLiteral("gedit"));
        // wait() counts only signals emitted from now on, so the report has to come through the
        // event loop and not from inside the call above.
        QVERIFY(finished.wait(10000));
        // The signal's second argument is the reason, empty on success; its first is the package
        // name.
        const QString said = finished.first().at(1).toString();
        if (reason.isEmpty())
            QCOMPARE(said, QString());
        else
            QVERIFY2(QRegularExpression(reason).match(said).hasMatch(), qPrintable(said));
    }

    // The two store calls run in order, each with the page address as one argument, while the
    // caller's event loop goes on; a call that hangs is given up after the time limit.
    void storeCallsDoNotBlock_data()
    {
        QTest::addColumn<bool>("firstHangs");
        QTest::newRow("store answers") << false;
        QTest::newRow("store hangs") << true;
    }

    void storeCallsDoNotBlock()
    {
        QFETCH(bool, firstHangs);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        SystemPaths paths = SystemPaths::underRoot(dir.path());
        paths.storeProgram = RecordingStandIn::write(dir.path(), QStringLiteral("qdbus"));
        // With 500 ms the hung call is given up well within the 5 seconds QTRY_COMPARE waits by
        // default. The 30000 ms of the other row exceed them, so there only the removal of the
        // hold file lets the second call start in time.
        paths.waitStepMs = firstHangs ? 500 : 30000;
        const QString hold = RecordingStandIn::holdFile(paths.storeProgram);
        // Created before the model exists, so that the first call already finds it.
        QFile(hold).open(QIODevice::WriteOnly);

        AppManagerModel model(paths);
        model.openStoreAppDetailPage(QStringLiteral("gedit"));
        // The first call is running and holds on; the caller is free, and the second call
        // has not been started beside it: one process at a time.
        QTRY_COMPARE(RecordingStandIn::calls(paths.storeProgram).size(), 1);
        QCOMPARE(model.findChildren<QProcess *>().size(), 1);
        if (!firstHangs)
            QFile::remove(hold);
        // In the hanging row the hold file is still in place here, so a second call shows that the
        // first was given up.
        QTRY_COMPARE(RecordingStandIn::calls(paths.storeProgram).size(), 2);
        QFile::remove(hold);
        const QStringList lines = RecordingStandIn::calls(paths.storeProgram);
        // Each recorded argument ends in a bar, so app_detail_info/gedit between two bars was
        // passed as a single argument.
        QCOMPARE(lines.at(0), QStringLiteral("com.home.appstore.client|/com/home/appstore/client|"
                                             "com.home.appstore.client.openBusinessUri|app_detail_info/gedit|"));
        QCOMPARE(lines.at(1), QStringLiteral("com.home.appstore.client|/com/home/appstore/client|"
                                             "com.home.appstore.client.newInstence|"));
    }

    // Whatever is not a package name never reaches the store client.
    void storeRefusesWhatIsNoPackageName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << QString();
        QTest::newRow("an option") << QStringLiteral("--help");
        QTest::newRow("a path") << QStringLiteral("../../x");
        QTest::newRow("with a blank") << QStringLiteral("gedit evil");
        QTest::newRow("with an architecture") << QStringLiteral("libc6:amd64");
    }

    void storeRefusesWhatIsNoPackageName()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        SystemPaths paths = SystemPaths::underRoot(dir.path());
        paths.storeProgram = RecordingStandIn::write(dir.path(), QStringLiteral("qdbus"));
        AppManagerModel model(paths);
        QSignalSpy finished(&model, &AppManagerModel::storeCallFinished);
        {
            // Captured under a lock: the worker logs its first reload meanwhile.
            LogCapture log;
            // The log is checked right after the call, with no event loop run between, so the
            // refusal must be logged before the call returns.
            model.openStoreAppDetailPage(name);
            QVERIFY2(log.contains(QStringLiteral("refused package name")), qPrintable(log.all()));
        }
        // Refused before anything was started.
        QVERIFY(model.findChildren<ProcessRunner *>().isEmpty());
        // A call for a package name afterwards reaches the client, and it alone.
        model.openStoreAppDetailPage(QStringLiteral("gedit"));
        QVERIFY(finished.wait(10000));
        // The spy has listened since before the refused call, so a count of one shows that the
        // refusal emitted no report of its own.
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().at(0).toString(), QStringLiteral("gedit"));
        const QStringList calls = RecordingStandIn::calls(paths.storeProgram);
        // One accepted request makes two calls, the page and then newInstence; a refused name that
        // got through would add to them.
        QCOMPARE(calls.size(), 2);
        // The call with a page address must name gedit; the other carries no address and passes by
        // the second half of the test.
        for (const QString &call : calls)
            QVERIFY2(call.contains(QLatin1String("gedit")) || !call.contains(QLatin1String("app_detail_info")),
                     qPrintable(call));
    }
};

// A QCoreApplication is enough: the tests need an event loop for signals and processes, but no
// display.
QTEST_GUILESS_MAIN(TestActions)
#include "tst_actions.moc"
