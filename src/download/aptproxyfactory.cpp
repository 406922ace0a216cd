// SPDX-License-Identifier: GPL-3.0-or-later
#include "download/aptproxyfactory.h"

#include "display/displaytext.h"
#include "io/aptconfiguration.h"

#include <QUrl>

#include <apt-pkg/configuration.h>

namespace {

// Copies APT's proxy settings into a table once, then answers from it which proxy a transfer
// takes. The constructor fills the table, keyFor() picks the best key for a scheme and host, and
// settingFor(), refusal() and queryProxy() build on that key. proxyOf() gives NoProxy both for
// DIRECT and for text that is no address, so refusal() has to be asked before sending:
// queryProxy() alone would go direct in both cases.
const char *const schemes[] = {"http", "https"};

} // namespace

AptProxyFactory::AptProxyFactory(const QString &configFile)
{
    Configuration config;
    AptConfiguration::read(config, configFile);
    for (const char *scheme : schemes) {
        const std::string key = std::string("Acquire::") + scheme + "::Proxy";
        const QString name = QString::fromLatin1(scheme);
        const QString general = QString::fromStdString(config.Find(key)).trimmed();
        // Empty values are not stored, so a key found by keyFor() has text behind it.
        if (!general.isEmpty())
            m_settings.insert(name, general);
        // Host entries are children of the Proxy item, tagged with the host; without that item the
        // loop does nothing.
        const Configuration::Item *top = config.Tree(key.c_str());
        for (const Configuration::Item *item = top ? top->Child : nullptr; item; item = item->Next) {
            const QString value = QString::fromStdString(item->Value).trimmed();
            if (!value.isEmpty())
                m_settings.insert(name + QStringLiteral("::") + QString::fromStdString(item->Tag).toLower(), value);
        }
    }
}

// For https and a host h the order is "https::h", "http::h", "https", "http", so an http entry for
// the host beats the general https one. For http, the https entries are not looked at.
QString AptProxyFactory::keyFor(const QString &scheme, const QString &host) const
{
    const QString lower = scheme.toLower();
    QStringList names{lower};
    if (lower == QLatin1String("https"))
        names << QStringLiteral("http");
    // The host's own entry wins over every general one, as APT looks them up.
    for (const QString &name : qAsConst(names)) {
        QString specific = name + QStringLiteral("::") + host.toLower();
        if (m_settings.contains(specific))
            return specific;
    }
    for (const QString &name : qAsConst(names)) {
        if (m_settings.contains(name))
            return name;
    }
    return QString();
}

QString AptProxyFactory::settingFor(const QString &scheme, const QString &host) const
{
    return m_settings.value(keyFor(scheme, host));
}

QString AptProxyFactory::refusal(const QUrl &url) const
{
    const QString key = keyFor(url.scheme(), url.host());
    const QString setting = m_settings.value(key);
    // DIRECT is ruled out by name, because proxyOf() answers it with NoProxy just as it does a bad
    // address.
    if (setting.isEmpty() || setting.compare(QLatin1String("DIRECT"), Qt::CaseInsensitive) == 0
        || proxyOf(setting).type() != QNetworkProxy::NoProxy)
        return QString();
    // "http::<host>" is the entry Acquire::http::Proxy::<host>.
    const int hostAt = key.indexOf(QLatin1String("::"));
    const QString entry = hostAt < 0 ? QStringLiteral("Acquire::%1::Proxy").arg(key)
                                     : QStringLiteral("Acquire::%1::Proxy%2").arg(key.left(hostAt), key.mid(hostAt));
    return tr("APT's proxy setting %1 is not a proxy address: %2").arg(entry, DisplayText::line(setting));
}

QNetworkProxy AptProxyFactory::proxyOf(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    // "proxy:3128" ends here: the text before the colon is read as the scheme, which leaves no
    // host.
    if (address.compare(QLatin1String("DIRECT"), Qt::CaseInsensitive) == 0 || !url.isValid() || url.host().isEmpty())
        return QNetworkProxy(QNetworkProxy::NoProxy);
    const QString scheme = url.scheme().toLower();
    const bool socks = scheme.startsWith(QLatin1String("socks5"));
    QNetworkProxy proxy(socks ? QNetworkProxy::Socks5Proxy : QNetworkProxy::HttpProxy, url.host(),
                        quint16(url.port(socks ? 1080 : 80)), url.userName(), url.password());
    return proxy;
}

QList<QNetworkProxy> AptProxyFactory::queryProxy(const QNetworkProxyQuery &query)
{
    const QString scheme = query.url().scheme().isEmpty() ? query.protocolTag() : query.url().scheme();
    // DIRECT counts as a setting, so it bypasses the system's proxies too; only a missing entry
    // falls back to them.
    const QString setting = settingFor(scheme, query.peerHostName());
    if (setting.isEmpty())
        return systemProxyForQuery(query);
    // An address that is none is refused before anything is sent (see refusal()).
    return {proxyOf(setting)};
}
