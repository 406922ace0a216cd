// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "records/appinfo.h"

#include <QString>

// Texts from the system (package lists, desktop entries, servers) made fit for a widget.
// Any repository can send a field of megabytes, and laying out one such word keeps the GUI
// thread busy for minutes; what is shown is cut to a generous length, while the record
// keeps the whole value.
class DisplayText
{
public:
    // Far above any real field: the longest descriptions of Debian's lists are a few
    // thousand characters.
    static constexpr int fieldLimit = 16384;
    // For a value on one line: a title, a name, a version.
    static constexpr int lineLimit = 256;
    // For an address, which can be long and still real.
    static constexpr int addressLimit = 2048;
    // For a whole text made of several fields.
    static constexpr int textLimit = 4 * fieldLimit;

    // text itself when it has at most `limit` characters; otherwise its first characters
    // followed by "…", `limit` characters in all, never splitting a surrogate pair.
    static QString bounded(const QString &text, int limit = fieldLimit);
    // The same for a single-line value: line breaks and tabs become spaces first.
    static QString line(const QString &text, int limit = lineLimit);
    // A copy of the record with each text field bounded by its kind, so that one huge field
    // cannot push the others out of a text that shows them all.
    static AM::PkgInfo fields(const AM::PkgInfo &pkg);
    // Plain lines as a tooltip: markup in them shown as written, and each line kept whole
    // (Qt lays a rich tooltip out nearly square, which breaks a long package name at its
    // hyphens and parts a label from its value).
    static QString toolTip(const QString &plain);
};
