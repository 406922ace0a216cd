// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/dialogs/aptoutcomedetails.h"

#include <QStringList>

QString AptOutcomeDetails::text(const AptOutcome &outcome)
{
    QStringList lines;
    for (const QString &name : outcome.done)
        lines << tr("Done: %1").arg(name);
    for (const QString &failure : outcome.failures)
        lines << tr("Failed: %1").arg(failure);
    // APT's own words, where no package's or repository's line says it already.
    if (outcome.failures.isEmpty() && !outcome.message.isEmpty() && outcome.kind == AptOutcome::Kind::Failed)
        lines << outcome.message;
    return lines.join(QLatin1Char('\n'));
}
