// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/widgets/outcomeline.h"

#include "gui/widgets/wrappedtextlabel.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

// Shows one sentence with an optional block of details folded beneath it. setOutcome replaces
// sentence, colour and details together and folds the block again. The line starts hidden and
// appears with the first text that is not empty.
OutcomeLine::OutcomeLine(QWidget *parent)
    : QWidget(parent)
    , m_label(new WrappedTextLabel(QString(), this))
    , m_detailsButton(new QPushButton(tr("Details"), this))
    , m_detailsLabel(new QLabel(this))
{
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(10, 0, 10, 5);
    // The texts come from the system and from other programs: never markup.
    for (QLabel *label : {static_cast<QLabel *>(m_label), m_detailsLabel}) {
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    }
    m_label->setObjectName(QStringLiteral("outcomeLabel"));
    m_detailsButton->setObjectName(QStringLiteral("outcomeDetailsButton"));
    m_detailsButton->setCheckable(true);
    m_detailsButton->setFlat(true);
    m_detailsLabel->setObjectName(QStringLiteral("outcomeDetailsLabel"));
    m_detailsLabel->setAccessibleName(tr("Details"));
    layout->addWidget(m_label, 0, 0);
    layout->addWidget(m_detailsButton, 0, 1, Qt::AlignTop);
    layout->addWidget(m_detailsLabel, 1, 0, 1, 2);
    layout->setColumnStretch(0, 1);
    // The button's checked state alone decides whether the details show, so code that folds them
    // unchecks the button instead of hiding the label.
    connect(m_detailsButton, &QAbstractButton::toggled, m_detailsLabel, &QWidget::setVisible);
    m_detailsLabel->hide();
    hide();
}

void OutcomeLine::setOutcome(const QString &text, bool failed, const QString &details)
{
    QPalette palette = m_label->palette();
    // Success sets the colour too, since the palette is the label's own and would otherwise keep
    // the red of an earlier failure.
    palette.setColor(QPalette::WindowText, failed ? QColor(0xd7, 0x1a, 0x1a) : palette.color(QPalette::Text));
    m_label->setPalette(palette);
    // Names break at spaces, not at their hyphens.
    m_label->setPlainText(text);
    m_detailsLabel->setText(details);
    // Unchecking a checked button emits toggled, which hides the details of the outcome before.
    m_detailsButton->setChecked(false);
    m_detailsButton->setVisible(!details.isEmpty());
    setVisible(!text.isEmpty());
}

QString OutcomeLine::text() const
{
    // Not text(), which gives the label's shown form with its hyphens replaced.
    return m_label->plainText();
}

QString OutcomeLine::details() const
{
    return m_detailsLabel->text();
}
