// SPDX-License-Identifier: GPL-3.0-or-later
// The reload on this machine's own package database, checked against dpkg-query.

#include "appmanagerjob.h"

#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QtTest>

namespace {

struct Row
{
    QString version;
    QString arch;
    qint64 installedSize = 0;
    QString maintainer;
};

QString dpkgQuery(const QStringList &args)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("dpkg-query"));
    if (program.isEmpty())
        return QString();
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

class TestRealSystem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void installedAsDpkgSaysSo();
    void multiArchFiles();

private:
    QMap<QString, AM::AppInfo> m_map;
};

void TestRealSystem::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("dpkg-query")).isEmpty())
        QSKIP("dpkg-query is missing (package dpkg)");
    AppManagerJob job(SystemPaths::system());
    job.reloadAppInfos();
    m_map = job.getAppInfosMap();
}

void TestRealSystem::installedAsDpkgSaysSo()
{
    const QString output =
        dpkgQuery({QStringLiteral("-W"), QStringLiteral("-f"),
                   QStringLiteral("${Package}\\t${db:Status-Status}\\t${Version}\\t${Architecture}\\t"
                                  "${Installed-Size}\\t${Maintainer}\\n")});
    QVERIFY(!output.isEmpty());
    QMultiMap<QString, Row> installed;
    QSet<QString> notInstalled;
    for (const QString &line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList f = line.split(QLatin1Char('\t'));
        QCOMPARE(f.size(), 6);
        if (f.at(1) == QLatin1String("not-installed") || f.at(1) == QLatin1String("config-files"))
            notInstalled.insert(f.at(0));
        else
            installed.insert(f.at(0), Row{f.at(2), f.at(3), f.at(4).toLongLong(), f.at(5)});
    }
    QVERIFY(installed.size() > 10);

    for (const QString &name : installed.uniqueKeys()) {
        QVERIFY2(m_map.value(name).isInstalled, qPrintable(name));
        // A package installed for two architectures shows one of them.
        const AM::PkgInfo shown = m_map.value(name).installedPkgInfo;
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
        if (line.startsWith(QLatin1Char('/')))
            expected.insert(line);
    }
    const QStringList files = m_map.value(QStringLiteral("libc6")).installedPkgInfo.installedFileList;
    QCOMPARE(QSet<QString>(files.cbegin(), files.cend()), expected);
}

QTEST_GUILESS_MAIN(TestRealSystem)
#include "tst_realsystem.moc"
