#include "shredder/engine/ShredderRandom.h"

#include <atomic>
#include <ctime>

namespace dorvane {

namespace {

std::uint32_t StartSeed() noexcept
{
    timespec now{};
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0)
        return static_cast<std::uint32_t>(std::time(nullptr));
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(now.tv_sec) * 1000000000u +
                                      static_cast<std::uint64_t>(now.tv_nsec));
}

// The generator's state belongs to the process. Atomic only so that the
// hand-over between successive workers is well defined; draws never overlap.
std::atomic<std::uint32_t> g_seed{StartSeed()};

} // namespace

namespace detail {
std::uint32_t LoadShredderSeed() noexcept
{
    return g_seed.load(std::memory_order_relaxed);
}
void StoreShredderSeed(std::uint32_t seed) noexcept
{
    g_seed.store(seed, std::memory_order_relaxed);
}
} // namespace detail

std::uint32_t ShredderRandom(std::uint32_t n) noexcept
{
    const std::uint32_t seed = detail::LoadShredderSeed() * 134775813u + 1u;
    detail::StoreShredderSeed(seed);
    return static_cast<std::uint32_t>((std::uint64_t{seed} * n) >> 32);
}

std::uint32_t ShredderRandomSeed() noexcept
{
    return detail::LoadShredderSeed();
}
void SetShredderRandomSeed(std::uint32_t seed) noexcept
{
    detail::StoreShredderSeed(seed);
}

} // namespace dorvane
