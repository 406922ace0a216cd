// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QIcon>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QSize>

// The icons of the applications, by their desktop entries' Icon values, looked up once each.
// A value may name any file of the system: a FIFO, a device, a picture of gigapixels or an SVG
// of many megabytes. Such a file is opened as every other file of the system (regular files
// only, without blocking, of a bounded size), its pixel size read before anything is decoded,
// and decoded once, scaled to what the window draws, on a thread of the pool: an SVG of 2 MB
// takes most of a second. Until then, and for whatever cannot be loaded, the icon is the
// fallback. GUI thread only (the theme's icons belong to it).
class AppIconCache : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(AppIconCache)

public:
    // Larger files are not read: the icons of applications take a few hundred kilobytes.
    static constexpr qint64 maxFileBytes = Q_INT64_C(2) * 1024 * 1024;
    // Larger pictures are not decoded: PNG is decoded whole before it is scaled.
    static constexpr int maxEdge = 1024;
    // The largest size, in pixels of a scale of 1, at which the window draws an icon.
    static constexpr int drawnEdge = 64;

    explicit AppIconCache(const QIcon &fallback = QIcon(), QObject *parent = nullptr);

    // The icon for applications whose own cannot be shown; forgets what was found before.
    void setFallback(const QIcon &fallback);
    const QIcon &fallback() const { return m_fallback; }

    // The icon of an Icon value: a file's path or a theme name; the fallback for an empty
    // value, one that cannot be loaded, and a file until it is decoded (iconLoaded then).
    QIcon icon(const QString &iconName);

    // The picture of the file at path, scaled down to fit maxSize; a null image with the
    // reason in error when it cannot be loaded. Any thread.
    static QImage loadFile(const QString &path, const QSize &maxSize, QString &error);

Q_SIGNALS:
    // The file named iconName has been decoded, or has failed to: icon() gives what it is now.
    void iconLoaded(const QString &iconName);

private:
    void startLoading(const QString &path);

    QIcon m_fallback;
    QHash<QString, QIcon> m_icons;
    QSet<QString> m_loading;
};
