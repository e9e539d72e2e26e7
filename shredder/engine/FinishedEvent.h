#pragma once
// The manual-reset event the worker sets as its last action. The waiting
// caller sleeps on it between runs of its pump, so waiting costs no CPU.

#include "shredder/engine/FileShredder.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace dorvane {

class TFileShredder::TFinishedEvent final {
public:
    void Set()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_signalled = true;
        }
        m_changed.notify_all();
    }

    // True when the event is (or becomes) signalled before the deadline.
    bool WaitUntil(std::chrono::steady_clock::time_point deadline)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_until(lock, deadline, [this] { return m_signalled; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_signalled = false;
};

} // namespace dorvane
