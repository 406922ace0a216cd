// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QHash>
#include <QNetworkProxyFactory>
#include <QString>

// The proxy that APT would take for an address, so that the program's own transfers go the
// way apt-get's do: Acquire::<scheme>::Proxy::<host> (DIRECT: none), then
// Acquire::<scheme>::Proxy, https falling back to the http entries as APT's method does; with
// no entry, the environment's (http_proxy, https_proxy, no_proxy). Read once, through
// libapt-pkg's own configuration reader, when the factory is made.
class AptProxyFactory : public QNetworkProxyFactory
{
    Q_DECLARE_TR_FUNCTIONS(AptProxyFactory)

public:
    // configFile empty: APT's configuration as apt-get reads it (apt.conf, apt.conf.d,
    // APT_CONFIG); otherwise only that file.
    explicit AptProxyFactory(const QString &configFile);

    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override;

    // APT's setting for this scheme and host: a proxy address, "DIRECT", or empty (none set).
    QString settingFor(const QString &scheme, const QString &host) const;
    // Why nothing may be sent to url, or an empty text: a proxy is set for it that is no
    // address. APT fails then too; going direct would pass by what the admin set.
    QString refusal(const QUrl &url) const;
    // A proxy address as APT takes it (http://[user:password@]host[:port], socks5h://...).
    static QNetworkProxy proxyOf(const QString &address);

private:
    // The key that gives the setting for this scheme and host ("http", "http::<host>"), or empty.
    QString keyFor(const QString &scheme, const QString &host) const;

    // "Acquire::http::Proxy" and "Acquire::http::Proxy::<host>" (host in lower case) as read,
    // keyed by "<scheme>" and "<scheme>::<host>".
    QHash<QString, QString> m_settings;
};
