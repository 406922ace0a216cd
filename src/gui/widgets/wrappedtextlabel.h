// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QClipboard>
#include <QLabel>

// A word-wrapped label of plain text from the system (package names, versions, APT's words)
// that the user can select. Lines break at spaces, never at the hyphens of a name
// (DisplayText::unbroken), and what is copied from it, to the clipboard or as the X
// selection, is the text as given, its hyphens those of the names.
class WrappedTextLabel : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY(WrappedTextLabel)

public:
    explicit WrappedTextLabel(const QString &text = QString(), QWidget *parent = nullptr);

    void setPlainText(const QString &text);
    // The text as given; text() is the one shown.
    const QString &plainText() const { return m_text; }

private:
    void giveCopiedText(QClipboard::Mode mode);

    QString m_text;
};
