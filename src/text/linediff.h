// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// The difference between two versions of a text file, as `diff -u` shows it: lines that go
// with "-", lines that come with "+", and up to three unchanged lines around each change
// with " ", under "@@" headings. Bounded: files of more lines than maxLines each are not compared.
class LineDiff
{
public:
    static constexpr int kMaxLines = 4000;

    // The difference, empty when the two are the same; false when they are too long to compare.
    static bool unified(const QByteArray &before, const QByteArray &after, QString *diff, int maxLines = kMaxLines);
};
