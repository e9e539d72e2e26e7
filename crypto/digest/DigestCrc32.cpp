#include "crypto/digest/DigestCrc32.h"

#include <array>

namespace dorvane {

namespace {

// Slicing-by-16 tables for the non-reflected polynomial: kTables[0] is the
// classic byte table, kTables[k][b] is the register contribution of byte b
// followed by k zero bytes. Sixteen independent lookups per step keep the loop
// far from the one-byte-per-iteration dependency chain; the 16 KiB of tables
// stay in the first-level cache.
constexpr int kSlices = 16;
using Tables = std::array<std::array<std::uint32_t, 256>, kSlices>;

constexpr Tables MakeTables()
{
    Tables t{};
    for (std::uint32_t b = 0; b < 256; ++b) {
        std::uint32_t r = b << 24;
        for (int bit = 0; bit < 8; ++bit)
            r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : (r << 1);
        t[0][b] = r;
    }
    for (int k = 1; k < kSlices; ++k)
        for (std::uint32_t b = 0; b < 256; ++b)
            t[k][b] = (t[k - 1][b] << 8) ^ t[0][t[k - 1][b] >> 24];
    return t;
}

constexpr Tables kTables = MakeTables();

} // namespace

void DigestCrc32::Update(const void* data, std::size_t size)
{
    const auto* p = static_cast<const unsigned char*>(data);
    std::uint32_t r = m_register;
    while (size >= kSlices) {
        const std::uint32_t hi = r ^ (std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 |
                                      std::uint32_t(p[3]));
        r = kTables[15][hi >> 24] ^ kTables[14][(hi >> 16) & 0xFF] ^ kTables[13][(hi >> 8) & 0xFF] ^
            kTables[12][hi & 0xFF] ^ kTables[11][p[4]] ^ kTables[10][p[5]] ^ kTables[9][p[6]] ^ kTables[8][p[7]] ^
            kTables[7][p[8]] ^ kTables[6][p[9]] ^ kTables[5][p[10]] ^ kTables[4][p[11]] ^ kTables[3][p[12]] ^
            kTables[2][p[13]] ^ kTables[1][p[14]] ^ kTables[0][p[15]];
        p += kSlices;
        size -= kSlices;
    }
    while (size-- > 0)
        r = (r << 8) ^ kTables[0][(r >> 24) ^ *p++];
    m_register = r;
}

std::string DigestCrc32::Text() const
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::uint32_t v = Value();
    std::string text;
    for (int i = 0; i < 4; ++i, v >>= 8) {
        text += kHex[(v >> 4) & 0xF];
        text += kHex[v & 0xF];
    }
    return text;
}

} // namespace dorvane
