// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolrun.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

// Runs a command-line tool to its end and hands back its command line, exit code, output and
// errors as one value. run() does the work and blocks its caller meanwhile. dpkg() and
// installedVersion() go through it: the first also asks apt-config for cache paths and deletes
// those files, the second reads the status and version that dpkg-query prints.
ToolRun ToolRun::run(const QString &program, const QStringList &arguments, const QString &workingDirectory)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    env.insert(QStringLiteral("DEBIAN_FRONTEND"), QStringLiteral("noninteractive"));
    process.setProcessEnvironment(env);
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    process.start(program, arguments);
    ToolRun result;
    result.m_command = QStringList(QStringList{program} + arguments).join(QLatin1Char(' '));
    // The exit code is taken only when all three tests pass; otherwise m_exitCode keeps its -1,
    // and the reads below collect whatever had arrived by then.
    if (process.waitForStarted(30000) && process.waitForFinished(300000)
        && process.exitStatus() == QProcess::NormalExit)
        result.m_exitCode = process.exitCode();
    result.m_output = process.readAllStandardOutput();
    result.m_errors = process.readAllStandardError();
    return result;
}

ToolRun ToolRun::dpkg(const QStringList &arguments)
{
    const ToolRun result = run(QStringLiteral("dpkg"), arguments);
    // "C='/var/cache/apt/pkgcache.bin'", or "C=''" where the cache is switched off
    const QList<QByteArray> lines =
        run(QStringLiteral("apt-config"),
            {QStringLiteral("shell"), QStringLiteral("C"), QStringLiteral("Dir::Cache::pkgcache/f"),
             QStringLiteral("C"), QStringLiteral("Dir::Cache::srcpkgcache/f")})
            .output()
            .split('\n');
    for (const QByteArray &line : lines) {
        // C='/a' has 6 characters, so mid(3, 2) drops the three in front and the closing quote and
        // leaves /a; C='' leaves an empty path, which is skipped.
        const QByteArray path = line.mid(3, line.size() - 4);
        if (line.startsWith("C='") && line.endsWith('\'') && !path.isEmpty())
            QFile::remove(QString::fromLocal8Bit(path));
    }
    return result;
}

QString ToolRun::failureText() const
{
    return QStringLiteral("%1: %2").arg(m_command, QString::fromUtf8(m_errors + m_output));
}

QString ToolRun::installedVersion(const QString &name)
{
    const QString out = QString::fromUtf8(
        run(QStringLiteral("dpkg-query"), {QStringLiteral("-W"), QStringLiteral("-f=${Status} ${Version}"), name})
            .output());
    const bool installed =
        out.startsWith(QLatin1String("install ok installed ")) || out.startsWith(QLatin1String("hold ok installed "));
    // In "install ok installed 1.0" the status fills fields 0 to 2, so the version starts at field
    // 3.
    return installed ? out.section(QLatin1Char(' '), 3) : QString();
}
