// The overwrite schemes byte by byte: the worker runs on the test's thread and
// a pass observer reads the real file after every pass. The expected passes
// come from a reference model written from the scheme descriptions (fill
// values, the generator and its draw order, the pattern table, the shuffle).

#include "platform/testing/TempDir.h"
#include "shredder/engine/FileShredder.h"
#include "shredder/engine/OverwriteDataThread.h"
#include "shredder/engine/OverwriteFile.h"
#include "shredder/engine/ShredderRandom.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace dorvane {
namespace {

using testing::TempDir;

// Thirty-five rows of three byte choices; for the highest level, a draw picks one column of each
// row as the fill value of one pattern pass.
constexpr std::uint8_t kPatternTable[35][3] = {
    {0x55, 0x55, 0x55}, {0xAA, 0xAA, 0xAA}, {0x92, 0x49, 0x24}, {0x49, 0x24, 0x92}, {0x24, 0x92, 0x49},
    {0x00, 0x00, 0x00}, {0x11, 0x11, 0x11}, {0x22, 0x22, 0x22}, {0x33, 0x33, 0x33}, {0x44, 0x44, 0x44},
    {0x55, 0x55, 0x55}, {0x66, 0x66, 0x66}, {0x77, 0x77, 0x77}, {0x88, 0x88, 0x88}, {0x99, 0x99, 0x99},
    {0xAA, 0xAA, 0xAA}, {0xBB, 0xBB, 0xBB}, {0xCC, 0xCC, 0xCC}, {0xDD, 0xDD, 0xDD}, {0xEE, 0xEE, 0xEE},
    {0xFF, 0xFF, 0xFF}, {0x00, 0x00, 0x00}, {0x11, 0x11, 0x11}, {0x22, 0x22, 0x22}, {0x33, 0x33, 0x33},
    {0x44, 0x44, 0x44}, {0x55, 0x55, 0x55}, {0x66, 0x66, 0x66}, {0x77, 0x77, 0x77}, {0x92, 0x49, 0x24},
    {0x49, 0x24, 0x92}, {0x24, 0x92, 0x49}, {0x6D, 0xB6, 0xDB}, {0xB6, 0xDB, 0x6D}, {0xDB, 0x6D, 0xB6},
};

// Replays the engine's generator from the same seed, so the expected passes hold only if the
// engine draws the same numbers in the same order. One extra or reordered draw in the engine
// shifts every later random byte.
class ReferenceModel {
public:
    // bytesPerPass is the length of every pass string: the bytes a pass covers, not the file size.
    ReferenceModel(std::uint32_t seed, std::size_t bytesPerPass) : m_seed(seed), m_bytes(bytesPerPass) {}

    // Returns 0..n-1: the 32-bit seed wraps on the multiply, and the high half of seed times n
    // scales it into range. From seed 1 with n 100, the seed becomes 134775814 and the result is
    // 3.
    std::uint32_t Draw(std::uint32_t n)
    {
        m_seed = m_seed * 134775813u + 1u;
        return static_cast<std::uint32_t>((std::uint64_t{m_seed} * n) >> 32);
    }
    std::string Fill(int value) const { return std::string(m_bytes, static_cast<char>(value)); }
    std::string Random()
    {
        // Starts all zero, so any tail shorter than a word would stay zero. Each whole word takes
        // one draw below 2^31, stored low byte first, so the fourth byte of every word has its top
        // bit clear.
        std::string pass(m_bytes, '\0');
        for (std::size_t i = 0; i + 4 <= m_bytes; i += 4) {
            const std::uint32_t word = Draw(2147483647);
            for (int b = 0; b < 4; ++b)
                pass[i + b] = static_cast<char>(word >> (8 * b));
        }
        return pass;
    }

    // Builds the file content expected after each pass, in pass order; the order of draws inside
    // each case is part of what is checked.
    std::vector<std::string> Passes(TSecurityLevel level)
    {
        std::vector<std::string> passes;
        switch (level) {
        case slLowest:
            passes.push_back(Random());
            break;
        case slLower:
            passes.push_back(Fill(0x00));
            passes.push_back(Fill(0xFF));
            passes.push_back(Random());
            break;
        case slNormal:
            for (const int value : {0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0xAA})
                passes.push_back(Fill(value));
            break;
        // The first fill value is drawn before the first random pass's words. Draw(255) gives
        // 0..254, so 255 - c is 1..255 and equals c with every bit flipped; for example, 0x3C
        // gives 0xC3.
        case slHigher: {
            const auto c = Draw(255);
            passes.push_back(Fill(c));
            passes.push_back(Fill(255 - c));
            passes.push_back(Random());
            // This value is drawn after the preceding random pass's words and before e.
            passes.push_back(Fill(Draw(255)));
            const auto e = Draw(255);
            passes.push_back(Fill(e));
            passes.push_back(Fill(255 - e));
            passes.push_back(Random());
            break;
        }
        // 43 passes in all: 4 random, the 35 shuffled pattern values, then 4 random. The 35 column
        // draws and 70 swap draws all come before the first random word.
        case slHighest: {
            std::uint8_t list[35];
            for (int k = 0; k < 35; ++k)
                list[k] = kPatternTable[k][Draw(3)];
            for (int s = 0; s < 35; ++s) {
                const auto a = Draw(35);
                const auto b = Draw(35);
                // a and b can be equal, so a swap may leave the list unchanged.
                std::swap(list[a], list[b]);
            }
            for (int r = 0; r < 4; ++r)
                passes.push_back(Random());
            for (const std::uint8_t value : list)
                passes.push_back(Fill(value));
            for (int r = 0; r < 4; ++r)
                passes.push_back(Random());
            break;
        }
        }
        return passes;
    }

private:
    std::uint32_t m_seed;
    std::size_t m_bytes;
};

constexpr std::int64_t kBlock = 4096;

struct SchemeCase {
    TSecurityLevel level;
    std::uint32_t seed;
};

class OverwriteScheme : public ::testing::TestWithParam<SchemeCase> {};

TEST_P(OverwriteScheme, WritesEveryPassAsStated)
{
    const TempDir dir;
    // 5000 bytes are two blocks: every pass covers 8192 bytes from the start.
    const std::string path = dir.write("victim.bin", std::string(5000, 'x'));
    TFileShredder shredder;
    TOverwriteFile file = TOverwriteFile::OpenExisting(path);
    TOverwriteDataThread worker(shredder, file, kBlock, GetParam().level);
    std::vector<std::string> observed;
    // The observer runs on this thread after each pass, so each entry is the file exactly as that
    // pass left it.
    worker.SetPassObserver([&](int) { observed.push_back(TempDir::read(path)); });

    // Seeded after the worker is built and before Execute, so the engine's first draw starts from
    // the same seed the model uses.
    SetShredderRandomSeed(GetParam().seed);
    worker.Execute();

    EXPECT_TRUE(worker.Completed());
    EXPECT_EQ(worker.BlockCount(), 2);
    // Every expected pass is 8192 bytes, so an observed file of any other length fails that pass.
    const std::vector<std::string> expected = ReferenceModel(GetParam().seed, 2 * kBlock).Passes(GetParam().level);
    ASSERT_EQ(observed.size(), expected.size());
    // Compared with == inside EXPECT_TRUE, so a failure names the pass number instead of printing
    // two 8192-byte strings.
    for (std::size_t pass = 0; pass < expected.size(); ++pass)
        EXPECT_TRUE(observed[pass] == expected[pass]) << "pass " << pass + 1;
}

// In the model, slNormal takes no draws, so its seed has no effect; the other levels depend on
// their seed.
INSTANTIATE_TEST_SUITE_P(Levels, OverwriteScheme,
                         ::testing::Values(SchemeCase{slLowest, 7}, SchemeCase{slLower, 12345}, SchemeCase{slNormal, 0},
                                           SchemeCase{slHigher, 0xDEADBEEF}, SchemeCase{slHigher, 99},
                                           SchemeCase{slHighest, 4242}));

// Runs a scheme over a file of fileSize bytes and records the progress word
// after every pass and at the end.
std::vector<std::int32_t> ProgressAfterPasses(TSecurityLevel level, std::size_t fileSize)
{
    const TempDir dir;
    const std::string path = dir.write("victim.bin", std::string(fileSize, 'x'));
    TFileShredder shredder;
    TOverwriteFile file = TOverwriteFile::OpenExisting(path);
    TOverwriteDataThread worker(shredder, file, kBlock, level);
    std::vector<std::int32_t> words;
    // PackedProgress is read inside the observer, so each word is the progress as published at the
    // end of that pass.
    worker.SetPassObserver([&](int) { words.push_back(shredder.PackedProgress()); });
    worker.Execute();
    // One more word after Execute returns; the tests expect it to carry 1000.
    words.push_back(shredder.PackedProgress());
    return words;
}

// With three passes, pass k reports k * 1000 / 3 rounded down: 333, 666, 1000. The final word
// repeats pass 3's word.
TEST(OverwriteProgress, PublishesPassNumbersAndEndsWithThousand)
{
    // Three blocks, three passes: a third of the work per pass.
    EXPECT_EQ(ProgressAfterPasses(slLower, 3 * kBlock),
              (std::vector<std::int32_t>{PackShredProgress(333, 1, 3), PackShredProgress(666, 2, 3),
                                         PackShredProgress(1000, 3, 3), PackShredProgress(1000, 3, 3)}));
    // An empty file is written to by no pass, but still ends at 1000.
    EXPECT_EQ(ProgressAfterPasses(slNormal, 0),
              (std::vector<std::int32_t>{-1, -1, -1, -1, -1, -1, -1, PackShredProgress(1000, 7, 7)}));
}

TEST(OverwriteProgress, HighestReportsThirtyFivePatternPasses)
{
    // 100 bytes is less than one block; only the number of passes matters here.
    const std::vector<std::int32_t> words = ProgressAfterPasses(slHighest, 100);
    // 43 passes plus the word read after Execute.
    ASSERT_EQ(words.size(), 44u);
    for (int pass = 1; pass <= 43; ++pass) {
        const int reported = pass <= 4 || pass > 39 ? 1 : pass - 4; // random passes all report pass 1
        // Promille is pass * 1000 / 43 rounded down, e.g. 465 for pass 20. Pattern passes 5..39
        // report loops 1..35 of 35.
        EXPECT_EQ(words[pass - 1],
                  PackShredProgress(static_cast<TPromille>(pass * 1000 / 43), static_cast<TMaxLoop>(reported), 35))
            << "pass " << pass;
    }
    // The final word reports pass 1 because pass 43 is a random pass.
    EXPECT_EQ(words.back(), PackShredProgress(1000, 1, 35));
}

TEST(OverwriteAbort, StopsAfterTheCurrentBlock)
{
    const TempDir dir;
    const std::string path = dir.write("victim.bin", std::string(3 * kBlock, 'x'));
    TFileShredder shredder;
    TOverwriteFile file = TOverwriteFile::OpenExisting(path);
    // slLower writes 0x00, then 0xFF, then random bytes over three blocks.
    TOverwriteDataThread worker(shredder, file, kBlock, slLower);
    int passesSeen = 0;
    worker.SetPassObserver([&](int) {
        ++passesSeen;
        // Aborts from pass 1's observer; passesSeen staying 1 shows no later pass reached its
        // observer.
        shredder.Abort();
    });
    worker.Execute();

    EXPECT_FALSE(worker.Completed());
    EXPECT_FALSE(worker.WriteFailed());
    EXPECT_EQ(passesSeen, 1);
    // The first write of pass 2 (0xFF) went out before the abort was seen;
    // the random pass 3 never started.
    const std::string content = TempDir::read(path);
    ASSERT_EQ(content.size(), static_cast<std::size_t>(3 * kBlock));
    EXPECT_EQ(content.substr(0, kBlock), std::string(kBlock, '\xFF'));
    // The two-argument string keeps the NUL byte, which a plain literal would end at. Any other
    // byte, such as a leftover 'x' or a random byte, fails the check.
    EXPECT_EQ(content.find_first_not_of(std::string("\0\xFF", 2)), std::string::npos);
}

TEST(OverwriteFile, FallsBackToCachedWritesWhereUncachedOnesAreRefused)
{
    const TempDir dir;
    // 1500 bytes in 1000-byte blocks is two blocks, so the file ends up 2000 bytes long.
    const std::string path = dir.write("odd.bin", std::string(1500, 'x'));
    TFileShredder shredder;
    TOverwriteFile file = TOverwriteFile::OpenExisting(path);
    // 1000-byte blocks fit no sector: uncached writes of them are refused
    // with EINVAL, and the same bytes must then go through the cache.
    TOverwriteDataThread worker(shredder, file, 1000, slNormal);
    worker.Execute();

    EXPECT_TRUE(worker.Completed());
    // IsDirect is false once the file has switched to cached writes.
    EXPECT_FALSE(file.IsDirect());
    // slNormal ends with its 0xAA pass, so all 2000 bytes hold 0xAA.
    EXPECT_EQ(TempDir::read(path), std::string(2000, '\xAA'));
}

} // namespace
} // namespace dorvane
