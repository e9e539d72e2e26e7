// The redraw throttle with a clock of the test's own: at most one draw per
// interval, the held-back state drawn by Flush, a draw the caller made on
// its own, and throttled progress that always passes the report completing
// its total.

#include "platform/engine/RedrawThrottle.h"
#include "platform/engine/RunControl.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace dorvane {
namespace {

using namespace std::chrono_literals;

TEST(RedrawThrottle, DrawsAtMostOncePerIntervalAndNeverLosesTheLastState)
{
    const TRedrawThrottle::Clock::time_point t0{};
    TRedrawThrottle throttle(100ms);
    EXPECT_TRUE(throttle.Offer(t0 + 1000ms)); // the first state is drawn at once
    EXPECT_FALSE(throttle.Offer(t0 + 1050ms));
    EXPECT_FALSE(throttle.Offer(t0 + 1099ms));
    EXPECT_TRUE(throttle.Pending());
    EXPECT_TRUE(throttle.Offer(t0 + 1100ms));
    EXPECT_FALSE(throttle.Pending());
    EXPECT_FALSE(throttle.Flush(t0 + 1101ms)); // nothing held back

    EXPECT_FALSE(throttle.Offer(t0 + 1150ms));
    EXPECT_TRUE(throttle.Flush(t0 + 1160ms)); // the held-back state, once
    EXPECT_FALSE(throttle.Flush(t0 + 1161ms));
    EXPECT_FALSE(throttle.Ready(t0 + 1200ms)); // the flush counts as a draw
    EXPECT_TRUE(throttle.Ready(t0 + 1260ms));

    throttle.Reset();
    EXPECT_TRUE(throttle.Offer(t0 + 1261ms));
}

// A pump that takes longer than the interval must not make every next call
// due at once: the interval counts from the moment the caller says it drew.
TEST(RedrawThrottle, IntervalCountsFromTheEndOfADrawTheCallerReports)
{
    const TRedrawThrottle::Clock::time_point t0{};
    TRedrawThrottle throttle(40ms);
    throttle.Drawn(t0); // the page was shown when the run started
    EXPECT_FALSE(throttle.Ready(t0 + 39ms));
    EXPECT_TRUE(throttle.Ready(t0 + 40ms));
    EXPECT_FALSE(throttle.Offer(t0 + 10ms)); // held back ...
    throttle.Drawn(t0 + 500ms);              // ... until a slow catch-up ended here
    EXPECT_FALSE(throttle.Pending());
    EXPECT_FALSE(throttle.Flush(t0 + 501ms));
    EXPECT_FALSE(throttle.Ready(t0 + 539ms));
    EXPECT_TRUE(throttle.Ready(t0 + 540ms));
}

TEST(RedrawThrottle, ThrottledProgressAlwaysPassesTheCompletingReport)
{
    std::vector<std::pair<std::int64_t, std::int64_t>> shown;
    RunControl run;
    run.progress = [&](std::int64_t done, std::int64_t total) { shown.emplace_back(done, total); };
    const RunControl throttled = WithThrottledProgress(run, 1h);
    for (std::int64_t done = 0; done <= 1000; done += 10)
        throttled.Progress(done, 1000);
    EXPECT_EQ(shown, (std::vector<std::pair<std::int64_t, std::int64_t>>{{0, 1000}, {1000, 1000}}));

    // Without a progress hook there is nothing to wrap.
    EXPECT_FALSE(WithThrottledProgress(RunControl{}, 1h).progress);
}

} // namespace
} // namespace dorvane
