// SPDX-License-Identifier: GPL-3.0-or-later
#include "execcommand.h"

#include <QtTest>

class TestActions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void execArguments_data()
    {
        QTest::addColumn<QString>("exec");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("program alone") << "gedit" << QStringList {"gedit"};
        QTest::newRow("file list code") << "gedit %U" << QStringList {"gedit"};
        QTest::newRow("every code dropped")
            << "app %f %F %u %U %d %D %n %N %v %m %i %c %k" << QStringList {"app"};
        QTest::newRow("code inside a word") << "app --file=%f" << QStringList {"app", "--file="};
        QTest::newRow("percent escaped") << "printf 100%%" << QStringList {"printf", "100%"};
        QTest::newRow("unknown code kept") << "app %x" << QStringList {"app", "%x"};
        QTest::newRow("trailing percent kept") << "app 5%" << QStringList {"app", "5%"};
        QTest::newRow("quoted argument stays one")
            << "sh -c \"echo a b\" %U" << QStringList {"sh", "-c", "echo a b"};
        QTest::newRow("escapes inside quotes")
            << "sh -c \"echo \\\"hi\\\" \\$HOME \\\\\"" << QStringList {"sh", "-c", "echo \"hi\" $HOME \\"};
        QTest::newRow("empty quoted argument") << "app \"\" x" << QStringList {"app", "", "x"};
        QTest::newRow("quotes inside a word") << "app --name=\"a b\"" << QStringList {"app", "--name=a b"};
        QTest::newRow("runs of blanks") << "  env   A=1  app  " << QStringList {"env", "A=1", "app"};
        QTest::newRow("no shell: metacharacters are plain")
            << "app ; rm -rf ~ | cat" << QStringList {"app", ";", "rm", "-rf", "~", "|", "cat"};
        QTest::newRow("empty") << "" << QStringList {};
        QTest::newRow("only a field code") << "%U" << QStringList {};
    }

    void execArguments()
    {
        QFETCH(QString, exec);
        QFETCH(QStringList, expected);
        QCOMPARE(ExecCommand::arguments(exec), expected);
    }
};

QTEST_GUILESS_MAIN(TestActions)
#include "tst_actions.moc"
