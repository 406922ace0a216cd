// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/packagesystemnotice.h"

#include "display/displaytext.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

// Lays out three rows: the audit's notice with the repair button, the outcome of the last repair,
// and the details behind that outcome. The public setters store what they are told and end in
// refresh(), which derives from those members what is visible, enabled and written on the repair
// button. The repair itself is only requested by a signal; its progress and its end come back
// through setRepairState() and setRepairOutcome(). The whole widget hides when no row has anything
// to show.
PackageSystemNotice::PackageSystemNotice(QWidget *parent)
    : QWidget(parent)
    , m_text(new QLabel(this))
    , m_repairButton(new QPushButton(this))
    , m_outcome(new QLabel(this))
    , m_detailsButton(new QPushButton(tr("Details"), this))
    , m_details(new QLabel(this))
    , m_closeButton(new QPushButton(tr("Close"), this))
{
    setObjectName(QStringLiteral("packageSystemNotice"));
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(10, 0, 10, 5);
    // Package names and dpkg's words come from the system: never markup.
    for (QLabel *label : {m_text, m_outcome, m_details}) {
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    }
    m_text->setObjectName(QStringLiteral("packageSystemText"));
    m_repairButton->setObjectName(QStringLiteral("repairButton"));
    m_outcome->setObjectName(QStringLiteral("repairOutcomeLabel"));
    m_detailsButton->setObjectName(QStringLiteral("repairDetailsButton"));
    m_detailsButton->setCheckable(true);
    m_detailsButton->setFlat(true);
    m_details->setObjectName(QStringLiteral("repairDetailsLabel"));
    m_details->setAccessibleName(tr("Details"));
    m_closeButton->setObjectName(QStringLiteral("closeRepairOutcome"));
    layout->addWidget(m_text, 0, 0);
    layout->addWidget(m_repairButton, 0, 1, Qt::AlignTop);
    layout->addWidget(m_outcome, 1, 0);
    layout->addWidget(m_detailsButton, 1, 1, Qt::AlignTop);
    layout->addWidget(m_closeButton, 1, 2, Qt::AlignTop);
    layout->addWidget(m_details, 2, 0, 1, 3);
    layout->setColumnStretch(0, 1);
    connect(m_repairButton, &QPushButton::clicked, this, &PackageSystemNotice::repairRequested);
    // Shows or hides the details directly; refresh() reads the same checked state, so a later
    // refresh keeps what the user chose.
    connect(m_detailsButton, &QAbstractButton::toggled, m_details, &QWidget::setVisible);
    connect(m_closeButton, &QPushButton::clicked, this, [this] {
        m_outcomeShown = false;
        refresh();
    });
    refresh();
}

void PackageSystemNotice::setAudit(const DpkgAudit &audit)
{
    // Another program at work, or nothing readable: what was known stands.
    if (audit.busy || !audit.error.isEmpty())
        return;
    m_audit = audit;
    // What a failed repair said is over once the system is sound (repaired by another way).
    if (!audit.isInterrupted() && m_repairFailed)
        m_outcomeShown = false;
    refresh();
}

void PackageSystemNotice::setRepairState(bool repairing, bool allowed, bool waiting)
{
    // Only the step from idle to repairing drops the old outcome. Further calls during the same
    // repair, as when waiting turns into running, leave it alone.
    if (repairing && !m_repairing)
        m_outcomeShown = false;
    m_repairing = repairing;
    // Waiting counts only within a repair, so refresh() may test m_waiting first without showing
    // "Waiting…" on an idle button.
    m_waiting = repairing && waiting;
    m_allowed = allowed;
    refresh();
}

void PackageSystemNotice::setRepairOutcome(const AptOutcome &outcome)
{
    // A cancelled repair is no failure: it keeps the normal colour, has no details, and a later
    // sound audit does not take its words away.
    const bool failed = outcome.kind != AptOutcome::Kind::Done && outcome.kind != AptOutcome::Kind::Cancelled;
    m_outcome->setText(outcome.debconfNote.isEmpty() ? outcomeText(outcome)
                                                     : outcomeText(outcome) + QLatin1Char('\n') + outcome.debconfNote);
    m_repairFailed = failed;
    // WindowText may still be red from an earlier failure, so the normal colour is read from the
    // Text role, which is not changed here.
    QPalette palette = m_outcome->palette();
    palette.setColor(QPalette::WindowText, failed ? QColor(0xd7, 0x1a, 0x1a) : palette.color(QPalette::Text));
    m_outcome->setPalette(palette);
    // dpkg's first words say what failed; a flood of them is cut.
    m_details->setText(failed ? outcome.message.left(4000) : QString());
    // Each outcome starts with its details folded, even if those of the previous one were open.
    m_detailsButton->setChecked(false);
    m_outcomeShown = true;
    refresh();
}

// Each kind is named and there is no default, so a compiler can warn when a new kind is not
// handled. Failed and PlanChanged leave the switch for the general sentence at the end.
QString PackageSystemNotice::outcomeText(const AptOutcome &outcome)
{
    switch (outcome.kind) {
    case AptOutcome::Kind::Done:
        return tr("The package system was repaired.");
    case AptOutcome::Kind::AuthorizationRefused:
        return tr("The repair was not authorised: nothing was changed.");
    case AptOutcome::Kind::AuthorizationUnavailable:
        return tr("The repair could not ask for the authorisation (no authentication agent, or polkit is not "
                  "running): nothing was changed.");
    case AptOutcome::Kind::Cancelled:
        return tr("The repair was cancelled before it ran: nothing was changed.");
    case AptOutcome::Kind::ProgramMissing:
        return tr("The repair needs %1, which is not installed.").arg(DisplayText::line(outcome.message));
    case AptOutcome::Kind::Failed:
    case AptOutcome::Kind::PlanChanged:
        break;
    }
    return tr("The package system could not be repaired.");
}

void PackageSystemNotice::refresh()
{
    const bool interrupted = m_audit.isInterrupted();
    m_text->setText(interrupted ? DisplayText::line(m_audit.notice()) : QString());
    m_text->setVisible(interrupted);
    m_repairButton->setText(m_waiting ? tr("Waiting…") : m_repairing ? tr("Repairing…") : tr("Repair"));
    // Stays visible through a running repair even if an audit meanwhile finds the system sound.
    m_repairButton->setVisible(interrupted || m_repairing);
    m_repairButton->setEnabled(m_allowed && !m_repairing);
    m_outcome->setVisible(m_outcomeShown);
    const bool details = m_outcomeShown && !m_details->text().isEmpty();
    m_detailsButton->setVisible(details);
    m_details->setVisible(details && m_detailsButton->isChecked());
    // While the system is still interrupted the notice stays up anyway, so the outcome can be
    // closed only once that is over.
    m_closeButton->setVisible(m_outcomeShown && !interrupted);
    setVisible(interrupted || m_repairing || m_outcomeShown);
}
