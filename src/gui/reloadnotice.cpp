// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/reloadnotice.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

// Stores the report last given to setReport and shows the notice for as long as that report is
// incomplete. The button leads to showDetails, which turns the stored report into lines through
// describe and puts them in a message box. That box is made on the first request and then reused,
// so setReport also refreshes its text once it exists.
ReloadNotice::ReloadNotice(QWidget *parent)
    : QWidget(parent)
    , m_text(new QLabel(this))
    , m_detailsButton(new QPushButton(tr("Details"), this))
{
    setObjectName(QStringLiteral("reloadNotice"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_text->setText(tr("Some package information could not be read."));
    m_text->setWordWrap(true);
    layout->addWidget(m_text, 1);
    m_detailsButton->setObjectName(QStringLiteral("reloadDetailsButton"));
    layout->addWidget(m_detailsButton);
    connect(m_detailsButton, &QPushButton::clicked, this, &ReloadNotice::showDetails);
    // Starts hidden; the explicit hide also keeps the notice from appearing along with its parent
    // before setReport has an incomplete report.
    hide();
}

void ReloadNotice::setReport(const ReloadReport &report)
{
    m_report = report;
    setVisible(!report.isComplete());
    if (m_details)
        m_details->setText(describe(m_report).join(QLatin1Char('\n')));
}

QStringList ReloadNotice::describe(const ReloadReport &report)
{
    QStringList lines;
    for (const ReloadReport::File &file : report.incomplete()) {
        QString line;
        switch (file.outcome) {
        case ReloadReport::Outcome::Damaged:
            line = tr("%1: damaged, read up to the damage (%2)").arg(file.path, file.reason);
            break;
        case ReloadReport::Outcome::Skipped:
            line = tr("%1: not read (%2)").arg(file.path, file.reason);
            break;
        case ReloadReport::Outcome::Read:
            line = tr("%1: read").arg(file.path);
            break;
        }
        // Records can be missing from a file that was otherwise read. The two other outcomes
        // already give the reason in brackets, so it is added here only for Read.
        if (file.leftOut > 0) {
            line += tr(", %n record(s) left out", nullptr, file.leftOut);
            if (file.outcome == ReloadReport::Outcome::Read)
                line += QStringLiteral(" (%1)").arg(file.reason);
        }
        lines.append(line);
    }
    return lines;
}

void ReloadNotice::showDetails()
{
    if (!m_details) {
        m_details = new QMessageBox(QMessageBox::Information, tr("What the reload left out"), QString(),
                                    QMessageBox::Close, this);
        m_details->setObjectName(QStringLiteral("reloadDetails"));
        m_details->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    m_details->setText(describe(m_report).join(QLatin1Char('\n')));
    // open() returns at once, unlike exec(), so the event loop goes on and setReport can still
    // change the text while the box is shown.
    m_details->open();
}
