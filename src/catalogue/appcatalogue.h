// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "catalogue/installreasons.h"
#include "records/appinfo.h"
#include "records/approws.h"
#include "records/reloadreport.h"
#include "records/upgradecandidate.h"

#include <QList>
#include <QMap>
#include <QMutex>

#include <mutex>

// What the worker has found, as the GUI thread sees it: the application map, the list of
// its values, the last search result, and the list of the last list view mode.
//
// The locking rule of what the GUI thread reads here (the reload's helper threads keep
// their short locks to themselves):
// - Only the worker thread writes, and every write holds the lock: a cleared map, one
//   merged record, one search hit, one stored list view mode (model and list together).
// - Other threads read only through the getters, which copy under the lock. The copies are
//   implicitly shared, so a copy costs a reference count and stays as it was while the
//   worker goes on writing.
// - The worker reads its own data without the lock: nobody else writes it.
// - The lock is held for one short step and never across a child process, a network wait
//   or a signal; nothing takes it twice.
class AppCatalogue
{
    Q_DISABLE_COPY(AppCatalogue)

public:
    using AppInfoMap = QMap<QString, AM::AppInfo>;
    using Hold = std::unique_lock<QMutex>;

    AppCatalogue() = default;
    ~AppCatalogue();

    // Any thread.
    AppInfoMap appInfosMap() const;
    // The map's values in key order: the list made when the last reload ended, or while
    // one runs, those of the map as it stands.
    QList<AM::AppInfo> appInfoList() const;
    AppRows searchedAppInfoList() const;
    // The list of the newest list view mode, and in serial, when given, which one it is
    // (counted from 1; 0 before the first).
    AppRows showingAppInfoList(quint64 *serial = nullptr) const;
    ReloadReport reloadReport() const;
    // The installed packages with a newer candidate, as the last reload found them.
    UpgradeList upgrades() const;
    // Why each installed package is there, as the last reload found it.
    InstallReasons installReasons() const;

    // Worker thread only.
    // The map, read without the lock; written only while a hold() is kept. Asking for it
    // to write counts as a change of it.
    AppInfoMap &map()
    {
        ++m_generation;
        return m_appInfosMap;
    }
    const AppInfoMap &constMap() const { return m_appInfosMap; }
    // Changes with every change of the map: what was made of it is made anew when this differs.
    quint64 generation() const { return m_generation; }
    Hold hold() { return Hold(m_mutex); }
    // Empties the map and its list at the start of a reload.
    void clear();
    // The reload has ended: its list of values is made here, once.
    void finishReload();
    // What the last reload read.
    void setReloadReport(ReloadReport report);
    void setUpgrades(UpgradeList upgrades);
    void setInstallReasons(const InstallReasons &reasons);
    // Empties the search result, or sets it to the whole map.
    void clearSearchResult();
    void setSearchResultToAll();
    void setSearchResult(AppRows result);
    // A new list view mode, of list.
    void storeListView(AppRows list);

private:
    mutable QMutex m_mutex;
    AppInfoMap m_appInfosMap;
    quint64 m_generation = 0;
    // The values of m_appInfosMap, made on the worker when a reload ends, so that the GUI
    // thread does not copy tens of thousands of records; empty while a reload runs.
    QList<AM::AppInfo> m_appInfoList;
    ReloadReport m_reloadReport;
    UpgradeList m_upgrades;
    InstallReasons m_installReasons;
    AppRows m_searchedAppInfoList;
    AppRows m_showingAppInfoList;
    quint64 m_showingSerial = 0;
};
