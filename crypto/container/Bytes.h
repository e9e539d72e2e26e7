#pragma once
// Byte blocks handed between the containers and their callers, plus the
// little-endian field access both on-disk headers use.

#include <cstdint>
#include <cstring>
#include <vector>

namespace dorvane {

using Bytes = std::vector<std::uint8_t>;

inline std::uint32_t LoadLe32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline std::int32_t LoadLeInt32(const std::uint8_t* p)
{
    return static_cast<std::int32_t>(LoadLe32(p));
}

inline void StoreLe32(std::uint8_t* p, std::uint32_t value)
{
    p[0] = static_cast<std::uint8_t>(value);
    p[1] = static_cast<std::uint8_t>(value >> 8);
    p[2] = static_cast<std::uint8_t>(value >> 16);
    p[3] = static_cast<std::uint8_t>(value >> 24);
}

} // namespace dorvane
