// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

// What a reload read: each package list, Translation file and the status file it opened
// or passed over, and any other file of the package database it could not read, with the
// records it took into the map and those it left out.
struct ReloadReport
{
    enum class Outcome {
        Read,
        Damaged, // read up to the damage
        Skipped, // not read at all: not a regular file, too large, unreadable
    };

    struct File
    {
        QString path;
        Outcome outcome = Outcome::Read;
        QString reason; // why damaged or skipped, or what was left out
        int taken = 0;
        int leftOut = 0;

        bool operator==(const File &other) const
        {
            return path == other.path && outcome == other.outcome && reason == other.reason && taken == other.taken
                   && leftOut == other.leftOut;
        }
    };

    QList<File> files;

    int taken() const;
    int leftOut() const;
    // The files that were damaged, skipped or had records left out.
    QList<File> incomplete() const;
    bool isComplete() const { return incomplete().isEmpty(); }
    // Of path, or a file with an empty path when it is none of the report's.
    File file(const QString &path) const;
};

Q_DECLARE_METATYPE(ReloadReport)
