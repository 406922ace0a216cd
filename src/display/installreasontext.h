// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

// The lines of the information pane that say why a package is there, whether it is held,
// and what nothing needs any more; and the names of packages as one bounded list.
class InstallReasonText
{
    Q_DECLARE_TR_FUNCTIONS(InstallReasonText)

public:
    // Named in a list at most; the rest are counted.
    static constexpr int kShownNames = 8;

    struct Facts
    {
        bool installed = false;
        bool automatic = false;
        bool autoRemovable = false; // nothing installed by hand needs it any more
        bool held = false;
        bool configFilesLeft = false; // removed, its configuration kept
        QStringList neededBy;         // installed packages that need it, sorted
    };

    // Each line ends with a line feed; empty when there is nothing to say.
    static QString lines(const Facts &facts);
    // "a, b, c" or "a, b, …, h and 12 more".
    static QString names(const QStringList &names, int shown = kShownNames);
    // Said after a removal: what it left that nothing needs, or empty when nothing.
    static QString newLeftovers(const QStringList &names);
};
