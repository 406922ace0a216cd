// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// A package description as Debian's control files write it, made into text to read: the
// synopsis on the first line, then the extended description, whose lines (each after one
// leading blank) form paragraphs joined by blanks; a line " ." parts paragraphs and a line
// with two leading blanks is shown verbatim.
class DescriptionText
{
public:
    static QString readable(const QString &stored);
};
