// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/dpkgaudit.h"

#include <QCoreApplication>

// Turns the result of a dpkg audit into sentences for the user. The texts build on each other:
// stateText() words one state, describedPackages() pairs it with the package's name, notice()
// joins those pairs, and refusal() adds the advice to repair. None of them tests isInterrupted(),
// so an audit without packages still reads as an interruption; the caller asks first.
QStringList DpkgAudit::describedPackages() const
{
    QStringList described;
    // The two-argument arg() fills both places in one pass, so a "%2" inside a name would not be
    // replaced.
    for (const Package &package : packages)
        described << QCoreApplication::translate("DpkgAudit", "%1 (%2)").arg(package.name, stateText(package.state));
    return described;
}

QString DpkgAudit::notice() const
{
    if (packages.isEmpty())
        return QCoreApplication::translate("DpkgAudit",
                                           "The package system was interrupted in the middle of a change.");
    return QCoreApplication::translate("DpkgAudit",
                                       "The package system was interrupted: not fully installed or configured: %1.")
        .arg(describedPackages().join(QStringLiteral(", ")));
}

QString DpkgAudit::refusal() const
{
    return notice() + QLatin1Char(' ') + QCoreApplication::translate("DpkgAudit", "Repair the package system first.");
}

QString DpkgAudit::stateText(const QString &state)
{
    // The table holds untranslated text, marked for extraction only; the lookup below translates
    // it at each call, under the same "DpkgAudit" context.
    static const struct
    {
        const char *state;
        const char *text;
    } texts[] = {
        {"half-installed", QT_TRANSLATE_NOOP("DpkgAudit", "installation unfinished")},
        {"unpacked", QT_TRANSLATE_NOOP("DpkgAudit", "unpacked, not configured")},
        {"half-configured", QT_TRANSLATE_NOOP("DpkgAudit", "configuration unfinished")},
        {"triggers-awaited", QT_TRANSLATE_NOOP("DpkgAudit", "waiting for the triggers of another package")},
        {"triggers-pending", QT_TRANSLATE_NOOP("DpkgAudit", "its triggers not yet run")},
        // dpkg's "reinstreq" flag: the package must be installed again
        {"reinstreq", QT_TRANSLATE_NOOP("DpkgAudit", "needs to be installed again")},
    };
    for (const auto &known : texts) {
        if (state == QLatin1String(known.state))
            return QCoreApplication::translate("DpkgAudit", known.text);
    }
    // A state the table does not list is shown as it came.
    return state;
}
