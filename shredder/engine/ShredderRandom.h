#pragma once
// The process-wide random generator of the shredder: a 32-bit linear
// congruential generator, seeded once at program start from the monotonic
// clock. Only the overwrite worker draws from it, one worker at a time, so
// the order of draws is the order the schemes state.

#include <cstddef>
#include <cstdint>

namespace dorvane {

// seed := seed * 134775813 + 1 (mod 2^32); the number below n is the high
// half of the 64-bit product seed * n.
std::uint32_t ShredderRandom(std::uint32_t n) noexcept;

// Fills count 32-bit little-endian words, each a number below 2147483647.
// Stops early (returning false) as soon as stop() reports true; the test runs
// after every word, as an abort request must end a long fill at once.
template <typename StopTest>
bool FillShredderRandomWords(std::uint8_t* out, std::size_t count, StopTest&& stop);

std::uint32_t ShredderRandomSeed() noexcept;
void SetShredderRandomSeed(std::uint32_t seed) noexcept; // for tests and reproducible runs

namespace detail {
std::uint32_t LoadShredderSeed() noexcept;
void StoreShredderSeed(std::uint32_t seed) noexcept;
} // namespace detail

template <typename StopTest>
bool FillShredderRandomWords(std::uint8_t* out, std::size_t count, StopTest&& stop)
{
    // The seed stays in a register for the whole fill and is stored back on
    // every way out, so an interrupted fill leaves the generator where it stopped.
    std::uint32_t seed = detail::LoadShredderSeed();
    for (std::size_t i = 0; i < count; ++i) {
        seed = seed * 134775813u + 1u;
        const auto word = static_cast<std::uint32_t>((std::uint64_t{seed} * 2147483647u) >> 32);
        out[4 * i] = static_cast<std::uint8_t>(word);
        out[4 * i + 1] = static_cast<std::uint8_t>(word >> 8);
        out[4 * i + 2] = static_cast<std::uint8_t>(word >> 16);
        out[4 * i + 3] = static_cast<std::uint8_t>(word >> 24);
        if (stop()) {
            detail::StoreShredderSeed(seed);
            return false;
        }
    }
    detail::StoreShredderSeed(seed);
    return true;
}

} // namespace dorvane
