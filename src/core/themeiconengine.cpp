// SPDX-License-Identifier: GPL-3.0-or-later
#include "themeiconengine.h"

#include <QPainter>

ThemeIconEngine::ThemeIconEngine(const QString &name)
    : m_name(name)
{
}

// The returned QIcon owns the new engine and deletes it with its last copy. Only the name is
// stored here, with no theme lookup.
QIcon ThemeIconEngine::icon(const QString &name)
{
    return QIcon(new ThemeIconEngine(name));
}

const QIcon &ThemeIconEngine::themeIcon() const
{
    // A flag and not a null test decides this, because a name the theme lacks gives a null icon,
    // which would otherwise be looked up again on every call.
    if (!m_resolved) {
        m_themeIcon = QIcon::fromTheme(m_name);
        m_resolved = true;
    }
    return m_themeIcon;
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

// Copies the name alone, so the clone does its own lookup on first use.
QIconEngine *ThemeIconEngine::clone() const
{
    return new ThemeIconEngine(m_name);
}

void ThemeIconEngine::virtual_hook(int id, void *data)
{
    switch (id) {
    // QIcon::isNull() ends up here, so merely asking it triggers the lookup. The base class would
    // report an icon missing from the theme as present.
    case IsNullHook:
        *static_cast<bool *>(data) = themeIcon().isNull();
        break;
    case ScaledPixmapHook: {
        // The size is in device pixels; the theme icon scales it by the same ratio again.
        auto &arg = *static_cast<ScaledPixmapArgument *>(data);
        // A ratio of zero or less counts as 1, which keeps the division valid. For 64×64 device
        // pixels at ratio 2 the theme icon is asked for 32×32.
        const qreal scale = arg.scale > 0 ? arg.scale : 1.0;
        arg.pixmap = themeIcon().pixmap(nullptr, arg.size / scale, arg.mode, arg.state);
        break;
    }
    default:
        QIconEngine::virtual_hook(id, data);
    }
}
