// SPDX-License-Identifier: GPL-3.0-or-later
// The program's answers on the command line, as a desktop program gives them, and its end
// without a display: a message and status 1, not a crash.
#include <QtTest>

// Starts the built program as a process of its own, since a start without a display ends the
// process and would take the test with it. Each row gives arguments and a display and expects an
// exit status and a pattern of the output.
class TestCommandLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void answers_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("display"); // DISPLAY; empty: unset
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("output"); // a pattern of what it prints (both streams)

        // Anchored at both ends: the version line is all that may be printed, with no warning on
        // either stream.
        QTest::newRow("version") << QStringList{"--version"} << QString() << 0 << "^zelk-app-manager 0\\.0\\.1\\n$";
        QTest::newRow("short version") << QStringList{"-v"} << QString() << 0 << "^zelk-app-manager 0\\.0\\.1\\n$";
        QTest::newRow("help") << QStringList{"--help"} << QString() << 0
                              << "Usage: \\S*zelk-app-manager \\[options\\]\\n.*-h, --help.*-v, --version";
        QTest::newRow("short help") << QStringList{"-h"} << QString() << 0 << "Usage: .*--version";
        QTest::newRow("unknown option") << QStringList{"--bogus"} << QString() << 1 << "Unknown option 'bogus'";
        QTest::newRow("an argument") << QStringList{"some.deb"} << QString() << 1 << "Unexpected argument: some.deb";
        // With DISPLAY unset the name in the message is empty, hence the blank right before the
        // line's end.
        QTest::newRow("no display") << QStringList() << QString() << 1
                                    << "could not connect to display \\n.*no X display";
        QTest::newRow("a display nobody serves")
            << QStringList() << QStringLiteral(":93") << 1 << "could not connect to display :93\\n";
    }

    void answers()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, display);
        QFETCH(int, status);
        QFETCH(QString, output);
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // A platform plugin or a Wayland display inherited from the caller could let the program
        // start, and it would then run on instead of ending.
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        if (display.isEmpty())
            environment.remove(QStringLiteral("DISPLAY"));
        else
            environment.insert(QStringLiteral("DISPLAY"), display);
        program.setProcessEnvironment(environment);
        // Errors go to the error stream and help to the output; merged, one pattern covers both.
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(QStringLiteral(AM_PROGRAM), arguments);
        // False if the program never started or still runs after 30 seconds.
        QVERIFY(program.waitForFinished(30000));
        const QString printed = QString::fromLocal8Bit(program.readAll());
        // Checked before the exit code, which means nothing after a crash.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        // The dot also matches line ends here, so ".*" can reach from the usage line to options
        // listed further down.
        QVERIFY2(QRegularExpression(output, QRegularExpression::DotMatchesEverythingOption).match(printed).hasMatch(),
                 qPrintable(printed));
        QCOMPARE(program.exitCode(), status);
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
