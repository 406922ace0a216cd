// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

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
public:
    // configFile empty: APT's configuration as apt-get reads it (apt.conf, apt.conf.d,
    // APT_CONFIG); otherwise only that file.
    explicit AptProxyFactory(const QString &configFile);

    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override;

    // APT's setting for this scheme and host: a proxy address, "DIRECT", or empty (none set).
    QString settingFor(const QString &scheme, const QString &host) const;
    // A proxy address as APT takes it (http://[user:password@]host[:port], socks5h://...).
    static QNetworkProxy proxyOf(const QString &address);

private:
    // "Acquire::http::Proxy" and "Acquire::http::Proxy::<host>" (host in lower case) as read,
    // keyed by "<scheme>" and "<scheme>::<host>".
    QHash<QString, QString> m_settings;
};
