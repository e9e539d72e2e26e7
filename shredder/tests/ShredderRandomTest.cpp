/*
 * Checks the shared generator against worked numbers: the seed sequence from seed 1, the
 * little-endian words drawn below 2^31, and a fill stopped by its test that keeps the seed
 * advanced by the draws already made.
 */
#include "shredder/engine/ShredderRandom.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace dorvane {
namespace {

TEST(ShredderRandom, FollowsTheCongruentialSequence)
{
    // seed := seed * 134775813 + 1, number = (seed * n) >> 32; from seed 1 the
    // seeds run 134775814, 3698175007, 870078620.
    SetShredderRandomSeed(1);
    EXPECT_EQ(ShredderRandom(100), 3u);
    // 3698175007 * 100 is about 86.1 times 2^32, hence 86.
    EXPECT_EQ(ShredderRandom(100), 86u);
    EXPECT_EQ(ShredderRandom(100), 20u);
    EXPECT_EQ(ShredderRandomSeed(), 870078620u);
}

TEST(ShredderRandom, FillsLittleEndianWordsBelowTheSignBit)
{
    SetShredderRandomSeed(1);
    std::array<std::uint8_t, 12> words{};
    // Three words take three draws, so the seed ends where three ShredderRandom calls leave it.
    ASSERT_TRUE(FillShredderRandomWords(words.data(), 3, [] { return false; }));
    // 67387906 = 0x04044202, 1849087502 = 0x6E36D60E, 435039309 = 0x19EE2C4D
    const std::array<std::uint8_t, 12> expected = {0x02, 0x42, 0x04, 0x04, 0x0E, 0xD6,
                                                   0x36, 0x6E, 0x4D, 0x2C, 0xEE, 0x19};
    EXPECT_EQ(words, expected);
    EXPECT_EQ(ShredderRandomSeed(), 870078620u);
}

TEST(ShredderRandom, StoppedFillKeepsTheDrawsMade)
{
    SetShredderRandomSeed(1);
    std::array<std::uint8_t, 12> words{};
    int tests = 0;
    // The stop test runs once per word and returns true on its second call, so the fill returns
    // false.
    EXPECT_FALSE(FillShredderRandomWords(words.data(), 3, [&] { return ++tests == 2; }));
    EXPECT_EQ(ShredderRandomSeed(), 3698175007u); // two words drawn, the stop came after the second
}

} // namespace
} // namespace dorvane
