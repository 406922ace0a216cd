// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/appiconcache.h"

#include "io/regularfile.h"
#include "io/themeiconfiles.h"
#include "text/logsignature.h"

#include <QBuffer>
#include <QDebug>
#include <QDir>
#include <QFutureInterface>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QImageReader>
#include <QPixmap>
#include <QThreadPool>
#include <QtMath>

AppIconCache::AppIconCache(const QIcon &fallback, QObject *parent)
    : QObject(parent)
    , m_fallback(fallback)
{
}

void AppIconCache::setFallback(const QIcon &fallback)
{
    m_fallback = fallback;
    // Files still loading are kept: their results come as before.
    for (auto it = m_icons.begin(); it != m_icons.end();) {
        if (m_loading.contains(it.key()))
            ++it;
        else
            it = m_icons.erase(it);
    }
}

QIcon AppIconCache::icon(const QString &iconName)
{
    if (iconName.isEmpty())
        return m_fallback;
    const auto found = m_icons.constFind(iconName);
    if (found != m_icons.constEnd())
        return m_loading.contains(iconName) ? m_fallback : *found;
    if (QDir::isAbsolutePath(iconName)) {
        startLoading(iconName);
        return m_fallback;
    }
    // A theme's icon names have no folders: "../../tmp/x" would be a file of anyone's,
    // opened by the theme as it is drawn, a FIFO in the way included; nor may the theme's
    // own files be anything but regular files.
    const bool themable = !iconName.contains(QLatin1Char('/'))
                          && ThemeIconFiles::safeInTheme(iconName, QIcon::themeName(), QIcon::themeSearchPaths(),
                                                         QIcon::fallbackSearchPaths());
    const QIcon themed = themable ? QIcon::fromTheme(iconName) : QIcon();
    return *m_icons.insert(iconName, themed.isNull() ? m_fallback : themed);
}

void AppIconCache::startLoading(const QString &path)
{
    m_loading.insert(path);
    m_icons.insert(path, QIcon());
    const qreal scale = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    const int edge = qCeil(drawnEdge * scale);
    QFutureInterface<QImage> promise;
    promise.reportStarted();
    // Destroyed with the cache: a result that comes later goes nowhere.
    auto *watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, path, scale] {
        QImage image = watcher->future().resultCount() > 0 ? watcher->result() : QImage();
        watcher->deleteLater();
        m_loading.remove(path);
        if (image.isNull()) {
            m_icons.insert(path, m_fallback);
        } else {
            image.setDevicePixelRatio(scale);
            m_icons.insert(path, QIcon(QPixmap::fromImage(std::move(image))));
        }
        Q_EMIT iconLoaded(path);
    });
    watcher->setFuture(promise.future());
    const char *const signature = AM_SIGNATURE;
    QThreadPool::globalInstance()->start([promise, path, edge, signature]() mutable {
        QString error;
        const QImage image = loadFile(path, QSize(edge, edge), error);
        if (image.isNull())
            qDebug().noquote() << signature << path << error;
        promise.reportResult(image);
        promise.reportFinished();
    });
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
