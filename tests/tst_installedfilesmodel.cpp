// SPDX-License-Identifier: GPL-3.0-or-later
// The rows of the files pane, made from dpkg's list as it stands, and let go of.
#include "gui/installedfilesmodel.h"
#include "modelrows.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

class TestInstalledFilesModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rows_data()
    {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("lastPath");

        QTest::newRow("lines ended by line feeds")
            << QByteArray("/.\n/usr\n/usr/bin/vim\n") << "/.\n/usr\n/usr/bin/vim\n"
            << "/usr/bin/vim";
        QTest::newRow("the last line without one") << QByteArray("/.\n/usr/bin/vim") << "/.\n/usr/bin/vim\n"
                                                   << "/usr/bin/vim";
        QTest::newRow("carriage returns left out") << QByteArray("/.\r\n/usr\r\n") << "/.\n/usr\n"
                                                   << "/usr";
        QTest::newRow("an empty line kept") << QByteArray("/.\n\n/usr\n") << "/.\n\n/usr\n"
                                            << "/usr";
        QTest::newRow("UTF-8 paths") << QByteArray("/usr/share/应用\n") << QString::fromUtf8("/usr/share/应用\n")
                                     << QString::fromUtf8("/usr/share/应用");
        // A path holds any byte but a line feed: the row is one line of visible text, the
        // path itself is kept whole.
        QTest::newRow("controls made visible") << QByteArray("/tmp/a\tb\x1b[0m\xe2\x80\xae"
                                                             "gpj.exe\n")
                                               << QString::fromUtf8("/tmp/a b\xe2\x90\x9b[0mgpj.exe\n")
                                               << QString::fromUtf8("/tmp/a\tb\x1b[0m\xe2\x80\xaegpj.exe");
    }

    void rows()
    {
        QFETCH(QByteArray, list);
        QFETCH(QString, shown);
        QFETCH(QString, lastPath);
        InstalledFilesModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setFiles(InstalledFiles::fromText(list));
        QCOMPARE(ModelRows::text(&model), shown);
        QCOMPARE(model.path(model.rowCount() - 1), lastPath);
        QCOMPARE(model.path(model.rowCount()), QString());

        // Lines given whole, as a rebuilt record has them, show the same.
        InstalledFilesModel given;
        given.setFiles(InstalledFiles(InstalledFiles::fromText(list).toList()));
        QCOMPARE(ModelRows::text(&given), shown);
    }

    // Another package's files, or none, replace the rows in one reset.
    void replacedAndEmptied()
    {
        InstalledFilesModel model;
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        model.setFiles(InstalledFiles::fromText("/.\n/usr\n"));
        model.setFiles(InstalledFiles::fromText("/etc\n"));
        QCOMPARE(ModelRows::text(&model), QStringLiteral("/etc\n"));
        model.setFiles({});
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(reset.count(), 3);
    }
};

QTEST_GUILESS_MAIN(TestInstalledFilesModel)
#include "tst_installedfilesmodel.moc"
