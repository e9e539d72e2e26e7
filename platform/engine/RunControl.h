#pragma once
// The three hooks an engine gets from its front end: the window binds pump to
// its event loop and cancelled to the tool's cancel flag; the command line
// binds them to its progress bar and SIGINT. Engines never touch an event loop
// themselves.

#include <cstdint>
#include <functional>

namespace dorvane {

struct RunControl {
    std::function<void()> pump;                                  // process pending window events
    std::function<bool()> cancelled;                             // the tool's cancel flag
    std::function<void(std::int64_t done, std::int64_t total)> progress;

    void Pump() const
    {
        if (pump)
            pump();
    }
    bool Cancelled() const { return cancelled && cancelled(); }
    void Progress(std::int64_t done, std::int64_t total) const
    {
        if (progress)
            progress(done, total);
    }
};

} // namespace dorvane
