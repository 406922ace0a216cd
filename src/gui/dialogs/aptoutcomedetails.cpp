// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/dialogs/aptoutcomedetails.h"

#include "gui/dialogs/apttaskwords.h"

#include <QStringList>

QString AptOutcomeDetails::text(const AptOutcome &outcome)
{
    QStringList lines;
    for (const QString &name : outcome.done)
        lines << tr("Done: %1").arg(name);
    for (const QString &failure : outcome.failures)
        lines << tr("Failed: %1").arg(failure);
    switch (outcome.kind) {
    case AptOutcome::Kind::Failed:
    case AptOutcome::Kind::AuthorizationRefused:
    case AptOutcome::Kind::AuthorizationUnavailable:
        // The programs' own words (APT's, dpkg's, pkexec's), where no package's or
        // repository's line says it already.
        if (outcome.failures.isEmpty() && !outcome.message.isEmpty())
            lines << outcome.message;
        break;
    case AptOutcome::Kind::PlanChanged: {
        // What APT would have done instead, by its lists at the time of the run.
        const struct
        {
            const QStringList &entries;
            QString text;
        } lists[] = {
            {outcome.listed.removed, tr("APT would now remove: %1")},
            {outcome.listed.installed, tr("APT would now install: %1")},
            {outcome.listed.upgraded, tr("APT would now upgrade: %1")},
            {outcome.listed.downgraded, tr("APT would now downgrade: %1")},
        };
        for (const auto &list : lists) {
            if (!list.entries.isEmpty())
                lines << list.text.arg(AptTaskWords::changedNames(list.entries));
        }
        break;
    }
    case AptOutcome::Kind::Done:
    case AptOutcome::Kind::ProgramMissing:
    case AptOutcome::Kind::Cancelled:
        break;
    }
    return lines.join(QLatin1Char('\n'));
}
