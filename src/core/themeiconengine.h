// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIconEngine>

// An icon of the desktop's theme whose lookup waits until the icon is first drawn or
// measured. The theme lookup (QIcon::fromTheme) is not safe on two threads at once: the
// worker only names the icon, and the GUI thread that paints it does the lookup.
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

    // An icon that the theme resolves by this name on first use.
    static QIcon icon(const QString &name);

private:
    const QIcon &themeIcon() const;

    QString m_name;
    mutable QIcon m_themeIcon;
    mutable bool m_resolved = false;
};
