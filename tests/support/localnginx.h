// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// nginx as a child process on 127.0.0.1 and a free port, with its prefix, document root
// ("www") and logs in a folder of the caller's. Stopped when destroyed.
class LocalNginx
{
public:
    explicit LocalNginx(const QString &prefixDir);
    ~LocalNginx();

    static QString program();

    // `locations` is inserted into the server block. False (see errorText()) when nginx
    // did not come up.
    bool start(const QString &locations);
    void stop();

    QString rootPath() const { return m_prefix + QStringLiteral("/www"); }
    QString url(const QString &path) const;
    quint16 port() const { return m_port; }
    QString errorText() const { return m_errorText; }
    // One line per request: method, request URI, status, Range header ("-" when none).
    QStringList accessLog() const;

private:
    bool startOnce(const QString &locations);

    QString m_prefix;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_errorText;
};
