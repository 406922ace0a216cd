// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/widgets/elidedbutton.h"

#include "display/displaytext.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QToolTip>

ElidedButton::ElidedButton(const QString &text, QWidget *parent)
    : QPushButton(text, parent)
{
}

QString ElidedButton::shownText() const
{
    // The style's room for the text is what the full text's size hint has beyond the text:
    // the text has to lose what the button lacks of that hint.
    const int lacking = sizeHint().width() - width();
    if (lacking <= 0)
        return text();
    const QFontMetrics metrics = fontMetrics();
    return metrics.elidedText(text(), Qt::ElideMiddle, qMax(0, metrics.horizontalAdvance(text()) - lacking));
}

bool ElidedButton::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip && shownText() != text()) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const QString own = toolTip();
        QToolTip::showText(help->globalPos(),
                           DisplayText::toolTip(own.isEmpty() ? text() : text() + QLatin1Char('\n') + own), this);
        return true;
    }
    return QPushButton::event(event);
}

void ElidedButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text = shownText();
    painter.drawControl(QStyle::CE_PushButton, option);
}
