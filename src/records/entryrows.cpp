// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/entryrows.h"

QList<AM::AppInfo> EntryRows::of(const AM::AppInfo &app)
{
    if (app.moreDesktopInfos.isEmpty())
        return {app};
    QList<AM::AppInfo> rows;
    rows.reserve(app.moreDesktopInfos.size() + 1);
    // Each row stands for its own entry alone.
    AM::AppInfo row = app;
    row.moreDesktopInfos.clear();
    rows.append(row);
    for (const AM::DesktopInfo &entry : app.moreDesktopInfos) {
        row.desktopInfo = entry;
        rows.append(row);
    }
    return rows;
}

void EntryRows::appendShown(QList<AM::AppInfo> &rows, const AM::AppInfo &app)
{
    // Only a shown entry has a path; the others follow the first one.
    if (app.desktopInfo.desktopPath.isEmpty())
        return;
    rows += of(app);
}

bool EntryRows::sameRow(const AM::AppInfo &a, const AM::AppInfo &b)
{
    return a.pkgName == b.pkgName && a.desktopInfo.desktopPath == b.desktopInfo.desktopPath;
}
