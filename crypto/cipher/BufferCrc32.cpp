/*
 * Computes the containers' CRC-32 with eight lookup tables built at compile time. Full 8-byte
 * groups go through all eight tables at once and any remaining bytes use the single-byte table.
 * The register starts at the seed and is returned without a final inversion, so
 * BufferCrc32(BufferCrc32(s, a, n), b, m) equals one call over a followed by b; callers can
 * checksum a stream chunk by chunk.
 */
#include "crypto/cipher/BufferCrc32.h"

#include <array>
#include <cstring>

namespace dorvane {

namespace {

// Slicing-by-8: kTables[k][b] is the register contribution of byte b followed
// by k zero bytes, so eight input bytes cost eight independent lookups.
using Tables = std::array<std::array<std::uint32_t, 256>, 8>;

constexpr Tables MakeTables()
{
    Tables t{};
    for (std::uint32_t b = 0; b < 256; ++b) {
        std::uint32_t r = b;
        for (int bit = 0; bit < 8; ++bit)
            r = (r & 1u) ? (r >> 1) ^ 0xEDB88320u : (r >> 1);
        t[0][b] = r;
    }
    for (int k = 1; k < 8; ++k)
        for (std::uint32_t b = 0; b < 256; ++b)
            t[k][b] = (t[k - 1][b] >> 8) ^ t[0][t[k - 1][b] & 0xFF];
    return t;
}

constexpr Tables kTables = MakeTables();

} // namespace

std::uint32_t BufferCrc32(std::uint32_t seed, const void* data, std::int64_t size)
{
    if (data == nullptr || size <= 0)
        return seed;
    const auto* p = static_cast<const unsigned char*>(data);
    std::uint32_t crc = seed;
    while (size >= 8) {
        // The first four bytes are loaded little-endian and XORed into the register. They sit
        // furthest from the end of the group and so use tables 7 down to 4, while bytes 4..7 never
        // meet the register and index tables 3..0 directly.
        const std::uint32_t lo = crc ^ (std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                                        std::uint32_t(p[3]) << 24);
        crc = kTables[7][lo & 0xFF] ^ kTables[6][(lo >> 8) & 0xFF] ^ kTables[5][(lo >> 16) & 0xFF] ^
              kTables[4][lo >> 24] ^ kTables[3][p[4]] ^ kTables[2][p[5]] ^ kTables[1][p[6]] ^ kTables[0][p[7]];
        p += 8;
        size -= 8;
    }
    // Handles the 0 to 7 bytes left after the groups, one at a time.
    while (size-- > 0)
        crc = (crc >> 8) ^ kTables[0][(crc ^ *p++) & 0xFF];
    return crc;
}

} // namespace dorvane
