#pragma once
// The three hooks an engine gets from its front end: the window binds pump to
// its event loop and cancelled to the tool's cancel flag; the command line
// binds them to its progress bar and SIGINT. Engines never touch an event loop
// themselves.

#include "platform/engine/RedrawThrottle.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace dorvane {

struct RunControl {
    std::function<void()> pump;      // process pending window events
    std::function<bool()> cancelled; // the tool's cancel flag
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

// The per-row hooks of a batch that an engine runs over a list of files.
// beforeRow(index) runs before the row is touched (the window selects and
// scrolls to it, the command line names it); afterRow(index, ok, reason)
// once the row is done, with why it failed (or a warning on a success).
struct TRowHooks {
    std::function<void(std::size_t index)> beforeRow;
    std::function<void(std::size_t index, bool ok, const std::string& reason)> afterRow;

    void Before(std::size_t index) const
    {
        if (beforeRow)
            beforeRow(index);
    }
    void After(std::size_t index, bool ok, const std::string& reason) const
    {
        if (afterRow)
            afterRow(index, ok, reason);
    }
};

// What a batch reports at its end.
struct TBatchSummary {
    std::size_t Successes = 0;
    std::size_t Total = 0;  // every row, also those a cancel left undone
    bool Cancelled = false; // the cancel test was true when the batch ended
};

// The same run with its progress passed on at most once per interval; a
// report that completes its total always passes, so a display ends full.
inline RunControl WithThrottledProgress(RunControl run, std::chrono::milliseconds interval)
{
    if (!run.progress)
        return run;
    auto throttle = std::make_shared<TRedrawThrottle>(interval);
    run.progress = [throttle, inner = std::move(run.progress)](std::int64_t done, std::int64_t total) {
        if (throttle->Offer() || (total > 0 && done >= total))
            inner(done, total);
    };
    return run;
}

} // namespace dorvane
