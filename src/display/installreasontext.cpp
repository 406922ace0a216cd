// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/installreasontext.h"

#include "display/displaytext.h"

// The facts about an installed package and configFilesLeft exclude each other: the latter counts
// only when installed is false. With neither set the text stays empty.
QString InstallReasonText::lines(const Facts &facts)
{
    QString text;
    if (facts.installed) {
        if (!facts.automatic)
            text += tr("Installed by you") + QLatin1Char('\n');
        else if (facts.neededBy.isEmpty())
            text += tr("Installed automatically") + QLatin1Char('\n');
        else
            text += tr("Installed automatically, needed by: %1").arg(names(facts.neededBy)) + QLatin1Char('\n');
        // Only for a package installed by hand; an automatic one has already named its dependents
        // in the line above.
        if (!facts.automatic && !facts.neededBy.isEmpty())
            text += tr("Needed by: %1").arg(names(facts.neededBy)) + QLatin1Char('\n');
        if (facts.autoRemovable)
            text += tr("Nothing you installed needs it any more: it is among the leftovers.") + QLatin1Char('\n');
        if (facts.held)
            text += tr("On hold: upgrades leave it at its version.") + QLatin1Char('\n');
    } else if (facts.configFilesLeft) {
        text += tr("Removed, with its configuration files left: it is among the leftovers.") + QLatin1Char('\n');
    }
    return text;
}

// Cleans and bounds each name on its own, so one huge name cannot crowd out the others. With 20
// names and shown at 8, eight are listed and 12 counted.
QString InstallReasonText::names(const QStringList &names, int shown)
{
    QStringList parts;
    const int named = names.size() > shown ? shown : names.size();
    for (int i = 0; i < named; ++i)
        parts.append(DisplayText::line(names.at(i)));
    QString list = parts.join(QStringLiteral(", "));
    if (named == names.size())
        return list;
    // tr() puts the count in for %n and picks the plural form by it; the list is filled in
    // afterwards, so its text is not searched for %n.
    return tr("%1 and %n more", nullptr, names.size() - named).arg(list);
}

QString InstallReasonText::newLeftovers(const QStringList &names)
{
    if (names.isEmpty())
        return QString();
    // The class name is needed because the parameter names hides the method.
    return tr("No longer needed: %1. See \"Leftovers\".").arg(InstallReasonText::names(names));
}
