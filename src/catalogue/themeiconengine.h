// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIconEngine>

// An icon of the desktop's theme whose lookup waits until the icon is drawn or measured.
// The theme lookup (QIcon::fromTheme) and the pixmaps it loads belong to the GUI thread:
// the worker only names the icon; the GUI thread looks it up and keeps what it found, so
// that no other thread ever touches or releases a theme icon.
class ThemeIconEngine : public QIconEngine
{
public:
    explicit ThemeIconEngine(const QString &name);

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) const override;
    QString iconName() const override;
    QString key() const override;
    QIconEngine *clone() const override;
    void virtual_hook(int id, void *data) override;

    // An icon that the theme resolves by this name when it is first used.
    static QIcon icon(const QString &name);

private:
    QIcon themeIcon() const;

    QString m_name;
};
