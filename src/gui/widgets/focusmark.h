// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QWidget>

// A ring in the highlight colour around a frameless list or pane while it has the keyboard
// focus, as the style draws one around a focused field: without it Tab seems to go nowhere.
class FocusMark : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(FocusMark)

public:
    explicit FocusMark(QWidget *parent);

    // Marks target (which lies in this mark's parent) until unmarked; nullptr hides the mark.
    void mark(QWidget *target);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void followTarget();

    QPointer<QWidget> m_target;
};
