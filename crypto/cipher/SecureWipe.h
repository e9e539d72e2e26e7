#pragma once
// Fills that the optimiser may not drop, for key material and work areas that
// are about to be freed or reused.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace dorvane {

inline void WipeFill(void* data, std::uint8_t value, std::size_t size)
{
    if (size == 0)
        return;
    std::memset(data, value, size);
    // The empty asm makes the stores observable, so they survive as dead stores.
    asm volatile("" : : "r"(data) : "memory");
}

inline void WipeZero(void* data, std::size_t size)
{
    WipeFill(data, 0, size);
}

} // namespace dorvane
