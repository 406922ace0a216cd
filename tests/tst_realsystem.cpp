// SPDX-License-Identifier: GPL-3.0-or-later
// The reload on this machine's own package database, checked against dpkg-query.

#include "worker/appmanagerjob.h"

#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QtTest>

namespace {

// Loads the package data of the running machine once and compares it with what dpkg-query,
// apt-get, apt-helper and apt-cache report. initTestCase fills a map by package name, and the
// other slots only read it, so they do not depend on each other. The helpers run a tool and turn
// its text into rows or offers, which are then looked up in the map. Where a tool or the package
// lists are absent, the affected tests are skipped, as such a machine gives nothing to compare.
struct Row
{
    QString version;
    QString arch;
    qint64 installedSize = 0;
    QString maintainer;
};

// Returns an empty array when the tool is missing, crashes or runs longer than two minutes, so
// callers treat empty output as "no answer". A non-zero exit code alone does not discard the
// output.
QByteArray output(const QString &tool, const QStringList &args)
{
    // An absolute path works as well as a bare name, which the call for apt-helper relies on.
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        return QByteArray();
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return QByteArray();
    return process.readAllStandardOutput();
}

QString dpkgQuery(const QStringList &args)
{
    return QString::fromUtf8(output(QStringLiteral("dpkg-query"), args));
}

// The Package, Version and Filename of each record of APT's own text, as plain as APT writes it.
struct Offer
{
    QString name;
    QString version;
    QString filename;
};

// Walks the text line by line, collecting fields into one offer until a blank line closes the
// record. Other fields are ignored, and a record without a package name is dropped.
QList<Offer> offers(const QByteArray &records)
{
    QList<Offer> result;
    Offer offer;
    for (const QByteArray &line : records.split('\n')) {
        if (line.isEmpty()) {
            if (!offer.name.isEmpty())
                result.append(offer);
            // Starts the next record empty, so a missing field cannot inherit the value of the
            // record before.
            offer = Offer();
        } else if (line.startsWith("Package: ")) {
            // Nine is the length of "Package: " and also of "Version: "; "Filename: " takes ten.
            offer.name = QString::fromUtf8(line.mid(9));
        } else if (line.startsWith("Version: ")) {
            offer.version = QString::fromUtf8(line.mid(9));
        } else if (line.startsWith("Filename: ")) {
            offer.filename = QString::fromUtf8(line.mid(10));
        }
    }
    // Adds the last record when the text ends without a blank line. After a blank line the offer
    // is empty again, so nothing is added twice.
    if (!offer.name.isEmpty())
        result.append(offer);
    return result;
}

// A null address means that the version alone decides. An empty but non-null address is still
// compared.
bool offersVersion(const AM::AppInfo &info, const QString &version, const QString &url = QString())
{
    for (const AM::PkgInfo &offered : info.pkgInfoList) {
        if (offered.version == version && (url.isNull() || offered.downloadUrl == url))
            return true;
    }
    return false;
}

} // namespace

class TestRealSystem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void installedAsDpkgSaysSo();
    void multiArchFiles();
    void repositoryVersionsAsAptSaysSo();
    void everyPackageAptDumps();

private:
    // Filled once by initTestCase; lookups use value(), which gives a default entry for an unknown
    // name and adds nothing.
    QMap<QString, AM::AppInfo> m_map;
};

void TestRealSystem::initTestCase()
{
    // A skip in initTestCase skips the whole test class.
    if (QStandardPaths::findExecutable(QStringLiteral("dpkg-query")).isEmpty())
        QSKIP("dpkg-query is missing (package dpkg)");
    AppManagerJob job(SystemPaths::system());
    job.reloadAppInfos();
    m_map = job.getAppInfosMap();
}

void TestRealSystem::installedAsDpkgSaysSo()
{
    // The doubled backslashes pass \t and \n on as written, and dpkg-query turns them into tabs
    // and line breaks itself.
    const QString output =
        dpkgQuery({QStringLiteral("-W"), QStringLiteral("-f"),
                   QStringLiteral("${Package}\\t${db:Status-Status}\\t${Version}\\t${Architecture}\\t"
                                  "${Installed-Size}\\t${Maintainer}\\n")});
    QVERIFY(!output.isEmpty());
    // A multimap, because one name can be installed for several architectures, each with its own
    // row.
    QMultiMap<QString, Row> installed;
    QSet<QString> notInstalled;
    for (const QString &line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList f = line.split(QLatin1Char('\t'));
        // Empty fields are kept by the split, so a package without Installed-Size still has six;
        // its size then reads as 0.
        QCOMPARE(f.size(), 6);
        // Every other state, a half-configured package for instance, counts as installed.
        if (f.at(1) == QLatin1String("not-installed") || f.at(1) == QLatin1String("config-files"))
            notInstalled.insert(f.at(0));
        else
            installed.insert(f.at(0), Row{f.at(2), f.at(3), f.at(4).toLongLong(), f.at(5)});
    }
    // Guards against passing with nothing compared, should the query yield hardly any packages.
    QVERIFY(installed.size() > 10);

    for (const QString &name : installed.uniqueKeys()) {
        QVERIFY2(m_map.value(name).isInstalled, qPrintable(name));
        // A package installed for two architectures shows one of them.
        const AM::PkgInfo shown = m_map.value(name).installedPkgInfo;
        // All four fields must agree with the same row; a version from one architecture and a size
        // from another would not count.
        bool matches = false;
        for (const Row &row : installed.values(name)) {
            matches = matches
                      || (row.version == shown.version && row.arch == shown.arch
                          && row.installedSize == shown.installedSize && row.maintainer == shown.maintainer);
        }
        QVERIFY2(matches, qPrintable(QStringLiteral("%1: %2 %3 %4 %5")
                                         .arg(name, shown.version, shown.arch)
                                         .arg(shown.installedSize)
                                         .arg(shown.maintainer)));
    }
    for (const QString &name : notInstalled) {
        // A name can have leftover configuration for one architecture and be installed for
        // another; such a name was already checked above.
        if (!installed.contains(name))
            QVERIFY2(!m_map.value(name).isInstalled, qPrintable(name));
    }
}

void TestRealSystem::multiArchFiles()
{
    // libc6 is "Multi-Arch: same" on every Debian system: its list is libc6:<arch>.list.
    const QString listed = dpkgQuery({QStringLiteral("-L"), QStringLiteral("libc6")});
    if (listed.isEmpty())
        QSKIP("libc6 is not installed here");
    QSet<QString> expected;
    for (const QString &line : listed.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // dpkg-query also prints remarks about diverted files, which do not start with a slash and
        // are not paths of the list.
        if (line.startsWith(QLatin1Char('/')))
            expected.insert(line);
    }
    const QStringList files = m_map.value(QStringLiteral("libc6")).installedPkgInfo.installedFileList;
    // Compared as sets, so order and repeated paths do not matter.
    QCOMPARE(QSet<QString>(files.cbegin(), files.cend()), expected);
}

void TestRealSystem::repositoryVersionsAsAptSaysSo()
{
    // APT's own tie of each package list to its repository, over the lists as APT keeps
    // them (lz4 here): each record's version is offered with the address APT would fetch.
    const QList<QByteArray> targets =
        output(QStringLiteral("apt-get"),
               {QStringLiteral("indextargets"), QStringLiteral("--format"), QStringLiteral("$(FILENAME)\t$(REPO_URI)"),
                QStringLiteral("Identifier: Packages")})
            .split('\n');
    int lists = 0;
    for (const QByteArray &target : targets) {
        // Drops the empty piece after the last line break, and targets whose list has not been
        // downloaded.
        const QList<QByteArray> fields = target.split('\t');
        if (fields.size() != 2 || !QFileInfo::exists(QString::fromUtf8(fields.at(0))))
            continue;
        ++lists;
        QString base = QString::fromUtf8(fields.at(1));
        while (base.endsWith(QLatin1Char('/')))
            base.chop(1);
        // cat-file writes the list out uncompressed, whatever form it is stored in.
        const QByteArray text = output(QStringLiteral("/usr/lib/apt/apt-helper"),
                                       {QStringLiteral("cat-file"), QString::fromUtf8(fields.at(0))});
        const QList<Offer> records = offers(text);
        QVERIFY2(!records.isEmpty(), fields.at(0).constData());
        for (const Offer &offer : records) {
            const QString url = base + QLatin1Char('/') + offer.filename;
            QVERIFY2(offersVersion(m_map.value(offer.name), offer.version, url),
                     qPrintable(QStringLiteral("%1 %2 %3").arg(offer.name, offer.version, url)));
        }
    }
    // Counted separately because a loop that finds no list would otherwise pass without checking
    // anything.
    if (lists == 0)
        QSKIP("APT has no package lists here (apt-get update has not run)");
}

void TestRealSystem::everyPackageAptDumps()
{
    const QList<Offer> records = offers(output(QStringLiteral("apt-cache"), {QStringLiteral("dumpavail")}));
    if (records.isEmpty())
        QSKIP("APT has no package lists here (apt-get update has not run)");
    // APT counts the versions of the status file among what is available.
    for (const Offer &offer : records) {
        const AM::AppInfo info = m_map.value(offer.name);
        // A version installed from a local file may be offered by no repository, so it may match
        // the installed package instead.
        QVERIFY2(offersVersion(info, offer.version)
                     || (info.isInstalled && info.installedPkgInfo.version == offer.version),
                 qPrintable(offer.name + QLatin1Char(' ') + offer.version));
    }
}

// Runs with a core application only, so the test needs no display.
QTEST_GUILESS_MAIN(TestRealSystem)
#include "tst_realsystem.moc"
