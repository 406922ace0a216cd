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

QList<AM::AppInfo> AppCatalogue::searchedAppInfoList() const
{
    const Hold hold(m_mutex);
    return m_searchedAppInfoList;
}

QList<AM::AppInfo> AppCatalogue::showingAppInfoList(quint64 *serial) const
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

void AppCatalogue::clearSearchResult()
{
    QList<AM::AppInfo> previous;
    const Hold hold(m_mutex);
    m_searchedAppInfoList.swap(previous);
}

void AppCatalogue::setSearchResultToAll()
{
    QList<AM::AppInfo> all = m_appInfosMap.values();
    const Hold hold(m_mutex);
    m_searchedAppInfoList.swap(all);
}

void AppCatalogue::setSearchResult(QList<AM::AppInfo> result)
{
    const Hold hold(m_mutex);
    m_searchedAppInfoList.swap(result);
}

void AppCatalogue::storeListView(QList<AM::AppInfo> list)
{
    // The replaced list is freed after the lock is let go.
    const Hold hold(m_mutex);
    m_showingAppInfoList.swap(list);
    ++m_showingSerial;
}
