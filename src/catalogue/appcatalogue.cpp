// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/appcatalogue.h"

#include "io/heapreserve.h"

#include <QStandardItemModel>
#include <QThread>

#include <future>
#include <vector>

AppCatalogue::AppCatalogue()
    : m_showingThread(QThread::currentThread())
{
}

AppCatalogue::~AppCatalogue()
{
    // The GUI thread may have taken the model last, under the lock.
    std::unique_ptr<QStandardItemModel> untaken;
    const Hold hold(m_mutex);
    untaken.swap(m_untakenModel);
}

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

QList<AM::AppInfo> AppCatalogue::showingAppInfoList() const
{
    const Hold hold(m_mutex);
    return m_showingAppInfoList;
}

QStandardItemModel *AppCatalogue::takeListViewModel()
{
    const Hold hold(m_mutex);
    (void)m_untakenModel.release();
    return m_listViewModel;
}

void AppCatalogue::clear()
{
    // Emptied under the lock, freed outside it: freeing tens of thousands of records
    // would keep the GUI thread waiting far longer than one record.
    AppInfoMap previous;
    QList<AM::AppInfo> previousList;
    const Hold hold(m_mutex);
    previous.swap(m_appInfosMap);
    previousList.swap(m_appInfoList);
}

namespace {

QList<AM::AppInfo> defaultEntries(int size)
{
    // An entry takes some 230 bytes.
    HeapReserve::reserve(qint64(size) * 230);
    QList<AM::AppInfo> list;
    list.reserve(size);
    for (int i = 0; i < size; ++i)
        list.append(AM::AppInfo());
    return list;
}

} // namespace

void AppCatalogue::prepareList(int entries)
{
    // An entry of the list is an allocation of its own: tens of thousands of them take
    // longer than the copies into them, and the map is filled meanwhile.
    m_listRoom = std::async(std::launch::async, defaultEntries, qMax(0, entries));
}

void AppCatalogue::finishReload(int threads)
{
    // Copying tens of thousands of records is bound by fetching their scattered strings:
    // the room of the list is made here, and the copies into it on several threads, each
    // a stretch of its own. Only this thread writes the map, and it waits meanwhile.
    const int size = m_appInfosMap.size();
    QList<AM::AppInfo> list = m_listRoom.valid() ? m_listRoom.get() : QList<AM::AppInfo>();
    list.reserve(size);
    while (list.size() < size)
        list.append(AM::AppInfo());
    while (list.size() > size)
        list.removeLast();
    const int parts = qBound(1, threads, size / 4096 + 1);
    std::vector<std::future<void>> copies;
    AppInfoMap::const_iterator from = m_appInfosMap.cbegin();
    QList<AM::AppInfo>::iterator into = list.begin();
    for (int part = 0; part < parts; ++part) {
        const int count = int(qint64(size) * (part + 1) / parts - qint64(size) * part / parts);
        const AppInfoMap::const_iterator end = std::next(from, count);
        copies.push_back(std::async(std::launch::async, [from, end, into]() mutable {
            for (; from != end; ++from, ++into)
                *into = from.value();
        }));
        from = end;
        into += count;
    }
    for (std::future<void> &copy : copies)
        copy.get();
    const Hold hold(m_mutex);
    m_appInfoList.swap(list);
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

void AppCatalogue::storeListView(QStandardItemModel *model, QList<AM::AppInfo> list)
{
    std::unique_ptr<QStandardItemModel> stored(model);
    if (stored)
        stored->moveToThread(m_showingThread);
    // The replaced model and list are freed after the lock is let go.
    Hold hold(m_mutex);
    m_listViewModel = stored.get();
    m_untakenModel.swap(stored);
    m_showingAppInfoList.swap(list);
    hold.unlock();
}
