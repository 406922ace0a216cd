// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>

// A one-line label for a text from the system: shown as plain text, drawn cut with "…" where
// it does not fit (the full text in the tooltip then), and never wider than its layout gives
// it, so that a long name cannot widen the window. text() is the full text; with an accessible
// name set, it is also the accessible description.
class ElidedLabel : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY(ElidedLabel)

public:
    explicit ElidedLabel(QWidget *parent = nullptr);

    void setFullText(const QString &text);
    // What the label draws.
    QString shownText() const;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateToolTip();
};
