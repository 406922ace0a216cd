// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class WrappedTextLabel;

// One sentence under the pane saying how the last action ended, red when it failed. The
// technical text behind a failure (a program's own message) stays out of the sentence and
// shows on demand, under a "Details" button, so that the line reads the same in every language.
class OutcomeLine : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(OutcomeLine)

public:
    explicit OutcomeLine(QWidget *parent = nullptr);

    // An empty text hides the line.
    void setOutcome(const QString &text, bool failed, const QString &details = QString());
    QString text() const;
    QString details() const;

private:
    WrappedTextLabel *m_label;
    QPushButton *m_detailsButton;
    QLabel *m_detailsLabel;
};
