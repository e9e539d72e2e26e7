#pragma once
// When to redraw a progress display that is told about every block: at most
// once per interval, and never losing the last state. Offer() says whether
// the state just offered should be drawn now; a state it held back is
// reported once more by Flush(), so the display always ends on the last one.
// The clock is a parameter so callers (and tests) can pass their own time.

#include <chrono>

namespace dorvane {

class TRedrawThrottle final {
public:
    using Clock = std::chrono::steady_clock;

    explicit TRedrawThrottle(std::chrono::milliseconds interval) : m_interval(interval) {}

    // A new state to show: true when it is to be drawn now (the first one,
    // or the interval has passed since the last draw); otherwise it is held.
    bool Offer(Clock::time_point now = Clock::now())
    {
        if (!Ready(now)) {
            m_pending = true;
            return false;
        }
        m_drawn = true;
        m_pending = false;
        m_lastDraw = now;
        return true;
    }

    // Whether a state offered now would be drawn (nothing changes).
    bool Ready(Clock::time_point now = Clock::now()) const { return !m_drawn || now - m_lastDraw >= m_interval; }

    // True once when a state was held back since the last draw: draw it now
    // (at the end of a file or a run).
    bool Flush(Clock::time_point now = Clock::now())
    {
        if (!m_pending)
            return false;
        m_pending = false;
        m_lastDraw = now;
        return true;
    }

    // The display was brought up to date now by other means (a pump that
    // took its time, the page shown at the start): the next draw is due one
    // interval after this moment.
    void Drawn(Clock::time_point now = Clock::now())
    {
        m_drawn = true;
        m_pending = false;
        m_lastDraw = now;
    }

    // Forgets the last draw: the next offer is drawn at once.
    void Reset()
    {
        m_drawn = false;
        m_pending = false;
    }

    bool Pending() const { return m_pending; }

private:
    std::chrono::milliseconds m_interval;
    Clock::time_point m_lastDraw{};
    bool m_drawn = false;
    bool m_pending = false;
};

} // namespace dorvane
