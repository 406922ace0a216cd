// SPDX-License-Identifier: GPL-3.0-or-later
#include "localnginx.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <unistd.h>

namespace {

// Runs a private nginx as a child process with its configuration, logs and served files under one
// prefix folder. start() makes up to five attempts; each picks a port, writes nginx.conf, starts
// the process and waits until the port accepts a connection. Listening on port 0 lets the system
// choose a free port, which is released again when the probe goes out of scope, so it is not
// reserved for nginx. url() uses the port of the latest attempt and is of use only after start()
// returned true.
quint16 freePort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

// "daemon off" keeps nginx in the foreground, so the process QProcess started is the server that
// stop() ends. The temporary paths lie under the prefix so that no system folder has to be
// writable. A logged request reads like "GET /a.deb 206 bytes=0-99".
const char configTemplate[] = R"(daemon off;
%4
worker_processes 1;
pid %1/nginx.pid;
error_log %1/error.log;
events { worker_connections 64; }
http {
    log_format requests '$request_method $request_uri $status $http_range';
    access_log %1/access.log requests;
    client_body_temp_path %1/tmp/body;
    proxy_temp_path %1/tmp/proxy;
    fastcgi_temp_path %1/tmp/fastcgi;
    uwsgi_temp_path %1/tmp/uwsgi;
    scgi_temp_path %1/tmp/scgi;
    default_type application/octet-stream;
    sendfile on;
    server {
        listen 127.0.0.1:%2;
        root %1/www;
%3
    }
}
)";

} // namespace

// cleanPath drops a trailing slash, as the paths below are built by appending "/...".
LocalNginx::LocalNginx(const QString &prefixDir)
    : m_prefix(QDir::cleanPath(prefixDir))
{
    // Merged, so that readAll() in startOnce() also returns what nginx writes to standard error.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
}

LocalNginx::~LocalNginx()
{
    stop();
}

QString LocalNginx::program()
{
    QString path = QStandardPaths::findExecutable(QStringLiteral("nginx"));
    // The sbin folders are often not in an ordinary user's PATH.
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(QStringLiteral("nginx"),
                                              {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin")});
    return path;
}

bool LocalNginx::start(const QString &locations)
{
    if (program().isEmpty()) {
        m_errorText = QStringLiteral("nginx not found");
        return false;
    }
    // nginx creates the last folder of each temporary path but not its parent.
    QDir().mkpath(m_prefix + QStringLiteral("/tmp"));
    QDir().mkpath(rootPath());
    // The port may be taken between the probe and nginx's bind: try a few.
    for (int attempt = 0; attempt < 5; ++attempt) {
        // Any failure leads to another attempt, so m_errorText holds the reason of the last one.
        if (startOnce(locations))
            return true;
    }
    return false;
}

bool LocalNginx::startOnce(const QString &locations)
{
    m_port = freePort();
    const QString confPath = m_prefix + QStringLiteral("/nginx.conf");
    QFile conf(confPath);
    if (!conf.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_errorText = conf.errorString();
        return false;
    }
    // Started by root, nginx's workers would drop to an unprivileged user that cannot enter
    // the caller's private temporary folders: keep them as the user who started nginx.
    const QString user = geteuid() == 0 ? QStringLiteral("user root;") : QString();
    // arg() fills the lowest markers left: the prefix, then the port, then locations and user
    // together. Passing those two in one call keeps a marker such as %4 inside locations from
    // being replaced by the user line.
    conf.write(QString::fromUtf8(configTemplate).arg(m_prefix).arg(m_port).arg(locations, user).toUtf8());
    conf.close();
    // accessLog() then returns only requests made since this start.
    QFile::remove(m_prefix + QStringLiteral("/access.log"));

    // -e covers errors from before the configuration is read; the error_log line takes effect only
    // after that.
    m_process.start(program(), {QStringLiteral("-p"), m_prefix, QStringLiteral("-c"), confPath, QStringLiteral("-e"),
                                m_prefix + QStringLiteral("/error.log")});
    if (!m_process.waitForStarted(5000)) {
        m_errorText = m_process.errorString();
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    // A started process is not yet a listening one, so connections are tried for about ten
    // seconds.
    while (clock.elapsed() < 10000) {
        if (m_process.state() != QProcess::Running) {
            QFile log(m_prefix + QStringLiteral("/error.log"));
            log.open(QIODevice::ReadOnly);
            // The reason may be in the process output or in the log, so both are joined.
            m_errorText = QString::fromUtf8(m_process.readAll() + log.readAll());
            return false;
        }
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_port);
        if (socket.waitForConnected(200))
            return true;
        QThread::msleep(50);
    }
    m_errorText = QStringLiteral("nginx did not listen on port %1").arg(m_port);
    // Ends the process before the next attempt, as QProcess refuses to start while one is running.
    stop();
    return false;
}

void LocalNginx::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // A termination request lets the nginx master shut down its workers; kill() follows only if it
    // has not ended after five seconds.
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QString LocalNginx::url(const QString &path) const
{
    // The path brings its own leading "/"; an empty one gives the bare base address that
    // LocalAptRepo puts in its source line.
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
}

// One line per request in the template's format; empty when the log cannot be opened.
QStringList LocalNginx::accessLog() const
{
    QFile log(m_prefix + QStringLiteral("/access.log"));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
