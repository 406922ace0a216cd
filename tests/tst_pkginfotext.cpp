// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue.h"
#include "display/installreasontext.h"
#include "display/pkginfotext.h"
#include "worker/appmanagermodel.h"

#include <QtTest>

// Compares the text that PkgInfoText and InstallReasonText produce with fixture files and literal
// strings. The helpers in the unnamed namespace assemble package values field by field, and a slot
// ending in _data fills the table that the slot of the same name then runs through, once per row.
// initTestCase installs the Chinese catalogue before the other slots, because the expected Chinese
// texts depend on it. The last two slots check smaller pieces: the date line of one version block,
// and the model's own formatting of a repository version.
Q_DECLARE_METATYPE(InstallReasonText::Facts)

namespace {

// AM_TEST_DATA_DIR has to expand to a string literal, since it is joined to "/view" at compile
// time.
const QString dataDir = QStringLiteral(AM_TEST_DATA_DIR "/view");

// Reads a whole fixture without newline translation, so a comparison with it is exact down to the
// final line break. The name "installed" reads expected-installed.txt.
QString expectedText(const QString &name)
{
    QFile file(dataDir + QStringLiteral("/expected-%1.txt").arg(name));
    // QVERIFY cannot be used in a function that returns a value, so a fixture that cannot be
    // opened ends the whole run here instead of passing for an empty expectation.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(file.fileName()));
    return QString::fromUtf8(file.readAll());
}

// Most parameters are strings and are matched by position alone, so two swapped arguments still
// compile and show up only as a wrong text. Fields without a parameter, such as changedAt, keep
// their defaults.
AM::PkgInfo pkg(const QString &name, qint64 installedSize, const QString &maintainer, const QString &arch,
                const QString &version, const QString &url, qint64 size, const QString &homepage,
                const QString &depends, const QString &description)
{
    AM::PkgInfo p;
    p.pkgName = name;
    p.installedSize = installedSize;
    p.maintainer = maintainer;
    p.arch = arch;
    p.version = version;
    p.downloadUrl = url;
    p.pkgSize = size;
    p.homepage = homepage;
    p.depends = depends;
    p.description = description;
    return p;
}

// Builds a package known only from repositories; isInstalled is left at its default. The list must
// not be empty, because the name comes from its first entry.
AM::AppInfo app(const QList<AM::PkgInfo> &versions)
{
    AM::AppInfo a;
    a.pkgName = versions.first().pkgName;
    a.pkgInfoList = versions;
    return a;
}

// Here the name comes from the installed package and not from the list, so an empty version list
// is allowed; two rows below rely on that.
AM::AppInfo installed(const AM::PkgInfo &p, const QList<AM::PkgInfo> &versions, const AM::DesktopInfo &desktop = {})
{
    AM::AppInfo a;
    a.pkgName = p.pkgName;
    a.pkgInfoList = versions;
    a.isInstalled = true;
    a.installedPkgInfo = p;
    // Only the installed copy gets a file list; the entries in versions stay as they were passed.
    // For vlc the list is "/." and "/usr/bin/vlc".
    a.installedPkgInfo.installedFileList =
        QStringList{QStringLiteral("/."), QStringLiteral("/usr/bin/%1").arg(p.pkgName)};
    a.desktopInfo = desktop;
    return a;
}

// The entry /usr/share/applications/<file>.desktop.
AM::DesktopInfo desktop(const QString &name, const QString &file, const QString &exec, const QString &execPath)
{
    AM::DesktopInfo d;
    d.name = name;
    d.desktopPath = QStringLiteral("/usr/share/applications/%1.desktop").arg(file);
    d.exec = exec;
    d.execPath = execPath;
    // The icon shares the base name of the entry: "vlc" gives vlc.desktop and the icon name vlc.
    d.iconName = file;
    return d;
}

AM::PkgInfo deepinMusic()
{
    return pkg(QStringLiteral("deepin-music"), 15234, QStringLiteral("Deepin Packages Builder <packages@deepin.com>"),
               QStringLiteral("amd64"), QStringLiteral("6.2.18-1"),
               QStringLiteral("http://mirror.example/debian/pool/main/d/deepin-music/deepin-music_6.2.18-1_amd64.deb"),
               2874312, QStringLiteral("https://github.com/linuxdeepin/deepin-music"),
               QStringLiteral("libc6 (>= 2.34), libdtkwidget5 (>= 5.5)"),
               QStringLiteral("music player from deepin\n Deepin Music plays the music files of the computer."));
}

// Both %1 in the dependency text take the version, so 3.0.18-2 gives "vlc-bin (= 3.0.18-2),
// vlc-plugin-base (= 3.0.18-2)" and two versions differ in that line too.
AM::PkgInfo vlc(const QString &version, const QString &url, qint64 size)
{
    return pkg(QStringLiteral("vlc"), 218,
               QStringLiteral("Debian Multimedia Maintainers <debian-multimedia@lists.debian.org>"),
               QStringLiteral("amd64"), version, url, size, QStringLiteral("https://www.videolan.org/vlc/"),
               QStringLiteral("vlc-bin (= %1), vlc-plugin-base (= %1)").arg(version),
               QStringLiteral("multimedia player and streamer\n VLC is the VideoLAN project's media player."));
}

// The homepage holds %7E and the description holds %1, 100% and %12. If a formatter filled its
// template with one arg() call after another, a later call would replace the %1 that an earlier
// value brought in, and this package would expose it.
AM::PkgInfo xlassie()
{
    return pkg(QStringLiteral("xlassie"), 41, QStringLiteral("Debian QA Group <packages@qa.debian.org>"),
               QStringLiteral("amd64"), QStringLiteral("1.8-23+b1"),
               QStringLiteral("http://mirror.example/debian/pool/main/x/xlassie/xlassie_1.8-23+b1_amd64.deb"), 14132,
               QStringLiteral("http://www.speakeasy.org/%7Exyzzy/xlassie/"),
               QStringLiteral("libc6 (>= 2.34), libx11-6"),
               QStringLiteral("mail notification with %1 and 100% of %12\n the counter shows the number of messages."));
}

} // namespace

class TestPkgInfoText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The template's texts are the zh_CN catalogue's.
    void initTestCase() { Catalogue::installChinese(); }

    // Each row pairs a package state with the fixture holding its complete text. The column names
    // and types must match the QFETCH lines of informationText.
    void informationText_data()
    {
        QTest::addColumn<AM::AppInfo>("info");
        QTest::addColumn<QString>("expected");

        const AM::DesktopInfo musicDesktop = desktop(QStringLiteral("音乐"), QStringLiteral("deepin-music"),
                                                     QStringLiteral("deepin-music %U"), QStringLiteral("deepin-music"));
        // The installed package and the single repository version are equal here, so both parts of
        // the text describe the same version.
        QTest::newRow("installed") << installed(deepinMusic(), {deepinMusic()}, musicDesktop)
                                   << expectedText(QStringLiteral("installed"));

        QTest::newRow("not installed") << app(
            {pkg(QStringLiteral("firefox-esr"), 248317,
                 QStringLiteral("Mozilla Maintainers <team+pkg-mozilla@tracker.debian.org>"), QStringLiteral("amd64"),
                 QStringLiteral("115.12.0esr-1~deb12u1"),
                 QStringLiteral("http://mirror.example/debian/pool/main/f/firefox-esr/"
                                "firefox-esr_115.12.0esr-1~deb12u1_amd64.deb"),
                 69534624, QStringLiteral("https://www.mozilla.org/firefox/"),
                 QStringLiteral("libc6 (>= 2.34), libgtk-3-0 (>= 3.13.7)"),
                 QStringLiteral("Mozilla Firefox web browser - Extended Support Release (ESR)\n"
                                " Firefox ESR is a powerful, extensible web browser."))})
                                       << expectedText(QStringLiteral("not-installed"));

        // An empty version list together with an empty address, homepage and dependency list: the
        // text has to cope with a package that no repository offers.
        QTest::newRow("no repository versions")
            << installed(pkg(QStringLiteral("zelk-local-tool"), 12, QStringLiteral("Local Admin <admin@localhost>"),
                             QStringLiteral("all"), QStringLiteral("0.1"), QString(), 0, QString(), QString(),
                             QStringLiteral("a tool installed from a local file\n")),
                         {})
            << expectedText(QStringLiteral("no-repository-versions"));

        const AM::DesktopInfo vlcDesktop =
            desktop(QStringLiteral("VLC 媒体播放器"), QStringLiteral("vlc"),
                    QStringLiteral("/usr/bin/vlc --started-from-file %U"), QStringLiteral("/usr/bin/vlc"));
        const AM::PkgInfo vlcOld =
            vlc(QStringLiteral("3.0.18-2"),
                QStringLiteral("http://mirror.example/debian/pool/main/v/vlc/vlc_3.0.18-2_amd64.deb"), 59372);
        const AM::PkgInfo vlcNew =
            vlc(QStringLiteral("3.0.20-0+deb12u1"),
                QStringLiteral(
                    "http://mirror.example/debian-security/pool/updates/main/v/vlc/vlc_3.0.20-0+deb12u1_amd64.deb"),
                59924);
        // The lists give the older version first; the pane shows the newest first.
        QTest::newRow("several versions")
            << installed(vlcNew, {vlcOld, vlcNew}, vlcDesktop) << expectedText(QStringLiteral("several-versions"));

        // Zero is a real installed size here, and the maintainer is empty as well, so the fixture
        // fixes how both are shown.
        QTest::newRow("installed size 0")
            << installed(pkg(QStringLiteral("zelk-empty"), 0, QString(), QStringLiteral("all"), QStringLiteral("1.0"),
                             QString(), 0, QString(), QString(), QStringLiteral("an empty metapackage\n")),
                         {})
            << expectedText(QStringLiteral("installed-size-0"));

        // Values that hold %-sequences are shown as stored, not filled in again.
        QTest::newRow("percent signs in values")
            << app({xlassie()}) << expectedText(QStringLiteral("percent-in-values"));
    }

    void informationText()
    {
        QFETCH(AM::AppInfo, info);
        QFETCH(QString, expected);
        QCOMPARE(PkgInfoText::appInfo(info), expected);
    }

    // Why a package is there, at the top of the local part; a long list of names is cut and counted.
    void reasonLines_data()
    {
        // The Q_DECLARE_METATYPE near the top is what lets this struct be a column type.
        QTest::addColumn<InstallReasonText::Facts>("facts");
        QTest::addColumn<QString>("expected");

        // Makes the facts of an installed package needed by p1 to pN. It sets installed every
        // time, so the two rows for absent packages build their facts without it.
        const auto facts = [](bool automatic, bool removable, bool held, int neededBy) {
            InstallReasonText::Facts f;
            f.installed = true;
            f.automatic = automatic;
            f.autoRemovable = removable;
            f.held = held;
            // Counting starts at 1 to match the names in the expected texts; with 0 the loop does
            // not run and the list stays empty.
            for (int i = 1; i <= neededBy; ++i)
                f.neededBy << QStringLiteral("p%1").arg(i);
            return f;
        };
        QTest::newRow("by hand, nothing needs it") << facts(false, false, false, 0) << QStringLiteral("由您安装\n");
        QTest::newRow("by hand, needed") << facts(false, false, false, 2)
                                         << QStringLiteral("由您安装\n被以下软件包需要：p1, p2\n");
        // The boundary case: exactly kShownNames names appear with no remainder. The literal lists
        // p1 to p8, so a change of the constant needs new texts here and in the next row.
        QTest::newRow("automatic, as many as are named")
            << facts(true, false, false, InstallReasonText::kShownNames)
            << QStringLiteral("自动安装，被以下软件包需要：p1, p2, p3, p4, p5, p6, p7, p8\n");
        // Eight names plus three make eleven: p1 to p8 are written out and the other three are
        // only counted.
        QTest::newRow("automatic, more than are named")
            << facts(true, false, false, InstallReasonText::kShownNames + 3)
            << QStringLiteral("自动安装，被以下软件包需要：p1, p2, p3, p4, p5, p6, p7, p8 及另外 3 个\n");
        // Three facts give three lines in a fixed order: how it was installed, that it can be
        // removed, that it is held.
        QTest::newRow("nothing needs it any more, held")
            << facts(true, true, true, 0)
            << QStringLiteral("自动安装\n您安装的软件已不再需要它：它在“可清理”中。\n已锁定：升级时保持其当前版本。\n");
        // installed keeps its default here, so the leftover configuration files are the only fact
        // behind the line.
        InstallReasonText::Facts removed;
        removed.configFilesLeft = true;
        QTest::newRow("removed, configuration left")
            << removed << QStringLiteral("已卸载，但残留了配置文件：它在“可清理”中。\n");
        // Facts with nothing set must give no text at all; QCOMPARE treats a null and an empty
        // QString as equal.
        QTest::newRow("not installed") << InstallReasonText::Facts() << QString();
    }

    void reasonLines()
    {
        QFETCH(InstallReasonText::Facts, facts);
        QFETCH(QString, expected);
        QCOMPARE(InstallReasonText::lines(facts), expected);
    }

    // A known install date stands in the 更新时间 line, in the locale's short form.
    void installDateShown()
    {
        AM::PkgInfo version = deepinMusic();
        // The time has no fraction of a second, so the conversion to epoch seconds and back loses
        // nothing.
        const QDateTime when(QDate(2026, 12, 20), QTime(9, 0));
        version.changedAt = when.toSecsSinceEpoch();
        const QString text = PkgInfoText::versionBlock(QString(), version, QString(), QString(), QString());
        // The label before the date and the line break after it pin the whole line; a longer date
        // format would fail. Both sides use the default locale, so the test does not depend on
        // which one is set.
        QVERIFY2(text.contains(QStringLiteral("更新时间：") + QLocale().toString(when, QLocale::ShortFormat) + '\n'),
                 qPrintable(text));
    }

    // The model's block of one repository version is that version's part of the full text.
    void modelFormatsARepositoryVersion()
    {
        // Paths under an empty temporary directory keep the machine's own package database out of
        // the model. The directory is declared first so that it outlives the model.
        QTemporaryDir root;
        AppManagerModel model(SystemPaths::underRoot(root.path()));
        const QString header = QStringLiteral("仓库安装包信息\n-----------------------------\n");
        // section(header, 1) keeps everything after the first header, which leaves just the block
        // that formatPkgInfo returns.
        QCOMPARE(model.formatPkgInfo(xlassie()), expectedText(QStringLiteral("percent-in-values")).section(header, 1));
        // The 241-byte template less its fifteen placeholders (36 bytes), plus "0 bytes" and
        // two 未知 (6 bytes each) for the unknown date and package size.
        QCOMPARE(model.formatPkgInfo(AM::PkgInfo()).toUtf8().size(), 241 - 36 + 7 + 2 * 6);
    }
};

// Creates the application object, then runs the private slots in the order of their declaration.
QTEST_MAIN(TestPkgInfoText)
#include "tst_pkginfotext.moc"
