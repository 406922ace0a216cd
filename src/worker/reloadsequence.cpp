// SPDX-License-Identifier: GPL-3.0-or-later
#include "worker/reloadsequence.h"

#include "worker/appmanagermodel.h"

#include <utility>

ReloadSequence::ReloadSequence(AppManagerModel *model, QObject *parent)
    : QObject(parent)
    , m_model(model)
{
    connect(m_model, &AppManagerModel::loadAppInfosFinished, this, [this] { onLoaded(); });
}

void ReloadSequence::request()
{
    if (m_running) {
        m_again = true;
        return;
    }
    m_running = true;
    // Before the first load ends there is no view of the user's to keep.
    if (m_loaded)
        m_keepPending = true;
    m_model->requestReload();
}

void ReloadSequence::onLoaded()
{
    m_running = false;
    const View view = std::exchange(m_keepPending, false) ? View::Kept : m_loaded ? View::Reset : View::FirstOfRun;
    m_loaded = true;
    Q_EMIT loaded(view);
    if (std::exchange(m_again, false))
        request();
}
