// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "records/approws.h"

// The rows sorted by when each package was installed, newest first: those whose date no
// log or file tells after them, and those not installed last. Equal ones keep their order
// (the names' order, a search's ranking), so the sort works over any list shown. The rows
// share the records they are given.
class InstallDateOrder
{
public:
    static AppRows sorted(const AppRows &rows);
};
