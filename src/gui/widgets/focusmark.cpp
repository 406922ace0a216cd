// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/widgets/focusmark.h"

#include <QEvent>
#include <QPainter>

// Lays a ring over the target as a sibling widget that lets mouse clicks through. mark() moves it
// into the target's parent, and an event filter on the target then keeps its geometry in step.
FocusMark::FocusMark(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("focusMark"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void FocusMark::mark(QWidget *target)
{
    if (m_target)
        m_target->removeEventFilter(this);
    m_target = target;
    if (!target) {
        hide();
        return;
    }
    // Sharing the parent lets followTarget() copy geometry() unconverted. setParent() hides a
    // widget, so show() has to come later.
    setParent(target->parentWidget());
    target->installEventFilter(this);
    followTarget();
    show();
    raise();
}

bool FocusMark::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_target && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        followTarget();
    else if (watched == m_target && event->type() == QEvent::Hide)
        hide();
    return QWidget::eventFilter(watched, event);
}

void FocusMark::followTarget()
{
    setGeometry(m_target->geometry());
}

void FocusMark::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    painter.setBrush(Qt::NoBrush);
    // Half of the 2-pixel pen falls outside the path; the inset of 1 keeps it within the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
}
