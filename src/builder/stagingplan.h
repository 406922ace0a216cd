// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QVector>

class DpkgDiversions;
struct SystemPaths;

// How each path that dpkg lists for an installed package is staged. Paths are the bytes of
// dpkg's list ("/usr/bin/ssh"): a name need not be UTF-8 and may end in a carriage return,
// and only such bytes find the file again.
struct StagingPlan
{
    // Folders, staged from what stat() says of them (they need not be readable): the root,
    // the listed folders, parents that the list leaves out, and listed local links to
    // folders that the package put files below (a merged /usr's /lib), which the package
    // itself holds as folders. Parents before their contents.
    QList<QByteArray> dirs;
    // Everything else, copied as it is: files and links (to files, to folders, dangling).
    QList<QByteArray> files;
    // Device nodes: staged as empty files that fakeroot shows as the devices, as its own
    // mknod does (no user may make one).
    QList<QByteArray> devices;
    // (where the package's own file lies, the listed path) for paths that another package
    // or the administrator diverted.
    QVector<QPair<QByteArray, QByteArray>> diverted;
    // Listed but not there (or no path an installation can have, "/usr/../x"): the package
    // would lack them, so the build fails, naming them.
    QList<QByteArray> missing;
    // There, but this user may not read them (or look at them): the build fails.
    QList<QByteArray> unreadable;

    // The paths of a dpkg file list: every line feed ends one, and nothing else is cut.
    static QList<QByteArray> listedPaths(const QByteArray &list);
    static StagingPlan make(const SystemPaths &paths, const QList<QByteArray> &listed, const DpkgDiversions &diversions,
                            const QString &pkgName);
    // A path as the user reads it; bytes that are no UTF-8 show as \ooo escapes.
    static QString shown(const QByteArray &path);
};
