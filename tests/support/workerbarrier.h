// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSemaphore>

class AppManagerModel;
class QObject;

// Barriers on the worker thread, for tests that prove something did not happen: what the
// worker should not have done has had its chance once a call posted after it has run.
class WorkerBarrier
{
public:
    // Returns once the worker has run everything posted to it before.
    static void flush(AppManagerModel &model);
    static void flush(QObject *job);

    // Holds the worker inside a slot from construction until release() or the end of the
    // hold, so that requests queue up behind it.
    class Hold
    {
    public:
        explicit Hold(AppManagerModel &model);
        ~Hold();
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;
        void release();

    private:
        QObject *m_job;
        QSemaphore m_entered;
        QSemaphore m_release;
        bool m_released = false;
    };
};
