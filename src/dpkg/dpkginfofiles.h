// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

struct SystemPaths;

// Where dpkg keeps a package's files in its info folder. A "Multi-Arch: same" package's
// files carry the architecture in their name (libc6:amd64.list), other packages' do not.
class DpkgInfoFiles
{
public:
    // Far beyond any package's installed-file list; a larger one is no such list.
    static constexpr qint64 maxListSize = Q_INT64_C(256) * 1024 * 1024;

    // <info>/<name>.<suffix> when it exists, else <info>/<name>:<arch>.<suffix> (when arch is given).
    static QString path(const SystemPaths &paths, const QString &pkgName, const QString &arch, const QString &suffix);
};
