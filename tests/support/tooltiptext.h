// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// What a tool tip shows a user: Qt lays out a tip that looks like markup as markup.
class ToolTipText
{
public:
    static QString shown(const QString &toolTip);
};
