// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/appinfo.h"
#include "records/installdateorder.h"
#include "worker/appmanagermodel.h"

#include <QtTest>

#include <atomic>

// Carries a record across a queued connection on another thread.
class Receiver : public QObject
{
    Q_OBJECT
public:
    AM::AppInfo received;
    std::atomic<int> count{0}; // polled by the sending thread
public Q_SLOTS:
    void take(AM::AppInfo info)
    {
        received = info;
        ++count;
    }
};

class Sender : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void send(AM::AppInfo info);
    void sendList(QList<AM::AppInfo> list);
};

class TestRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The model registers the records by name as it starts, before any request can carry
    // one; nothing in this program has registered them before (this runs first).
    void registeredByTheModel()
    {
        QCOMPARE(QMetaType::type("AM::AppInfo"), int(QMetaType::UnknownType));
        QCOMPARE(QMetaType::type("QList<AM::AppInfo>"), int(QMetaType::UnknownType));
        QTemporaryDir root;
        AppManagerModel model(SystemPaths::underRoot(root.path()));
        QVERIFY(QMetaType::type("AM::AppInfo") != QMetaType::UnknownType);
        QVERIFY(QMetaType::type("QList<AM::AppInfo>") != QMetaType::UnknownType);
        QCOMPARE(QMetaType::type("AM::AppInfo"), qMetaTypeId<AM::AppInfo>());
        QCOMPARE(QMetaType::type("QList<AM::AppInfo>"), qMetaTypeId<QList<AM::AppInfo>>());
    }

    void defaults()
    {
        const AM::AppInfo info;
        QVERIFY(info.pkgName.isEmpty());
        QVERIFY(info.pkgInfoList.isEmpty());
        QCOMPARE(info.isInstalled, false);
        QCOMPARE(info.installedPkgInfo.installedSize, 0);
        QCOMPARE(info.installedPkgInfo.pkgSize, 0);
        QVERIFY(info.installedPkgInfo.installedFileList.isEmpty());
        QVERIFY(info.installedPkgInfo.version.isEmpty());
        QVERIFY(info.desktopInfo.name.isEmpty());
        QVERIFY(info.desktopInfo.desktopPath.isEmpty());
        QVERIFY(info.desktopInfo.exec.isEmpty());
    }

    void sizesHoldMoreThanAnInt()
    {
        AM::PkgInfo pkg;
        pkg.pkgSize = Q_INT64_C(5000000000);
        pkg.installedSize = Q_INT64_C(3000000000);
        const AM::PkgInfo copy = pkg;
        QCOMPARE(copy.pkgSize, Q_INT64_C(5000000000));
        QCOMPARE(copy.installedSize, Q_INT64_C(3000000000));
    }

    // The receiver gets the record as it was when the signal was emitted.
    void queuedCopyStaysIndependent()
    {
        QThread thread;
        Receiver receiver;
        receiver.moveToThread(&thread);
        Sender sender;
        connect(&sender, &Sender::send, &receiver, &Receiver::take, Qt::QueuedConnection);

        AM::AppInfo info;
        info.pkgName = QStringLiteral("gedit");
        info.installedPkgInfo.installedFileList = QStringList{QStringLiteral("/usr/bin/gedit")};
        info.pkgInfoList.append(AM::PkgInfo());
        info.pkgInfoList[0].version = QStringLiteral("1.0");

        // Hold the receiver's thread back until the sender has changed its copy.
        QSemaphore gate;
        thread.start();
        QMetaObject::invokeMethod(
            &receiver, [&gate] { gate.acquire(); }, Qt::QueuedConnection);
        Q_EMIT sender.send(info);
        info.pkgName = QStringLiteral("changed");
        info.installedPkgInfo.installedFileList.append(QStringLiteral("/changed"));
        info.pkgInfoList[0].version = QStringLiteral("2.0");
        gate.release();

        QTRY_COMPARE(receiver.count.load(), 1);
        thread.quit();
        thread.wait();
        QCOMPARE(receiver.received.pkgName, QStringLiteral("gedit"));
        QCOMPARE(receiver.received.installedPkgInfo.installedFileList.toList(),
                 QStringList{QStringLiteral("/usr/bin/gedit")});
        QCOMPARE(receiver.received.pkgInfoList.at(0).version, QStringLiteral("1.0"));
    }

    // A file list kept as dpkg's text reads exactly as the same text cut into lines, and
    // its desktop entries are the lines that end so, in their order.
    void installedFilesKeptAsText_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("final line feed") << QByteArray("/.\n/usr/share/applications/a.desktop\n/usr/bin/a\n")
                                         << QStringList{"/.", "/usr/share/applications/a.desktop", "/usr/bin/a"}
                                         << QStringList{"/usr/share/applications/a.desktop"};
        QTest::newRow("no final line feed, CR LF")
            << QByteArray("/b.desktop\r\n/usr/bin/b") << QStringList{"/b.desktop", "/usr/bin/b"}
            << QStringList{"/b.desktop"};
        QTest::newRow("empty lines kept") << QByteArray("\n\n/x\n") << QStringList{"", "", "/x"} << QStringList{};
        QTest::newRow("UTF-8 and a broken byte")
            << QByteArray("/usr/share/applications/\xe4\xb8\xad.desktop\n/\xff.desktop\n/.desktop.bak\n")
            << QStringList{QString::fromUtf8("/usr/share/applications/\xe4\xb8\xad.desktop"),
                           QString::fromUtf8("/\xff.desktop"), "/.desktop.bak"}
            << QStringList{QString::fromUtf8("/usr/share/applications/\xe4\xb8\xad.desktop"),
                           QString::fromUtf8("/\xff.desktop")};
        QTest::newRow("empty") << QByteArray() << QStringList{} << QStringList{};
    }

    void installedFilesKeptAsText()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, entries);
        const InstalledFiles files = InstalledFiles::fromText(text);
        QCOMPARE(files.toList(), lines);
        QCOMPARE(QStringList(files), lines);
        QCOMPARE(files.size(), lines.size());
        QCOMPARE(files.isEmpty(), lines.isEmpty());
        QCOMPARE(files.linesEndingWith(".desktop"), entries);
        // The same lines given as a list read and compare alike.
        const InstalledFiles given = lines;
        QCOMPARE(given.linesEndingWith(".desktop"), entries);
        QVERIFY(given == files);
        QCOMPARE(given.size(), files.size());
        // A line added to a copy stays out of the original.
        InstalledFiles changed = files;
        changed.append(QStringLiteral("/added"));
        QCOMPARE(changed.toList(), lines + QStringList{"/added"});
        QCOMPARE(files.toList(), lines);
        QVERIFY(changed != files);
    }

    // A description kept as its UTF-8 bytes reads as the string it was made of, or as the
    // bytes would have been read: a broken byte as the replacement character, its size
    // in UTF-16 units; null and empty stay apart.
    void descriptionKeptAsUtf8_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("ASCII") << QByteArray("Real-time strategy\n long\n") << "Real-time strategy\n long\n";
        QTest::newRow("Chinese") << QByteArray("\xe5\x8f\xa4\xe4\xbb\xa3\n") << QString::fromUtf8("古代\n");
        QTest::newRow("beyond the BMP") << QByteArray("\xf0\x9f\x8e\xae") << QString::fromUtf8("\xf0\x9f\x8e\xae");
        QTest::newRow("broken byte") << QByteArray("a\xff") << QString::fromUtf8("a\xff");
        QTest::newRow("empty") << QByteArray("") << QString("");
    }

    void descriptionKeptAsUtf8()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        const CompactText kept = CompactText::fromUtf8(bytes.constData(), bytes.size());
        QCOMPARE(kept.toString(), text);
        QCOMPARE(kept.size(), text.size());
        QVERIFY(!kept.isNull());
        QCOMPARE(kept.isEmpty(), text.isEmpty());
        AM::PkgInfo record;
        QVERIFY(record.description.isNull());
        QVERIFY(QString(record.description).isNull());
        record.description = text;
        QCOMPARE(QString(record.description), text);
        QVERIFY(record.description == text);
    }

    void installDateOrder_data()
    {
        // Each record: "name=date", date 0 for installed without a known date, -1 not installed.
        QTest::addColumn<QStringList>("records");
        QTest::addColumn<QStringList>("order");

        QTest::newRow("newest first") << QStringList{"a=100", "b=300", "c=200"} << QStringList{"b", "c", "a"};
        // Equal ones keep the order they came in: a search's ranking stays among them.
        QTest::newRow("ties keep their order") << QStringList{"z=100", "a=100", "m=100"} << QStringList{"z", "a", "m"};
        QTest::newRow("unknown dates, then not installed")
            << QStringList{"gone=-1", "old=0", "new=50", "other=-1", "odd=0"}
            << QStringList{"new", "old", "odd", "gone", "other"};
        QTest::newRow("empty") << QStringList() << QStringList();
    }

    void installDateOrder()
    {
        QFETCH(QStringList, records);
        QList<AM::AppInfo> apps;
        for (const QString &record : qAsConst(records)) {
            AM::AppInfo app;
            app.pkgName = record.section(QLatin1Char('='), 0, 0);
            const qint64 date = record.section(QLatin1Char('='), 1).toLongLong();
            app.isInstalled = date >= 0;
            app.installedPkgInfo.installedAt = qMax<qint64>(date, 0);
            apps.append(app);
        }
        QStringList order;
        for (const AM::AppInfo &app : InstallDateOrder::sorted(apps))
            order << app.pkgName;
        QTEST(order, "order");

        // Rows picked from two lists (a package's rows of single entries) sort alike, and the
        // sorted rows are the records themselves, not copies.
        QList<AM::AppInfo> more = apps.mid(apps.size() / 2);
        QVector<int> picked;
        for (int i = apps.size() - 1; i >= 0; --i)
            picked.append(i < apps.size() / 2 ? i : apps.size() + i - apps.size() / 2);
        const AppRows rows(apps, more, picked);
        const AppRows sorted = InstallDateOrder::sorted(rows);
        QStringList pickedOrder;
        for (int i = 0; i < sorted.size(); ++i) {
            pickedOrder << sorted.at(i).pkgName;
            const auto same =
                std::find_if(rows.begin(), rows.end(), [&](const AM::AppInfo &app) { return &app == &sorted.at(i); });
            QVERIFY(same != rows.end());
        }
        // Ties keep the order of the rows given, here the reverse of the list's.
        QStringList reversedOrder;
        for (const AM::AppInfo &app : InstallDateOrder::sorted(QList<AM::AppInfo>(rows.begin(), rows.end())))
            reversedOrder << app.pkgName;
        QCOMPARE(pickedOrder, reversedOrder);
    }

    void mapOrderIsByUtf16CodeUnits()
    {
        QMap<QString, AM::AppInfo> map;
        for (const char *name : {"zsh", "Zeal", "apt", "Apt", "0ad", "_x"})
            map.insert(QLatin1String(name), AM::AppInfo());
        QCOMPARE(map.keys(), QStringList({QStringLiteral("0ad"), QStringLiteral("Apt"), QStringLiteral("Zeal"),
                                          QStringLiteral("_x"), QStringLiteral("apt"), QStringLiteral("zsh")}));
    }
};

QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
