#include "cli/Interrupt.h"

#include <atomic>
#include <csignal>

namespace dorvane::cli {

namespace {

// Written by the signal handler, read by the engines' cancel tests.
std::atomic<int> g_signal{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void OnInterrupt(int signal)
{
    int expected = 0;
    g_signal.compare_exchange_strong(expected, signal);
}

} // namespace

void InstallInterruptHandlers()
{
    // A write beyond the file size limit (ulimit -f) then fails with EFBIG,
    // and the tool removes what it wrote, instead of being killed with its
    // output half done.
    std::signal(SIGXFSZ, SIG_IGN);
    struct sigaction action = {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        // A signal ignored by whoever started us (nohup, a background job of
        // a shell without job control) stays ignored.
        struct sigaction previous = {};
        if (sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
            continue;
        sigaction(signal, &action, nullptr);
    }
}

bool InterruptRequested()
{
    return g_signal.load(std::memory_order_relaxed) != 0;
}

int InterruptSignal()
{
    return g_signal.load(std::memory_order_relaxed);
}

} // namespace dorvane::cli
