// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// The fault server of tests/data/download/faultserver.py as a child process.
class ScriptedServer
{
public:
    explicit ScriptedServer(const QString &logPath);
    ~ScriptedServer();

    static QString program();

    // With a certificate and key the server speaks TLS only.
    bool start(const QString &certPath = QString(), const QString &keyPath = QString());

    QString url(const QString &path) const;
    QString errorText() const { return m_errorText; }
    // One line per request read: method, path, Range header ("-" when none).
    QStringList requests() const;

private:
    QString m_logPath;
    QProcess m_process;
    QString m_scheme = QStringLiteral("http");
    quint16 m_port = 0;
    QString m_errorText;
};
