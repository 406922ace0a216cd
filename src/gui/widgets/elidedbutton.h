// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPushButton>

// A push button that its layout may make narrower than its text (the action row on a small
// screen): the text is then drawn cut in the middle with "…", so that the ends still tell
// "online" from "offline", instead of clipped at both ends; the tooltip gives it whole.
// text() is the full text.
class ElidedButton : public QPushButton
{
    Q_OBJECT
    Q_DISABLE_COPY(ElidedButton)

public:
    explicit ElidedButton(const QString &text, QWidget *parent = nullptr);

    // What the button draws.
    QString shownText() const;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};
