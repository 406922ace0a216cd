// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// The difference between two versions of a text file, as `diff -u` shows it: lines that go
// with "-", lines that come with "+", and up to three unchanged lines around each change
// with " ", under "@@" headings. Bounded: where more than maxLines lines of either lie between
// the lines the two begin and end with alike, they are not compared (a table of maxLines
// squared cells: 16 MB at most).
class LineDiff
{
public:
    static constexpr int kMaxLines = 2000;

    // The difference, empty when the two are the same; false when they are too long to compare.
    static bool unified(const QByteArray &before, const QByteArray &after, QString *diff, int maxLines = kMaxLines);
};
