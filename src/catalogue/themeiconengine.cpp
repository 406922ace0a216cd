// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/themeiconengine.h"

#include <QCoreApplication>
#include <QHash>
#include <QPainter>
#include <QThread>

ThemeIconEngine::ThemeIconEngine(const QString &name)
    : m_name(name)
{
}

QIcon ThemeIconEngine::icon(const QString &name)
{
    return QIcon(new ThemeIconEngine(name));
}

namespace {

// An application whose icon the theme lacks shows the one for applications without an icon:
// the theme's, else the one of the program's icon bundle (registered by the GUI).
QIcon lookUp(const QString &name)
{
    QIcon icon = QIcon::fromTheme(name);
    if (!icon.isNull())
        return icon;
    return QIcon::fromTheme(QStringLiteral("application-x-executable"),
                            QIcon(QStringLiteral(":/icons/fallback/application-x-executable.svg")));
}

} // namespace

QIcon ThemeIconEngine::themeIcon() const
{
    // Used by the GUI thread alone; kept until the program ends, one icon per name.
    static QHash<QString, QIcon> found;
    const QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return lookUp(m_name);
    auto icon = found.find(m_name);
    if (icon == found.end())
        icon = found.insert(m_name, lookUp(m_name));
    return *icon;
}

void ThemeIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state)
{
    themeIcon().paint(painter, rect, Qt::AlignCenter, mode, state);
}

QSize ThemeIconEngine::actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    return themeIcon().actualSize(size, mode, state);
}

QPixmap ThemeIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    return themeIcon().pixmap(size, mode, state);
}

QList<QSize> ThemeIconEngine::availableSizes(QIcon::Mode mode, QIcon::State state) const
{
    return themeIcon().availableSizes(mode, state);
}

QString ThemeIconEngine::iconName() const
{
    return themeIcon().name();
}

QString ThemeIconEngine::key() const
{
    return QStringLiteral("ThemeIconEngine");
}

QIconEngine *ThemeIconEngine::clone() const
{
    return new ThemeIconEngine(m_name);
}

void ThemeIconEngine::virtual_hook(int id, void *data)
{
    switch (id) {
    case IsNullHook:
        *static_cast<bool *>(data) = themeIcon().isNull();
        break;
    case ScaledPixmapHook: {
        // The size is in device pixels; the theme icon scales it by the same ratio again.
        auto &arg = *static_cast<ScaledPixmapArgument *>(data);
        const qreal scale = arg.scale > 0 ? arg.scale : 1.0;
        arg.pixmap = themeIcon().pixmap(nullptr, arg.size / scale, arg.mode, arg.state);
        break;
    }
    default:
        QIconEngine::virtual_hook(id, data);
    }
}
