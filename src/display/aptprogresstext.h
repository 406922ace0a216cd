// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "records/aptprogress.h"

#include <QString>

// A step of a running apt-get in the user's language: what it does, on which package, how
// far the whole run is. APT speaks English in the C locale it runs in; its known steps are
// said again through the catalogue, anything else is shown as APT put it.
class AptProgressText
{
public:
    static QString line(const AptProgress &progress);
    // The run's percent, whole: 33.3333 → 33.
    static int percent(const AptProgress &progress);
};
