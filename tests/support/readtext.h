// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// A label's or a title's text as a user reads it: the non-breaking hyphens that keep the
// names in it whole look like hyphens, and are read as such.
class ReadText
{
public:
    static QString of(const QString &shown);
};
