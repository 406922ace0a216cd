// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/widgets/wrappedtextlabel.h"

#include "display/displaytext.h"

#include <QGuiApplication>

WrappedTextLabel::WrappedTextLabel(const QString &text, QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText); // data, not markup
    setWordWrap(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setPlainText(text);
    // QLabel copies what it shows; once the copy is made, the shown hyphens become the
    // given ones (the two texts differ in nothing else, position for position).
    QClipboard *clipboard = QGuiApplication::clipboard();
    connect(clipboard, &QClipboard::dataChanged, this, [this] { giveCopiedText(QClipboard::Clipboard); });
    connect(clipboard, &QClipboard::selectionChanged, this, [this] { giveCopiedText(QClipboard::Selection); });
}

void WrappedTextLabel::setPlainText(const QString &text)
{
    m_text = text;
    setText(DisplayText::unbroken(text));
}

void WrappedTextLabel::giveCopiedText(QClipboard::Mode mode)
{
    if (!hasSelectedText())
        return;
    // The selection as a copy of it reads: lines ended by \n, no-break spaces as spaces.
    QString shown = selectedText();
    shown.replace(QChar::ParagraphSeparator, QLatin1Char('\n'))
        .replace(QChar::LineSeparator, QLatin1Char('\n'))
        .replace(QChar::Nbsp, QLatin1Char(' '));
    const QString given = m_text.mid(selectionStart(), shown.size());
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (shown != given && clipboard->text(mode) == shown)
        clipboard->setText(given, mode);
}
