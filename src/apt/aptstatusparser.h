// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "records/aptprogress.h"

#include <QByteArray>
#include <QVector>

// Reads the stream that apt-get writes for -o APT::Status-Fd as it arrives, in pieces of
// any size: "dlstatus:", "pmstatus:", "pmerror:" and "pmconffile:" lines become progress
// steps, every other line (APT's W: and E: messages share the stream) is kept as text.
class AptStatusParser
{
public:
    // The steps of the complete lines so far; a partial line waits for the next piece.
    QVector<AptProgress> feed(const QByteArray &bytes);
    // The lines that were no status, and a last line without its line feed.
    QByteArray otherText() const { return m_other + m_partial; }

    // One line without its line feed; false when it is no status line.
    static bool parseLine(const QByteArray &line, AptProgress *progress);

private:
    QByteArray m_partial;
    QByteArray m_other;
};
