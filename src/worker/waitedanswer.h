// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <condition_variable>
#include <mutex>

// One answer at a time that the worker waits for while the window gives it: the worker has
// no event loop, and the program it runs waits for the answer too. Once cancelled (no one is
// left to answer), none is waited for again.
template<typename Answer> class WaitedAnswer
{
public:
    // Before the question goes out; false once cancelled.
    bool begin()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_cancelled)
            return false;
        m_waiting = true;
        m_hasAnswer = false;
        return true;
    }
    // Until the answer comes; false when cancelled meanwhile.
    bool wait(Answer *answer)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_answered.wait(lock, [this] { return m_hasAnswer || m_cancelled; });
        m_waiting = false;
        if (!m_hasAnswer || m_cancelled)
            return false;
        *answer = m_answer;
        return true;
    }
    // From the window, for the question begun last; nothing when none waits.
    void give(const Answer &answer)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_waiting)
            return;
        m_answer = answer;
        m_hasAnswer = true;
        m_answered.notify_all();
    }
    void cancel()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_cancelled = true;
        m_answered.notify_all();
    }

private:
    // The standard ones: ThreadSanitizer sees them, as it does not see Qt's.
    std::mutex m_mutex;
    std::condition_variable m_answered;
    bool m_waiting = false;
    bool m_hasAnswer = false;
    Answer m_answer{};
    bool m_cancelled = false;
};
