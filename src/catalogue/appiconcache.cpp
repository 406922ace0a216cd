// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/appiconcache.h"

#include "io/regularfile.h"
#include "text/logsignature.h"

#include <QBuffer>
#include <QDebug>
#include <QDir>
#include <QGuiApplication>
#include <QImageReader>
#include <QPixmap>
#include <QtMath>

AppIconCache::AppIconCache(const QIcon &fallback)
    : m_fallback(fallback)
{
}

void AppIconCache::setFallback(const QIcon &fallback)
{
    m_fallback = fallback;
    m_icons.clear();
}

QIcon AppIconCache::icon(const QString &iconName)
{
    if (iconName.isEmpty())
        return m_fallback;
    auto found = m_icons.find(iconName);
    if (found == m_icons.end())
        found = m_icons.insert(iconName, lookUp(iconName));
    return *found;
}

QIcon AppIconCache::lookUp(const QString &iconName) const
{
    if (!QDir::isAbsolutePath(iconName)) {
        const QIcon themed = QIcon::fromTheme(iconName);
        return themed.isNull() ? m_fallback : themed;
    }
    const qreal scale = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    const int edge = qCeil(drawnEdge * scale);
    QString error;
    QImage image = loadFile(iconName, QSize(edge, edge), error);
    if (image.isNull()) {
        qDebug().noquote() << AM_SIGNATURE << iconName << error;
        return m_fallback;
    }
    image.setDevicePixelRatio(scale);
    return QIcon(QPixmap::fromImage(std::move(image)));
}

QImage AppIconCache::loadFile(const QString &path, const QSize &maxSize, QString &error)
{
    // Read whole before decoding: the decoder then never waits on the file.
    QByteArray data;
    if (!RegularFile::read(path, maxFileBytes, data, error))
        return QImage();
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // gzip-compressed SVG would expand without a bound in the SVG decoder.
    if (data.startsWith("\x1f\x8b")) {
        error = QStringLiteral("compressed pictures are not read");
        return QImage();
    }
    const QSize size = reader.size();
    const bool vector = reader.format() == "svg";
    if (!size.isValid() || size.isEmpty()) {
        error = reader.canRead() ? QStringLiteral("a picture without a size") : reader.errorString();
        return QImage();
    }
    if (!vector && (size.width() > maxEdge || size.height() > maxEdge)) {
        error = QStringLiteral("%1×%2 pixels, more than an icon has").arg(size.width()).arg(size.height());
        return QImage();
    }
    if (vector || size.width() > maxSize.width() || size.height() > maxSize.height())
        reader.setScaledSize(size.scaled(maxSize, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    QImage image = reader.read();
    if (image.isNull())
        error = reader.errorString();
    return image;
}
