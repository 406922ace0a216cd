// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/reloadreport.h"

// Sums up a reload from its list of files; each answer is worked out anew from that list, so no
// total has to be kept in step.
int ReloadReport::taken() const
{
    int count = 0;
    for (const File &read : files)
        count += read.taken;
    return count;
}

int ReloadReport::leftOut() const
{
    int count = 0;
    for (const File &read : files)
        count += read.leftOut;
    return count;
}

QList<ReloadReport::File> ReloadReport::incomplete() const
{
    QList<File> found;
    for (const File &read : files) {
        // A file read to its end still counts as incomplete when records were left out.
        if (read.outcome != Outcome::Read || read.leftOut > 0)
            found.append(read);
    }
    return found;
}

ReloadReport::File ReloadReport::file(const QString &path) const
{
    for (const File &read : files) {
        if (read.path == path)
            return read;
    }
    return {};
}
