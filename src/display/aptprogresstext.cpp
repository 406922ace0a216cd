// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/aptprogresstext.h"

#include "display/displaytext.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <cmath>

namespace {

// dpkg's steps as APT names them, "<step> <package> (<arch>)", in the C locale.
QString installStep(const QString &text, const QString &package)
{
    // apt is the English beginning to match, its trailing blank included; shown is the catalogue
    // key. QT_TRANSLATE_NOOP only marks the key for extraction, and the translation itself happens
    // at each call, so the static table does not fix the language.
    struct Step
    {
        const char *apt;
        const char *shown;
    };
    // Longest first where one begins with another.
    static const Step steps[] = {
        {"Preparing to configure ", QT_TRANSLATE_NOOP("AptProgressText", "Preparing to configure %1")},
        {"Preparing for removal of ", QT_TRANSLATE_NOOP("AptProgressText", "Preparing to remove %1")},
        {"Preparing ", QT_TRANSLATE_NOOP("AptProgressText", "Preparing %1")},
        {"Unpacking ", QT_TRANSLATE_NOOP("AptProgressText", "Unpacking %1")},
        {"Installing ", QT_TRANSLATE_NOOP("AptProgressText", "Installing %1")},
        {"Configuring ", QT_TRANSLATE_NOOP("AptProgressText", "Configuring %1")},
        {"Installed ", QT_TRANSLATE_NOOP("AptProgressText", "Installed %1")},
        {"Removing ", QT_TRANSLATE_NOOP("AptProgressText", "Removing %1")},
        {"Removed ", QT_TRANSLATE_NOOP("AptProgressText", "Removed %1")},
        {"Completely removing ", QT_TRANSLATE_NOOP("AptProgressText", "Purging %1")},
        {"Completely removed ", QT_TRANSLATE_NOOP("AptProgressText", "Purged %1")},
        {"Running post-installation trigger ", QT_TRANSLATE_NOOP("AptProgressText", "Running the trigger of %1")},
    };
    // The first match wins, so the order of the table matters: "Preparing to configure zlib1g
    // (amd64)" also begins with "Preparing ". Without a package name, whatever follows the matched
    // beginning takes its place, here "zlib1g (amd64)".
    for (const Step &step : steps) {
        if (text.startsWith(QLatin1String(step.apt)))
            return QCoreApplication::translate("AptProgressText", step.shown)
                .arg(package.isEmpty() ? text.mid(int(qstrlen(step.apt))) : package);
    }
    // Compared whole, since this step names no package to fill in.
    if (text == QLatin1String("Running dpkg"))
        return QCoreApplication::translate("AptProgressText", "Running dpkg");
    return text;
}

} // namespace

// Limits the value to 0–100 before rounding down: 120 gives 100 and -1 gives 0. As 99.9 gives 99,
// 100 appears only once the reported value reaches it.
int AptProgressText::percent(const AptProgress &progress)
{
    return int(std::floor(qBound(0.0, progress.percent, 100.0)));
}

// Words the step according to its phase, then adds the percent and makes the whole fit for a
// single line.
QString AptProgressText::line(const AptProgress &progress)
{
    QString step;
    switch (progress.phase) {
    case AptProgress::Phase::Download: {
        // "Retrieving file 2 of 5", perhaps with "(3s remaining)" after it
        static const QRegularExpression file(QStringLiteral("^Retrieving file (\\d+) of (\\d+)"));
        // The pattern is tied to the start but not to the end, so "Retrieving file 2 of 5 (3s
        // remaining)" yields 2 and 5 and the remaining time is left out. Any other download text
        // is shown whole after "Downloading:".
        const QRegularExpressionMatch match = file.match(progress.text);
        step = match.hasMatch() ? QCoreApplication::translate("AptProgressText", "Downloading: file %1 of %2")
                                      .arg(match.captured(1), match.captured(2))
                                : QCoreApplication::translate("AptProgressText", "Downloading: %1").arg(progress.text);
        break;
    }
    case AptProgress::Phase::Install:
        step = installStep(progress.text, progress.package);
        break;
    case AptProgress::Phase::Error:
        // Both values go into one arg() call, which fills the places in a single pass. With
        // chained calls, a "%2" inside the first value would be taken for a place to fill.
        step = QCoreApplication::translate("AptProgressText", "%1 failed: %2").arg(progress.package, progress.text);
        break;
    case AptProgress::Phase::Conffile:
        step =
            QCoreApplication::translate("AptProgressText", "Configuration file %1 was changed here and in the package")
                .arg(progress.package);
        break;
    }
    // One arg() call again, as step can hold percent signs from APT's text. "Unpacking zlib1g" at
    // 41.7 becomes "Unpacking zlib1g (41%)". The percent stands last and is the first thing lost
    // when the line is cut, which the default limit of 256 characters would do far sooner than
    // this one of 2048.
    return DisplayText::line(
        QCoreApplication::translate("AptProgressText", "%1 (%2%)").arg(step, QString::number(percent(progress))),
        DisplayText::addressLimit);
}
