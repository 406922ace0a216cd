// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/appcatalogue.h"

AppCatalogue::~AppCatalogue() = default;

AppCatalogue::AppInfoMap AppCatalogue::appInfosMap() const
{
    const Hold hold(m_mutex);
    return m_appInfosMap;
}

QList<AM::AppInfo> AppCatalogue::appInfoList() const
{
    AppInfoMap map;
    {
        const Hold hold(m_mutex);
        if (!m_appInfoList.isEmpty())
            return m_appInfoList;
        map = m_appInfosMap;
    }
    return map.values();
}

AppRows AppCatalogue::searchedAppInfoList() const
{
    const Hold hold(m_mutex);
    return m_searchedAppInfoList;
}

AppRows AppCatalogue::showingAppInfoList(quint64 *serial) const
{
    const Hold hold(m_mutex);
    if (serial)
        *serial = m_showingSerial;
    return m_showingAppInfoList;
}

void AppCatalogue::clear()
{
    // Emptied under the lock, freed outside it: freeing tens of thousands of records
    // would keep the GUI thread waiting far longer than one record.
    AppInfoMap previous;
    QList<AM::AppInfo> previousList;
    const Hold hold(m_mutex);
    ++m_generation;
    previous.swap(m_appInfosMap);
    previousList.swap(m_appInfoList);
}

void AppCatalogue::finishReload()
{
    // Only this thread writes the map: it is copied without the lock.
    QList<AM::AppInfo> list = m_appInfosMap.values();
    const Hold hold(m_mutex);
    m_appInfoList.swap(list);
}

void AppCatalogue::setReloadReport(ReloadReport report)
{
    const Hold hold(m_mutex);
    std::swap(m_reloadReport, report);
}

ReloadReport AppCatalogue::reloadReport() const
{
    const Hold hold(m_mutex);
    return m_reloadReport;
}

void AppCatalogue::setInstallReasons(const InstallReasons &reasons)
{
    const Hold hold(m_mutex);
    m_installReasons = reasons;
}

InstallReasons AppCatalogue::installReasons() const
{
    const Hold hold(m_mutex);
    return m_installReasons;
}

void AppCatalogue::clearSearchResult()
{
    AppRows previous;
    const Hold hold(m_mutex);
    std::swap(m_searchedAppInfoList, previous);
}

void AppCatalogue::setSearchResultToAll()
{
    // The list of the last reload, shared; copied from the map only while a reload runs.
    AppRows all = appInfoList();
    const Hold hold(m_mutex);
    std::swap(m_searchedAppInfoList, all);
}

void AppCatalogue::setSearchResult(AppRows result)
{
    const Hold hold(m_mutex);
    std::swap(m_searchedAppInfoList, result);
}

void AppCatalogue::storeListView(AppRows list)
{
    // The replaced list is freed after the lock is let go.
    const Hold hold(m_mutex);
    std::swap(m_showingAppInfoList, list);
    ++m_showingSerial;
}

void AppCatalogue::setUpgrades(UpgradeList upgrades)
{
    const Hold hold(m_mutex);
    std::swap(m_upgrades, upgrades);
}

UpgradeList AppCatalogue::upgrades() const
{
    const Hold hold(m_mutex);
    return m_upgrades;
}
