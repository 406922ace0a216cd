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
    // The same for a single-line value, a name above all: line breaks (U+2028 and U+2029
    // included) and tabs become spaces, other C0 controls and DEL their pictures (U+2400…),
    // and C1 controls and the bidirectional overrides and isolates (U+202A–202E,
    // U+2066–2069) are dropped.
    static QString line(const QString &text, int limit = lineLimit);
    // The same for a text of several lines: line breaks and tabs stay, and the rest as in line().
    static QString text(const QString &text, int limit = fieldLimit);
    // A copy of the record with each text field bounded by its kind, so that one huge field
    // cannot push the others out of a text that shows them all.
    static AM::PkgInfo fields(const AM::PkgInfo &pkg);
    // text with each hyphen inside a word (between two characters that are not spaces) made
    // the non-breaking hyphen U+2011, which looks the same: a word-wrapped label then never
    // parts a package name ("zz-" at a line's end, "walk" on the next). The same length as
    // text, character for character; for showing only, never for a name that is used.
    static QString unbroken(const QString &text);
    static constexpr QChar nonBreakingHyphen{0x2011};
    // Plain lines as a tooltip: markup in them shown as written, and each line kept whole
    // (Qt lays a rich tooltip out nearly square, which breaks a long package name at its
    // hyphens and parts a label from its value).
    static QString toolTip(const QString &plain);
};
