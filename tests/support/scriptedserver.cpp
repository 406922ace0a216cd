// SPDX-License-Identifier: GPL-3.0-or-later
#include "scriptedserver.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>

// Runs a Python server as a child process, learns its port from a "PORT <number>" line on its
// output, and builds URLs from that port. Requests come back through the log file whose path the
// server is given, so start() must succeed before url() is of use.
ScriptedServer::ScriptedServer(const QString &logPath)
    : m_logPath(logPath)
{
}

ScriptedServer::~ScriptedServer()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QString ScriptedServer::program()
{
    return QStandardPaths::findExecutable(QStringLiteral("python3"));
}

bool ScriptedServer::start(const QString &certPath, const QString &keyPath)
{
    // The server's arguments are positional: the log path, then the certificate and key if there
    // are any.
    QStringList args{QStringLiteral(AM_TEST_DATA_DIR "/download/faultserver.py"), m_logPath};
    if (!certPath.isEmpty()) {
        args << certPath << keyPath;
        m_scheme = QStringLiteral("https");
    }
    m_process.start(program(), args);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000 && m_process.state() != QProcess::NotRunning) {
        // A line already buffered is read at once, since waitForReadyRead() waits for new data.
        // The short wait lets the loop notice a server that has exited.
        if (m_process.canReadLine() || m_process.waitForReadyRead(200)) {
            const QByteArray line = m_process.readLine().trimmed();
            if (line.startsWith("PORT ")) {
                // "PORT 8123" gives 8123; text that is no number, or one above 65535, gives 0 and
                // so a failed start.
                m_port = line.mid(5).toUShort();
                return m_port != 0;
            }
        }
    }
    m_errorText = QString::fromUtf8(m_process.readAllStandardError());
    if (m_errorText.isEmpty())
        m_errorText = QStringLiteral("the fault server did not start");
    return false;
}

QString ScriptedServer::url(const QString &path) const
{
    return QStringLiteral("%1://127.0.0.1:%2%3").arg(m_scheme).arg(m_port).arg(path);
}

QStringList ScriptedServer::requests() const
{
    QFile log(m_logPath);
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
