#pragma once
// The progress line on standard error. It is drawn only when standard error
// is a terminal (and not silenced), at most a few times a second, and erased
// before anything else is written to standard error.

#include "platform/engine/RedrawThrottle.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace dorvane::cli {

class TProgressBar final {
public:
    explicit TProgressBar(bool enabled);
    ~TProgressBar();
    TProgressBar(const TProgressBar&) = delete;
    TProgressBar& operator=(const TProgressBar&) = delete;

    bool Enabled() const { return m_enabled; }
    // True when the next update would be drawn: enabled and the last draw
    // lies the minimum interval back. Callers with a costly label (one per
    // listed file) ask first instead of building a label nobody sees.
    bool Due() const;

    // Text after the bar, usually "3/10 name of the current file".
    void SetLabel(std::string label);
    // done of total; a total of 0 or less draws a count-only line.
    void Update(std::int64_t done, std::int64_t total);
    // Removes the line from the terminal (drawn again by the next update).
    void Clear();

private:
    void Draw();

    bool m_enabled;
    bool m_drawn = false;
    std::string m_label;
    std::int64_t m_done = 0;
    std::int64_t m_total = 0;
    TRedrawThrottle m_throttle{std::chrono::milliseconds(200)};
};

// True when standard error is a terminal.
bool StandardErrorIsTerminal();

} // namespace dorvane::cli
