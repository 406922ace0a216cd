// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// The repositories that apt-get update could not fetch, each with APT's reason, read from
// its "Err:" blocks (standard output) and its W: and E: lines (error stream), in the C
// locale. A repository is named as the sources name it: "<URI> <suite>".
class AptSourceFailures
{
public:
    struct Failure
    {
        QString repository; // empty for a message that names none
        QString reason;
        bool operator==(const Failure &other) const { return repository == other.repository && reason == other.reason; }
    };
    static QVector<Failure> parse(const QString &output, const QString &errors);
};
