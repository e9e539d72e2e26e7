#pragma once
// The containers' checksum: CRC-32 table of the reflected polynomial
// 0xEDB88320, low bit first, register started at the seed and not inverted at
// the end (unlike the common CRC-32). "abc" gives 0xCA6598D0 with seed 0.

#include <cstdint>

namespace dorvane {

// Checksum of size bytes at data continuing from seed; no data or a size of
// 0 or less returns the seed unchanged.
std::uint32_t BufferCrc32(std::uint32_t seed, const void* data, std::int64_t size);

} // namespace dorvane
