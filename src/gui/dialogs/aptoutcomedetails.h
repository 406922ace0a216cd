// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "apt/aptrun.h"

#include <QCoreApplication>
#include <QString>

// What a run did per package, for the details under the outcome line: the packages dpkg
// finished with, then each that failed with dpkg's or APT's message; APT's own text when
// no such line says why it failed.
class AptOutcomeDetails
{
    Q_DECLARE_TR_FUNCTIONS(AptOutcomeDetails)

public:
    static QString text(const AptOutcome &outcome);
};
