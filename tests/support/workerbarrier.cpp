// SPDX-License-Identifier: GPL-3.0-or-later
#include "workerbarrier.h"

#include "worker/appmanagerjob.h"
#include "worker/appmanagermodel.h"

#include <QMetaObject>

// Lets a test wait for the thread a job object lives on, or hold it up, by posting calls to that
// object.
void WorkerBarrier::flush(AppManagerModel &model)
{
    flush(model.job());
}

void WorkerBarrier::flush(QObject *job)
{
    // Called on the job's own thread, this would deadlock: the caller would wait for a call only
    // it can run.
    QMetaObject::invokeMethod(
        job, [] {}, Qt::BlockingQueuedConnection);
}

WorkerBarrier::Hold::Hold(AppManagerModel &model)
    : m_job(model.job())
{
    QMetaObject::invokeMethod(
        m_job,
        [this] {
            m_entered.release();
            m_release.acquire();
        },
        Qt::QueuedConnection);
    // Without this wait the constructor could return before the worker is held.
    m_entered.acquire();
}

WorkerBarrier::Hold::~Hold()
{
    release();
    // The worker has left the held slot, and its semaphores, before they go.
    flush(m_job);
}

void WorkerBarrier::Hold::release()
{
    if (!m_released) {
        m_released = true;
        m_release.release();
    }
}
