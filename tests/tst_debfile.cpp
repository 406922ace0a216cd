// SPDX-License-Identifier: GPL-3.0-or-later
// What a package file says it is: good files in every compression dpkg-deb writes, and files
// that are no package, damaged, without control file or for another architecture.

#include "dpkg/debfileinfo.h"
#include "testdebs.h"
#include "testfiles.h"
#include "toolrun.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

// QTest keeps its columns as QVariant, so the enum must be a known metatype before it can be a
// column or be fetched.
Q_DECLARE_METATYPE(DebFileInfo::Problem)

namespace {

// The fields are compared one by one in readsWhatTheFileIs, so a change here has to be made there
// too. Depends and Description run over several lines on purpose, and
// refusesAFileForAnotherArchitecture replaces the text "Architecture: all".
const QByteArray goodControl = "Package: zz-deb\n"
                               "Version: 1:2.0-1\n"
                               "Architecture: all\n"
                               "Maintainer: Test <test@example.org>\n"
                               "Installed-Size: 12\n"
                               "Depends: zz-lib (>= 1.0),\n zz-other | zz-third\n"
                               "Description: a package for tests\n"
                               " Its long description,\n .\n over lines.\n";

// An ar archive as dpkg-deb writes one: the magic, then each member after its header.
QByteArray arArchive(const QList<QPair<QByteArray, QByteArray>> &members)
{
    // These 8 bytes are the first term in the offsets of the cut and corrupt files below.
    QByteArray archive = "!<arch>\n";
    for (const auto &member : members) {
        // The fields are padded to fixed widths: name 16, time 12, owner 6, group 6, mode 8, size
        // 10, and 2 closing bytes, 60 in all. leftJustified does not shorten, so a name of more
        // than 16 bytes would push the other fields out of place.
        QByteArray header = member.first.leftJustified(16, ' ');
        header += QByteArray("0").leftJustified(12, ' ') + QByteArray("0").leftJustified(6, ' ')
                  + QByteArray("0").leftJustified(6, ' ') + QByteArray("100644").leftJustified(8, ' ')
                  + QByteArray::number(member.second.size()).leftJustified(10, ' ') + "`\n";
        archive += header + member.second;
        // Members start at even offsets, so one of odd size is followed by a filling byte that its
        // size does not count. The 3 bytes of "sig" are written as 4.
        if (member.second.size() % 2)
            archive += '\n';
    }
    return archive;
}

} // namespace

// The _data function makes the package files in one temporary folder and the test function reads
// them by path. Two rows with the same file name would overwrite each other, since the rows are
// all made before the first one runs.
class TestDebFile : public QObject
{
    Q_OBJECT

private:
    // A package built by dpkg-deb with this control file and compression.
    QString built(const QString &name, const QByteArray &control, const QString &compression)
    {
        // The compression is joined to the option, as in "-Zxz".
        return TestDebs::build(m_dir.path(), name + QStringLiteral(".deb"), control,
                               {QStringLiteral("-Z") + compression});
    }

    // A tar archive of the named files, written with the given contents.
    QByteArray tarOf(const QString &name, const QMap<QString, QByteArray> &files)
    {
        // The archive is written beside the folder it packs, as "plain.control.tar" next to
        // "plain.control", so that tar does not meet its own output.
        const QString folder = m_dir.filePath(name + QStringLiteral(".control"));
        // Format, owner and group are fixed, so the archive does not depend on tar's defaults or
        // on the user who runs the test.
        QStringList arguments{QStringLiteral("--format=gnu"),
                              QStringLiteral("--owner=0"),
                              QStringLiteral("--group=0"),
                              QStringLiteral("-cf"),
                              folder + QStringLiteral(".tar"),
                              QStringLiteral("-C"),
                              folder};
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            TestFiles::write(folder + QLatin1Char('/') + it.key(), it.value());
            // The members are named "./control", with the leading "./" that dpkg-deb also writes.
            arguments << QStringLiteral("./") + it.key();
        }
        const ToolRun run = ToolRun::run(QStringLiteral("tar"), arguments);
        // A function that returns a value cannot use the QtTest macros, which return nothing.
        // qFatal ends the program instead of letting rows go on with an empty archive.
        if (!run.ok())
            qFatal("%s", qPrintable(run.failureText()));
        return TestFiles::read(folder + QStringLiteral(".tar"));
    }

    QString written(const QString &name, const QByteArray &data)
    {
        const QString path = m_dir.filePath(name);
        TestFiles::write(path, data);
        return path;
    }

    // Being a member, the folder outlives the _data function, and its files are still there when
    // the rows run. It is removed with the test object.
    QTemporaryDir m_dir;

private Q_SLOTS:
    void readsWhatTheFileIs_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<DebFileInfo::Problem>("problem");
        using P = DebFileInfo::Problem;

        // One name serves as the row, the file and the compression.
        for (const char *compression : {"xz", "gzip", "zstd", "none"})
            QTest::newRow(compression) << built(QLatin1String(compression), goodControl, QLatin1String(compression))
                                       << P::None;
        // The cut and corrupt rows count on this file's layout: 8 bytes of magic, a 60 byte
        // header, the 4 bytes "2.0\n", a 60 byte header at offset 72, and the control member's
        // data from offset 132.
        const QByteArray good = TestFiles::read(built(QStringLiteral("good"), goodControl, QStringLiteral("xz")));
        const QByteArray debianBinary = "2.0\n";
        const QByteArray controlTar = tarOf(QStringLiteral("plain"), {{QStringLiteral("control"), goodControl}});

        // dpkg passes over members whose names start with "_" before the control member.
        QTest::newRow("member before the control member")
            << written(QStringLiteral("underscore.deb"),
                       arArchive({{"debian-binary", debianBinary}, {"_signature", "sig"}, {"control.tar", controlTar}}))
            << P::None;
        QTest::newRow("text file named .deb")
            << written(QStringLiteral("notes.deb"), "These are notes, not a package.\n") << P::NotAPackage;
        QTest::newRow("empty file") << written(QStringLiteral("empty.deb"), QByteArray()) << P::NotAPackage;
        // The literal is in two parts because "E" is a hexadecimal digit: in one piece it would be
        // read as part of the \x7f escape.
        QTest::newRow("another ar archive") << written(QStringLiteral("library.deb"), arArchive({{"hello.o", "\x7f"
                                                                                                             "ELF"}}))
                                            << P::NotAPackage;
        // The control member is a good one, so the format number alone decides.
        QTest::newRow("format of another dpkg") << written(
            QStringLiteral("format3.deb"), arArchive({{"debian-binary", "3.0\n"}, {"control.tar", controlTar}}))
                                                << P::NotAPackage;
        // 102 bytes end 30 bytes into the second header, which starts at 72 and takes 60.
        QTest::newRow("cut in a member header")
            << written(QStringLiteral("cut-header.deb"), good.left(8 + 60 + 4 + 30)) << P::Damaged;
        // 172 bytes end 40 bytes into the control member's data, while its header is complete and
        // promises more.
        QTest::newRow("cut in the control member")
            << written(QStringLiteral("cut-control.deb"), good.left(8 + 60 + 4 + 60 + 40)) << P::Damaged;
        QByteArray flipped = good;
        // This is byte 232, which lies 100 bytes into the compressed control data. The XOR with a
        // value other than zero is sure to change it, and the length stays right, so just the
        // contents are damaged.
        flipped[8 + 60 + 4 + 60 + 100] = char(flipped.at(8 + 60 + 4 + 60 + 100) ^ 0x55);
        QTest::newRow("corrupt control member") << written(QStringLiteral("flipped.deb"), flipped) << P::Damaged;
        QByteArray badSum = controlTar;
        badSum[0] = 'X'; // the name, which the header's checksum covers
        QTest::newRow("tar header checksum") << written(
            QStringLiteral("checksum.deb"), arArchive({{"debian-binary", debianBinary}, {"control.tar", badSum}}))
                                             << P::Damaged;
        // The contents are a plain tar archive that could be read, but the member's name announces
        // a compression that is not known.
        QTest::newRow("unknown control compression") << written(
            QStringLiteral("lzip.deb"), arArchive({{"debian-binary", debianBinary}, {"control.tar.lz", controlTar}}))
                                                     << P::Damaged;
        // The control file is found and readable but lacks a version, which counts as damaged and
        // not as a missing control file.
        QTest::newRow("control without version") << written(
            QStringLiteral("noversion.deb"),
            arArchive({{"debian-binary", debianBinary},
                       {"control.tar", tarOf(QStringLiteral("noversion"),
                                             {{QStringLiteral("control"), "Package: zz-deb\nArchitecture: all\n"}})}}))
                                                 << P::Damaged;
        // A good control archive under the name "data.tar" does not count, as the member is found
        // by its name.
        QTest::newRow("no control member") << written(
            QStringLiteral("datonly.deb"), arArchive({{"debian-binary", debianBinary}, {"data.tar", controlTar}}))
                                           << P::NoControl;
        // Here the member exists and the file inside it is missing. The result is the same as
        // without the member.
        QTest::newRow("control member without control file") << written(
            QStringLiteral("md5only.deb"),
            arArchive({{"debian-binary", debianBinary},
                       {"control.tar", tarOf(QStringLiteral("md5only"), {{QStringLiteral("md5sums"), "0  usr/x\n"}})}}))
                                                             << P::NoControl;

        QTest::newRow("folder") << m_dir.path() << P::Unreadable;
        const QString fifo = m_dir.filePath(QStringLiteral("pipe.deb"));
        // Opening a pipe for reading normally blocks until someone writes to it, and here nobody
        // does. The row passes only if read() comes back by itself.
        mkfifo(QFile::encodeName(fifo).constData(), 0600);
        QTest::newRow("named pipe") << fifo << P::Unreadable;
        QTest::newRow("missing") << m_dir.filePath(QStringLiteral("missing.deb")) << P::Unreadable;
        QTest::newRow("relative path") << QStringLiteral("good.deb") << P::Unreadable;
    }

    void readsWhatTheFileIs()
    {
        QFETCH(QString, path);
        QFETCH(DebFileInfo::Problem, problem);

        const DebFileInfo info = DebFileInfo::read(path);
        QCOMPARE(info.problem, problem);
        // Comparing the two conditions checks both directions: a good file has no problem text,
        // and each problem has one.
        QCOMPARE(info.problemText().isEmpty(), problem == DebFileInfo::Problem::None);
        // For a file with a problem the other fields are left unchecked.
        if (problem != DebFileInfo::Problem::None)
            return;
        QCOMPARE(info.name, QStringLiteral("zz-deb"));
        QCOMPARE(info.version, QStringLiteral("1:2.0-1"));
        QCOMPARE(info.architecture, QStringLiteral("all"));
        // A field of several lines keeps its line break and the blank that begins the next line;
        // joining them is left to whoever shows it.
        QCOMPARE(info.depends, QStringLiteral("zz-lib (>= 1.0),\n zz-other | zz-third"));
        QCOMPARE(info.description, QStringLiteral("a package for tests\n Its long description,\n .\n over lines."));
        // Both sides of QCOMPARE need the same type, hence the qint64.
        QCOMPARE(info.installedSizeKiB, qint64(12));
    }

    void checksTheArchitecture_data()
    {
        QTest::addColumn<QString>("architecture");
        QTest::addColumn<QStringList>("foreign");
        QTest::addColumn<bool>("taken");

        // The rows are judged for an amd64 system whatever machine runs the test, because the test
        // function passes that name itself.
        QTest::newRow("all") << QStringLiteral("all") << QStringList() << true;
        QTest::newRow("native") << QStringLiteral("amd64") << QStringList() << true;
        QTest::newRow("foreign added") << QStringLiteral("i386") << QStringList{QStringLiteral("i386")} << true;
        // Having some foreign architecture is not enough: armhf was added, i386 was not.
        QTest::newRow("foreign not added") << QStringLiteral("i386") << QStringList{QStringLiteral("armhf")} << false;
        QTest::newRow("other") << QStringLiteral("arm64") << QStringList() << false;
    }

    void checksTheArchitecture()
    {
        QFETCH(QString, architecture);
        QFETCH(QStringList, foreign);
        QFETCH(bool, taken);

        // The fields are set by hand, so the check is tested apart from reading a file.
        DebFileInfo info;
        info.path = QStringLiteral("/tmp/zz-deb_1.0_x.deb");
        info.architecture = architecture;
        info.checkArchitecture(QStringLiteral("amd64"), foreign);
        QCOMPARE(info.isValid(), taken);
        if (!taken) {
            QCOMPARE(info.problem, DebFileInfo::Problem::OtherArchitecture);
            // The text has to name both sides, the file's architecture and the system's.
            QVERIFY2(info.problemText().contains(architecture) && info.problemText().contains(QLatin1String("amd64")),
                     qPrintable(info.problemText()));
        }
    }

    // A package for another architecture, built as such, is refused against this system's own.
    void refusesAFileForAnotherArchitecture()
    {
        // The copy is changed and goodControl stays as it is, so the other tests are not affected.
        QByteArray control = goodControl;
        control.replace("Architecture: all", "Architecture: zz-nowhere");
        DebFileInfo info = DebFileInfo::read(built(QStringLiteral("foreign"), control, QStringLiteral("xz")));
        // read() does not judge the architecture. The file is valid until checkArchitecture has
        // been called with the system's.
        QVERIFY(info.isValid());
        QString native;
        QStringList foreign;
        DebFileInfo::systemArchitectures(30000, &native, &foreign);
        // Without a native architecture the refusal below would prove nothing.
        QVERIFY(!native.isEmpty());
        info.checkArchitecture(native, foreign);
        QCOMPARE(info.problem, DebFileInfo::Problem::OtherArchitecture);
    }
};

QTEST_GUILESS_MAIN(TestDebFile)
#include "tst_debfile.moc"
