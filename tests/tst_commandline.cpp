// SPDX-License-Identifier: GPL-3.0-or-later
// The program's answers on the command line, as a desktop program gives them; its end
// without a display it can use: a message and status 1, not a wait, an abort or a crash; and
// its start with a settings file it may not use: no wait, nothing written through a link or
// into another user's home.
#include <QTcpServer>
#include <QtTest>

#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A display that accepts a connection and never says a word: a listener nobody serves,
// whose connections wait in its backlog.
const QString silentDisplay = QStringLiteral("silent");

QProcessEnvironment environmentWith(const QString &platform)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    if (platform.isEmpty())
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    else
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    return environment;
}

// Whether the process catches SIGTERM yet: before, the signal would simply end it.
bool catchesTerm(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) & (1ULL << (SIGTERM - 1))) != 0;
    }
    return false;
}

// Whether an X server listens for display n, on its socket file or on the abstract socket of
// the same name (which a private /tmp does not hide).
bool displayServed(int n)
{
    const QByteArray path = "/tmp/.X11-unix/X" + QByteArray::number(n);
    for (const bool abstract : {false, true}) {
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path + (abstract ? 1 : 0), path.constData(), size_t(path.size()));
        const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + (abstract ? 1 : 0) + path.size());
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const bool connected = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&address), length) == 0;
        if (fd >= 0)
            ::close(fd);
        if (connected)
            return true;
    }
    return false;
}

// A display number that no X server on this machine serves.
QString unservedDisplay()
{
    int n = 93;
    while (displayServed(n))
        ++n;
    return QStringLiteral(":%1").arg(n);
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestCommandLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void answers_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("display");  // DISPLAY; empty: unset
        QTest::addColumn<QString>("platform"); // QT_QPA_PLATFORM; empty: unset
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("output"); // a pattern of what it prints (both streams)
        const QString unserved = unservedDisplay();

        QTest::newRow("version") << QStringList{"--version"} << QString() << QString() << 0
                                 << "^zelk-app-manager 0\\.0\\.1\\n$";
        QTest::newRow("short version") << QStringList{"-v"} << QString() << QString() << 0
                                       << "^zelk-app-manager 0\\.0\\.1\\n$";
        QTest::newRow("help") << QStringList{"--help"} << QString() << QString() << 0
                              << "Usage: \\S*zelk-app-manager \\[options\\] \\[file\\.deb\\]\\n.*-h, --help.*-v, "
                                 "--version.*file\\.deb +A package file to install";
        QTest::newRow("short help") << QStringList{"-h"} << QString() << QString() << 0 << "Usage: .*--version";
        QTest::newRow("unknown option") << QStringList{"--bogus"} << QString() << QString() << 1
                                        << "Unknown option 'bogus'";
        QTest::newRow("two arguments") << QStringList{"some.deb", "other.deb"} << QString() << QString() << 1
                                       << "Unexpected argument: other.deb";
        // A package file is taken; the window to show it in still needs a display.
        QTest::newRow("a package file") << QStringList{"some.deb"} << QString() << QString() << 1
                                        << "could not connect to display \\n.*no X display";
        QTest::newRow("no display") << QStringList() << QString() << QString() << 1
                                    << "could not connect to display \\n.*no X display";
        QTest::newRow("a display nobody serves") << QStringList() << unserved << QString() << 1
                                                 << QStringLiteral("could not connect to display %1\\n").arg(unserved);
        QTest::newRow("a display that never answers")
            << QStringList() << silentDisplay << QString() << 1
            << "display 127\\.0\\.0\\.1:\\d+ did not answer within 5 seconds\\.\\n.*no X display";
        QTest::newRow("a platform without its plugin")
            << QStringList() << unserved << QStringLiteral("wayland") << 1
            << "^(The Qt platform plugin \"wayland\" is not installed|There is no Wayland compositor to connect "
               "to)\\.\\n[^\\n]*no X display[^\\n]*\\n$";
        QTest::newRow("platform and plugin given") << QStringList{"-platform", "nosuch"} << QString() << QString() << 1
                                                   << "plugin \"nosuch\" is not installed.*no X display";
        QTest::newRow("wayland, then xcb without a display")
            << QStringList() << QString() << QStringLiteral("wayland;xcb") << 1
            << "\"wayland\" is not installed\\.\\nqt\\.qpa\\.xcb: could not connect to display \\n.*no X display";
    }

    void answers()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, display);
        QFETCH(QString, platform);
        QFETCH(int, status);
        QFETCH(QString, output);
        QTcpServer listener;
        if (display == silentDisplay) {
            // X displays n listen on TCP port 6000 + n.
            for (int number = 150; number < 250 && !listener.isListening(); ++number)
                listener.listen(QHostAddress::LocalHost, quint16(6000 + number));
            QVERIFY(listener.isListening());
            display = QStringLiteral("127.0.0.1:%1").arg(listener.serverPort() - 6000);
        }
        QProcess program;
        QProcessEnvironment environment = environmentWith(platform);
        if (display.isEmpty())
            environment.remove(QStringLiteral("DISPLAY"));
        else
            environment.insert(QStringLiteral("DISPLAY"), display);
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(QStringLiteral(AM_PROGRAM), arguments);
        QVERIFY(program.waitForFinished(30000));
        const QString printed = QString::fromLocal8Bit(program.readAll());
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QVERIFY2(QRegularExpression(output, QRegularExpression::DotMatchesEverythingOption).match(printed).hasMatch(),
                 qPrintable(printed));
        QCOMPARE(program.exitCode(), status);
    }

    // The program starts over a settings file it may not use, and ends at SIGTERM, as at its close
    // button: with nothing written where it must not write. A regular file of the user shows
    // that it does write its settings then.
    void settingsAtStart_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("written");
        QTest::newRow("a regular file") << "regular" << true;
        QTest::newRow("a FIFO") << "fifo" << false;
        QTest::newRow("a link to another file") << "link" << false;
        // Only root can give a folder to another user, and only root's start is the case.
        if (geteuid() == 0) {
            QTest::newRow("as root, another user's folder") << "foreign folder" << false;
            QTest::newRow("as root, another user's file") << "foreign file" << false;
        }
    }

    void settingsAtStart()
    {
        QFETCH(QString, kind);
        QFETCH(bool, written);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString config = dir.filePath(QStringLiteral("home/.config"));
        const QString folder = config + QStringLiteral("/zelk");
        const QString file = folder + QStringLiteral("/zelk-app-manager.conf");
        const QString target = dir.filePath(QStringLiteral("target"));
        const QByteArray targetText = "not the program's\n";
        QVERIFY(QDir().mkpath(folder));
        QFile targetFile(target);
        QVERIFY(targetFile.open(QIODevice::WriteOnly) && targetFile.write(targetText) == targetText.size());
        targetFile.close();
        const QByteArray fileName = QFile::encodeName(file);
        if (kind == QLatin1String("fifo"))
            QCOMPARE(mkfifo(fileName.constData(), 0600), 0);
        else if (kind == QLatin1String("link"))
            QVERIFY(QFile::link(target, file));
        else if (kind == QLatin1String("foreign file"))
            QVERIFY(QFile::copy(target, file) && chown(fileName.constData(), 65534, 65534) == 0);
        else if (kind == QLatin1String("foreign folder"))
            for (const QString &path : {dir.filePath(QStringLiteral("home")), config, folder})
                QCOMPARE(chown(QFile::encodeName(path).constData(), 65534, 65534), 0);

        QProcess program;
        QProcessEnvironment environment = environmentWith(QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
        environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
        // Under LeakSanitizer: the whole program runs, and the desktop's plugins it loads keep
        // allocations until it ends, as in the tests in an X server; its memory errors count.
        if (environment.contains(QStringLiteral("ASAN_OPTIONS")))
            environment.insert(QStringLiteral("ASAN_OPTIONS"),
                               environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(" detect_leaks=0"));
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(QStringLiteral(AM_PROGRAM), QStringList());
        QVERIFY(program.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(catchesTerm(program.processId()), 30000);
        QCOMPARE(kill(pid_t(program.processId()), SIGTERM), 0);
        const bool finished = program.waitForFinished(60000);
        const QString printed = QString::fromLocal8Bit(program.readAll());
        if (!finished)
            program.kill();
        QVERIFY2(finished, qPrintable(printed));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);

        QCOMPARE(contentOf(target), targetText);
        if (written) {
            QVERIFY2(contentOf(file).contains("geometry="), qPrintable(printed));
            return;
        }
        QVERIFY2(printed.contains(QStringLiteral("Settings are kept for this run only: ")), qPrintable(printed));
        const QStringList left =
            QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden);
        if (kind == QLatin1String("foreign folder")) {
            QCOMPARE(left, QStringList());
            return;
        }
        QCOMPARE(left, QStringList{QStringLiteral("zelk-app-manager.conf")});
        struct stat info = {};
        QCOMPARE(lstat(fileName.constData(), &info), 0);
        if (kind == QLatin1String("fifo"))
            QVERIFY(S_ISFIFO(info.st_mode));
        else if (kind == QLatin1String("link"))
            QVERIFY(S_ISLNK(info.st_mode));
        else
            QCOMPARE(contentOf(file), targetText);
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
