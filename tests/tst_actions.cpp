// SPDX-License-Identifier: GPL-3.0-or-later
#include "appmanagermodel.h"
#include "execcommand.h"

#include <QtTest>

namespace {

// A stand-in for the store client: records each call's arguments, one per line, and hangs on
// the first call while the file "hold" exists.
QString writeStoreStandIn(const QString &dir)
{
    const QString path = dir + QStringLiteral("/qdbus");
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly))
        return QString();
    script.write("#!/bin/sh\n"
                 "dir=$(dirname \"$0\")\n"
                 "printf '%s|' \"$@\" >> \"$dir/calls\"\n"
                 "echo >> \"$dir/calls\"\n"
                 "while [ -e \"$dir/hold\" ]; do sleep 0.05; done\n");
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    return path;
}

QStringList readLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class TestActions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void execArguments_data()
    {
        QTest::addColumn<QString>("exec");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("program alone") << "gedit" << QStringList{"gedit"};
        QTest::newRow("file list code") << "gedit %U" << QStringList{"gedit"};
        QTest::newRow("every code dropped") << "app %f %F %u %U %d %D %n %N %v %m %i %c %k" << QStringList{"app"};
        QTest::newRow("code inside a word") << "app --file=%f" << QStringList{"app", "--file="};
        QTest::newRow("percent escaped") << "printf 100%%" << QStringList{"printf", "100%"};
        QTest::newRow("unknown code kept") << "app %x" << QStringList{"app", "%x"};
        QTest::newRow("trailing percent kept") << "app 5%" << QStringList{"app", "5%"};
        QTest::newRow("quoted argument stays one") << "sh -c \"echo a b\" %U" << QStringList{"sh", "-c", "echo a b"};
        QTest::newRow("escapes inside quotes")
            << "sh -c \"echo \\\"hi\\\" \\$HOME \\\\\"" << QStringList{"sh", "-c", "echo \"hi\" $HOME \\"};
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
        paths.storeProgram = writeStoreStandIn(dir.path());
        paths.waitStepMs = firstHangs ? 500 : 30000;
        const QString hold = dir.filePath(QStringLiteral("hold"));
        QFile(hold).open(QIODevice::WriteOnly);

        AppManagerModel model(paths);
        model.openStoreAppDetailPage(QStringLiteral("gedit"));
        const QString calls = dir.filePath(QStringLiteral("calls"));
        // The first call is running and holds on; the caller is free.
        QTRY_COMPARE(readLines(calls).size(), 1);
        QTest::qWait(100);
        QCOMPARE(readLines(calls).size(), 1);
        if (!firstHangs)
            QFile::remove(hold);
        QTRY_COMPARE(readLines(calls).size(), 2);
        QFile::remove(hold);
        const QStringList lines = readLines(calls);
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
        paths.storeProgram = writeStoreStandIn(dir.path());
        AppManagerModel model(paths);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("refused package name")));
        model.openStoreAppDetailPage(name);
        QTest::qWait(200);
        QVERIFY(readLines(dir.filePath(QStringLiteral("calls"))).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestActions)
#include "tst_actions.moc"
