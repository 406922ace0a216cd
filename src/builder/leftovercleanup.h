// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

struct SystemPaths;

// What a killed run of this program left behind, removed at start: its build staging
// folders in the temporary folder, the hidden partial package files in the rebuild folder
// and the unfinished downloads in the download folder. Only this user's own entries go,
// and only those whose lock no living writer holds: another running instance keeps its
// work.
class LeftoverCleanup
{
public:
    // Every kind in its folder; the paths removed.
    static QStringList run(const SystemPaths &paths);

    // Staging folders "<prefix>XXXXXX" in folder.
    static QStringList removeStagingFolders(const QString &folder, const QString &prefix);
    // Partial files of a PartialFile or a QSaveFile (".<name>.XXXXXX", "<name>.XXXXXX")
    // of package files in folder.
    static QStringList removePartialFiles(const QString &folder);
};
