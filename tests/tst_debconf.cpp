// SPDX-License-Identifier: GPL-3.0-or-later
// Debconf's passthrough front end driven through recorded exchanges: what it writes, what it
// waits for back, and the questions the window is shown.
#include "apt/debconfpassthrough.h"
#include "apt/debconfsocket.h"

#include <QtTest>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The conversation of zz-ask's config script as debconf's passthrough front end holds it.
const char kBoolean[] = "> CAPB\n< 0\n"
                        "> DATA zz-ask/enable type boolean\n< 0\n"
                        "> DATA zz-ask/enable description Enable zz-ask?\n< 0\n"
                        "> DATA zz-ask/enable extended_description It runs at boot.\\nSay no to keep it off.\n< 0\n"
                        "> SET zz-ask/enable false\n< 0\n"
                        "> INPUT high zz-ask/enable\n< 0 question will be asked\n"
                        "> GO\n";

// Sends each "> " line in two pieces, and checks after it the reply of the "< " line that
// follows (none while a GO waits); "? a|b" answers the waiting questions
// ("\\n" in them a line break, "? " alone keeps their values).
void converse(DebconfPassthrough &passthrough, const QString &script)
{
    // SkipEmptyParts drops the empty piece after the script's last line break. An empty reply line
    // therefore cannot be written in a script; silence is shown by leaving the "< " line out.
    const QStringList lines = script.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        // The reply is looked up one line ahead: "< 0" after a command becomes "0\n". Where the
        // next line is no "< " line, as when "? true" follows "> GO", expected stays empty and the
        // comparison at the end of the loop demands silence.
        const QString expected = i + 1 < lines.size() && lines.at(i + 1).startsWith(QLatin1String("< "))
                                     ? lines.at(i + 1).mid(2) + QLatin1Char('\n')
                                     : QString();
        if (line.startsWith(QLatin1String("> "))) {
            const QByteArray sent = line.mid(2).toUtf8() + '\n';
            // The first half cannot hold the closing line break: "GO\n" is 3 bytes and goes as "G"
            // and then "O\n". A command must stay unanswered until its line is complete, however
            // the bytes arrive.
            passthrough.receive(sent.left(sent.size() / 2));
            QCOMPARE(passthrough.takeReplies(), QByteArray());
            passthrough.receive(sent.mid(sent.size() / 2));
        } else if (line.startsWith(QLatin1String("? "))) {
            // The QtTest macros return from the function they stand in, so a failure here ends
            // converse but not the test function that called it.
            QVERIFY2(passthrough.asking(), qPrintable(line));
            const QString values = line.mid(2).replace(QLatin1String("\\n"), QLatin1String("\n"));
            // An empty list stands for a cancelled window. "|" parts the answers of several
            // questions, so that "de, fr" remains one answer with its comma.
            passthrough.answer(values.isEmpty() ? QStringList() : values.split(QLatin1Char('|')));
        } else {
            // A "< " line was already compared while the line before it was handled.
            continue;
        }
        // This relies on takeReplies handing over just what was written since the last call.
        // Replies left from an earlier command would otherwise be compared with this one.
        QCOMPARE(QString::fromUtf8(passthrough.takeReplies()), expected);
    }
}

// A client as debconf is one: a command, then its reply, served meanwhile.
struct DebconfClient
{
    // If no socket can be made, fd is -1 and connectTo returns false, which is where the test
    // notices it.
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ~DebconfClient() { ::close(fd); }
    bool connectTo(const QString &path)
    {
        // The address is zeroed first, and qstrncpy ends the path with a zero byte even when it
        // has to cut it to the size of sun_path. A path that was cut would no longer name the
        // listening socket.
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, QFile::encodeName(path).constData(), sizeof(address.sun_path));
        // The kernel completes a connection to a listening Unix socket by itself, so this returns
        // before the server side has been served once.
        return ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) == 0;
    }
    // Client and server share one thread and take turns here: write the command, let the socket
    // serve, look for the reply. Waiting for the reply without calling serve() would wait for
    // ever.
    QByteArray say(DebconfSocket &socket, const QByteArray &command, const DebconfSocket::Ask &ask)
    {
        // The text returned has no line break at its end, so it cannot equal a reply that a caller
        // expects, and the caller's comparison fails with it in view.
        if (::write(fd, command.constData(), size_t(command.size())) != command.size())
            return "write failed";
        QByteArray reply;
        // A reply may come in pieces, so they are gathered until the line break. The 50 rounds
        // make a missing reply end in a failed comparison instead of a hang.
        for (int round = 0; round < 50 && !reply.endsWith('\n'); ++round) {
            socket.serve(ask, 10);
            char buffer[256];
            // MSG_DONTWAIT keeps recv from blocking this thread, which has to go back to serve()
            // for the reply to be written at all.
            const ssize_t got = ::recv(fd, buffer, sizeof(buffer), MSG_DONTWAIT);
            if (got > 0)
                reply += QByteArray(buffer, int(got));
        }
        return reply;
    }
};

} // namespace

// The protocol is tested from the inside out: DebconfPassthrough alone with recorded scripts, then
// through DebconfSocket with a client in the same thread, then with debconf in a process of its
// own. Qt runs each test function once for every row of the _data function named after it.
class TestDebconf : public QObject
{
    Q_OBJECT

private slots:
    // A row needs no column for results, since its script holds the expected replies and converse
    // compares them.
    void exchanges_data()
    {
        QTest::addColumn<QString>("script");
        // kBoolean ends at a GO without a reply. The "< 0" after "? true" is the reply of that GO,
        // held back until the answer is given.
        QTest::newRow("boolean answered yes")
            << QString::fromLatin1(kBoolean) + "? true\n< 0\n> GET zz-ask/enable\n< 0 true\n";
        QTest::newRow("boolean answered no")
            << QString::fromLatin1(kBoolean) + "? false\n< 0\n> GET zz-ask/enable\n< 0 false\n";
        // "? " with nothing behind it passes an empty list, so the GET finds the false that SET
        // stored before the question was asked.
        QTest::newRow("cancelled keeps the default")
            << QString::fromLatin1(kBoolean) + "? \n< 0\n> GET zz-ask/enable\n< 0 false\n";
        // With no INPUT before it, GO has nothing to wait for and is answered at once. STOP has no
        // "< " line, so it must write nothing.
        QTest::newRow("nothing to ask")
            << "> TITLE Configuring zz-ask\n< 0\n> GO\n< 0\n> PROGRESS START 0 10 zz/p\n< 0\n> STOP\n";
        // Answers are matched by the order of the INPUT lines: "Bo Chen" goes to zz/name and
        // replaces "Ann Lee", "s3cret word" goes to zz/key, which had no value set.
        QTest::newRow("two questions in one go")
            << "> DATA zz/name type string\n< 0\n> DATA zz/key type password\n< 0\n"
               "> SET zz/name Ann Lee\n< 0\n> INPUT medium zz/name\n< 0 question will be asked\n"
               "> INPUT critical zz/key\n< 0 question will be asked\n> GO\n? Bo Chen|s3cret word\n< 0\n"
               "> GET zz/name\n< 0 Bo Chen\n> GET zz/key\n< 0 s3cret word\n";
        QTest::newRow("multiselect")
            << "> DATA zz/langs type multiselect\n< 0\n> DATA zz/langs choices de, en, fr\n< 0\n"
               "> SET zz/langs en\n< 0\n> INPUT low zz/langs\n< 0 question will be asked\n> GO\n"
               "? de, fr\n< 0\n> GET zz/langs\n< 0 de, fr\n";
        // A reply is one line, so a line break inside a value would be taken for the start of the
        // next reply. The answer is a, line break, b, and GET gives "a b".
        QTest::newRow("a line break in an answer stays on its line")
            << "> DATA zz/t type string\n< 0\n> INPUT high zz/t\n< 0 question will be asked\n> GO\n"
               "? a\\nb\n< 0\n> GET zz/t\n< 0 a b\n";
        // Code 10 answers a proper command about a question that does not exist. Code 20 answers a
        // command that is unknown or, like DATA without a value after "type", too short.
        QTest::newRow("what it does not know")
            << "> GET zz/none\n< 10 zz/none doesn't exist\n> X_LOADTEMPLATEFILE /tmp/t\n"
               "< 20 Unsupported command \"X_LOADTEMPLATEFILE\".\n> DATA zz/x type\n"
               "< 20 Incorrect number of arguments\n";
        // METAGET gives the choices with ${all} filled in but the escapes kept: "a\, b, c" keeps
        // its backslash and "one\ntwo" stays one line. The questions rows show the same escapes
        // resolved for the window.
        QTest::newRow("metaget")
            << "> DATA zz/s type select\n< 0\n> DATA zz/s choices ${all}\n< 0\n"
               "> DATA zz/s extended_description one\\ntwo\n< 0\n> SUBST zz/s all a\\, b, c\n< 0\n"
               "> METAGET zz/s choices\n< 0 a\\, b, c\n> METAGET zz/s extended_description\n< 0 one\\ntwo\n"
               "> METAGET zz/s owners\n< 10 owners does not exist\n";
    }

    void exchanges()
    {
        QFETCH(QString, script);
        // A new object for each row, so that questions and values of one script cannot answer for
        // another.
        DebconfPassthrough passthrough;
        converse(passthrough, script);
    }

    void questions_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("extended");
        QTest::addColumn<QStringList>("choices");
        QTest::addColumn<QString>("value");
        QTest::newRow("boolean") << QString::fromLatin1(kBoolean) << "boolean"
                                 << "Enable zz-ask?"
                                 << "It runs at boot.\nSay no to keep it off." << QStringList() << "false";
        // The SUBST lines come after the DATA lines that use them, so variables are filled in
        // late. "${all}, none" becomes "a, b\, c, none", whose escaped comma does not split: the
        // choices are "a", "b, c" and "none", and the value "b, c" names the second.
        QTest::newRow("select with its list substituted")
            << "> TITLE Configuring zz\n< 0\n> DATA zz/s type select\n< 0\n"
               "> DATA zz/s description Pick one for ${host}\n< 0\n> DATA zz/s choices ${all}, none\n< 0\n"
               "> SET zz/s b, c\n< 0\n> SUBST zz/s all a, b\\, c\n< 0\n> SUBST zz/s host ünï\n< 0\n"
               "> INPUT high zz/s\n< 0 question will be asked\n> GO\n"
            << "select" << QString::fromUtf8("Pick one for ünï") << QString() << QStringList{"a", "b, c", "none"}
            << "b, c";
        // A note is given neither choices nor a value here, so both must come out empty.
        QTest::newRow("note") << "> DATA zz/n type note\n< 0\n> DATA zz/n description Read me\n< 0\n"
                                 "> INPUT high zz/n\n< 0 question will be asked\n> GO\n"
                              << "note"
                              << "Read me" << QString() << QStringList() << QString();
    }

    void questions()
    {
        QFETCH(QString, script);
        DebconfPassthrough passthrough;
        // These scripts end at GO, which leaves the question waiting for the checks below.
        converse(passthrough, script);
        QVERIFY(passthrough.asking());
        const QVector<DebconfQuestion> asked = passthrough.questions();
        QCOMPARE(asked.size(), 1);
        QTEST(asked.first().type, "type");
        QTEST(asked.first().description, "description");
        QTEST(asked.first().extendedDescription, "extended");
        QTEST(asked.first().choices, "choices");
        QTEST(asked.first().value, "value");
        // Nothing is read on while the questions wait.
        passthrough.receive("GET zz/none\n");
        QCOMPARE(passthrough.takeReplies(), QByteArray());
        passthrough.answer({});
        // The answer releases both replies in the order of their commands: "0" for the waiting GO,
        // then the one for the GET that arrived meanwhile.
        QCOMPARE(passthrough.takeReplies(), QByteArray("0\n10 zz/none doesn't exist\n"));
        QVERIFY(passthrough.questions().isEmpty());
    }

    void socket_data()
    {
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("yes") << true << QByteArray("0 true\n");
        QTest::newRow("cancelled") << false << QByteArray("0 false\n");
    }

    void socket()
    {
        QFETCH(bool, answered);
        // The path is kept outside the block, because the last two checks run after the socket has
        // been destroyed.
        QString path;
        {
            DebconfSocket socket(::getuid());
            QString error;
            QVERIFY2(socket.listen(&error), qPrintable(error));
            path = socket.path();
            struct stat folder
            { };
            QCOMPARE(::stat(QFile::encodeName(QFileInfo(path).path()).constData(), &folder), 0);
            // The mask removes the file type and keeps the permission bits with the setuid, setgid
            // and sticky ones, so the folder must be exactly 0700, open to its owner alone.
            QCOMPARE(folder.st_mode & 07777, mode_t(0700));
            QCOMPARE(folder.st_uid, ::getuid());

            QVector<DebconfQuestion> asked;
            // The value is written in both rows and only the returned bool tells them apart: in
            // the cancelled row "true" must be ignored and the GET still gives "0 false".
            const DebconfSocket::Ask ask = [&](const DebconfQuestion &question, QString *value) {
                asked << question;
                *value = QStringLiteral("true");
                return answered;
            };
            DebconfClient client;
            QVERIFY(client.connectTo(path));
            for (const char *command : {"DATA zz-ask/enable type boolean\n", "DATA zz-ask/enable description Enable?\n",
                                        "SET zz-ask/enable false\n"})
                QCOMPARE(client.say(socket, command, ask), QByteArray("0\n"));
            QCOMPARE(client.say(socket, "INPUT high zz-ask/enable\n", ask), QByteArray("0 question will be asked\n"));
            // The ask function runs inside this call, from serve(), and the reply to GO follows
            // once it has returned.
            QCOMPARE(client.say(socket, "GO\n", ask), QByteArray("0\n"));
            QCOMPARE(asked.size(), 1);
            QCOMPARE(asked.first().description, QStringLiteral("Enable?"));
            QTEST(client.say(socket, "GET zz-ask/enable\n", ask), "value");
            // A cancelled question is reported by its name, so that the caller can tell which ones
            // kept their default.
            QCOMPARE(socket.unanswered(), answered ? QStringList() : QStringList{"zz-ask/enable"});
            QCOMPARE(socket.refused(), 0);
        }
        // Destroying the socket must remove the socket file and also the folder that was made for
        // it.
        QVERIFY(!QFileInfo::exists(path));
        QVERIFY(!QFileInfo::exists(QFileInfo(path).path()));
    }

    // Debconf's own front end, with a database of the test's, through the socket.
    void realDebconf_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("stored");
        QTest::newRow("yes") << "true"
                             << "true";
        QTest::newRow("no") << "false"
                            << "false";
        QTest::newRow("cancelled") << QString() << "false";
    }

    void realDebconf()
    {
        if (!QFileInfo::exists(QStringLiteral("/usr/share/debconf/confmodule")))
            QSKIP("debconf is not installed");
        QFETCH(QString, answer);
        QTemporaryDir folder;
        const QString rc = folder.filePath(QStringLiteral("debconfrc"));
        const QString result = folder.filePath(QStringLiteral("result"));
        QFile settings(rc);
        QVERIFY(settings.open(QIODevice::WriteOnly));
        // Both databases are files in the temporary folder, since arg() fills in each %1. The run
        // neither reads answers from the system's database nor writes to it.
        settings.write(
            QStringLiteral("Config: configdb\nTemplates: templatedb\n\nName: configdb\nDriver: File\n"
                           "Filename: %1/config.dat\n\nName: templatedb\nDriver: File\nFilename: %1/templates.dat\n")
                .arg(folder.path())
                .toUtf8());
        // Closing flushes the settings to disk before the other process reads them.
        settings.close();

        DebconfSocket socket(::getuid());
        QString error;
        QVERIFY2(socket.listen(&error), qPrintable(error));
        QProcess script;
        // The test's own environment is the base, so that PATH and the like remain. The variables
        // added choose the front end, the socket it talks to and the settings file written above.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DEBIAN_FRONTEND"), QStringLiteral("passthrough"));
        environment.insert(QStringLiteral("DEBCONF_PIPE"), socket.path());
        environment.insert(QStringLiteral("DEBCONF_SYSTEMRC"), rc);
        script.setProcessEnvironment(environment);
        script.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The confmodule starts the script again under debconf: a file of its own.
        script.start(QStringLiteral("sh"), {QStringLiteral(AM_TEST_DATA_DIR "/removal/debconf/zz-ask.config"), result});
        QVector<DebconfQuestion> asked;
        const DebconfSocket::Ask ask = [&](const DebconfQuestion &question, QString *value) {
            asked << question;
            *value = answer;
            return !answer.isEmpty();
        };
        QElapsedTimer running;
        running.start();
        // The script waits for replies that this thread has to give, so short waits for its end
        // alternate with serving the socket. After 30 seconds the loop gives up and the checks
        // below decide.
        while (!script.waitForFinished(10) && running.elapsed() < 30000)
            socket.serve(ask, 10);
        QCOMPARE(script.exitCode(), 0);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().type, QStringLiteral("boolean"));
        QCOMPARE(asked.first().description, QStringLiteral("Enable zz-ask?"));
        QCOMPARE(asked.first().value, QStringLiteral("false"));
        // The paragraphs are parted by two line breaks here and by one in kBoolean, because this
        // text has passed through debconf itself.
        QCOMPARE(asked.first().extendedDescription, QStringLiteral("It runs at boot.\n\nSay no to keep it off."));
        QFile written(result);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // The comparison is exact, so the file holds the value without a line break after it.
        QTEST(QString::fromUtf8(written.readAll()), "stored");
    }

    void splitChoices_data()
    {
        QTest::addColumn<QString>("choices");
        QTest::addColumn<QStringList>("split");
        QTest::newRow("plain") << "a, b,  c" << QStringList{"a", "b", "c"};
        QTest::newRow("escaped comma and space") << "a\\, b, c\\ d" << QStringList{"a, b", "c d"};
        // A comma separates only with a blank after it: "1,5, 2" splits at the second comma.
        QTest::newRow("comma without a space") << "1,5, 2" << QStringList{"1,5", "2"};
        // An empty text gives an empty list, not a list of one empty choice.
        QTest::newRow("empty") << "" << QStringList();
    }

    void splitChoices()
    {
        QFETCH(QString, choices);
        QTEST(DebconfPassthrough::splitChoices(choices), "split");
    }
};

// The guiless main makes an application object that needs no display.
QTEST_GUILESS_MAIN(TestDebconf)
#include "tst_debconf.moc"
