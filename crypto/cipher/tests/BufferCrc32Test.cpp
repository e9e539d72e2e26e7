/*
 * Checks BufferCrc32 against fixed values, a bit-at-a-time reference, its guards on a null pointer
 * or a non-positive size, and continuation from a seed across split buffers.
 */
#include "crypto/cipher/BufferCrc32.h"
#include "crypto/cipher/tests/TestHex.h"

#include <gtest/gtest.h>

namespace dorvane {
namespace {

// Bit at a time from the definition: reflected 0xEDB88320, no inversion.
std::uint32_t Reference(std::uint32_t crc, const std::vector<std::uint8_t>& data)
{
    for (std::uint8_t b : data) {
        crc ^= b;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return crc;
}

TEST(BufferCrc32, CheckValues)
{
    EXPECT_EQ(BufferCrc32(0, "abc", 3), 0xCA6598D0u);
    std::uint8_t counting[100];
    for (int i = 0; i < 100; ++i)
        counting[i] = static_cast<std::uint8_t>(i);
    EXPECT_EQ(BufferCrc32(0, counting, 100), 0xC141F43Fu);
    // No data or no size returns the seed.
    EXPECT_EQ(BufferCrc32(0, "", 0), 0u);
    // A null pointer or a negative size returns the seed untouched.
    EXPECT_EQ(BufferCrc32(0x1234, nullptr, 10), 0x1234u);
    EXPECT_EQ(BufferCrc32(0x1234, "abc", -1), 0x1234u);
}

TEST(BufferCrc32, MatchesTheDefinitionAndContinuesFromItsSeed)
{
    const auto data = testing::Pattern(1000, 3);
    // These lengths sit on both sides of 8- and 16-byte boundaries.
    for (std::size_t len : {1u, 7u, 8u, 9u, 15u, 16u, 17u, 999u, 1000u}) {
        const std::vector<std::uint8_t> part(data.begin(), data.begin() + static_cast<long>(len));
        EXPECT_EQ(BufferCrc32(0, part.data(), static_cast<std::int64_t>(len)), Reference(0, part)) << len;
    }
    // The CRC of the first 333 bytes, used as the seed for the other 667, must equal the CRC of
    // all 1000.
    const std::uint32_t first = BufferCrc32(0, data.data(), 333);
    EXPECT_EQ(BufferCrc32(first, data.data() + 333, 667), BufferCrc32(0, data.data(), 1000));
}

} // namespace
} // namespace dorvane
