/*
 * Checks the helpers that decide which files are candidates and how their sizes are keyed and
 * shown, and the order in which the candidate list returns its entries. It also checks that the
 * list refuses a file it already holds, whatever path reaches it.
 */
#include "duplicates/engine/CandidateList.h"
#include "duplicates/engine/DuplicateOptions.h"
#include "duplicates/engine/DuplicatesData.h"

#include <gtest/gtest.h>

namespace dorvane {
namespace {

TEST(DuplicatesData, SizeKeyHasTwentyDigitsSoTextOrderIsSizeOrder)
{
    // The key pads the size to twenty digits, so comparing keys as text orders them by size.
    // Unpadded, "999" would sort after "1000".
    EXPECT_EQ(SizeKey(1048576), "00000000000001048576");
    EXPECT_EQ(SizeKey(0), "00000000000000000000");
    EXPECT_LT(SizeKey(999), SizeKey(1000));
}

TEST(DuplicatesData, GroupSizeTextRoundsDownButShowsOneKilobyteForSmallFiles)
{
    // Each row is a size and its expected text. The text is the size divided by 1024, rounded
    // down, but any size from 1 to 2047 shows "1 KB", and only 0 shows "0 KB". For example,
    // 5000000000 / 1024 = 4882812.5, which shows as 4882812.
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "0 KB"},    {1, "1 KB"},          {500, "1 KB"},
        {1023, "1 KB"}, {1024, "1 KB"},       {2047, "1 KB"},
        {2048, "2 KB"}, {1048576, "1024 KB"}, {5000000000LL, "4882812 KB"},
    };
    for (const auto& [size, text] : cases)
        EXPECT_EQ(GroupSizeText(size), text) << size;
}

TEST(DuplicateOptions, MinimumSizeItemsAdmitFilesOfExactlyThatSize)
{
    // Each value is one byte below a megabyte multiple: 1048575 = 1048576 - 1, then 2, 5, 10, 20,
    // 50 and 100 MB minus one. Under the strictly-greater rule below, a file of exactly that many
    // megabytes is admitted. Item 7 gives 0.
    const std::int64_t expected[] = {1048575, 2097151, 5242879, 10485759, 20971519, 52428799, 104857599};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(MinSizeForItem(i), expected[i]);
    EXPECT_EQ(MinSizeForItem(7), 0);
}

TEST(DuplicateOptions, CandidateRule)
{
    struct Case {
        bool useMinSize;
        std::int64_t minSize;
        bool ignoreZero;
        std::int64_t size;
        bool candidate;
    };
    // With a minimum of 1048575, a file of 1048575 bytes is refused and one of 1048576 is taken,
    // so the size must exceed the minimum. The last row shows that an active minimum of 0 refuses
    // an empty file even when empty files are not ignored.
    const Case cases[] = {
        {true, 1048575, true, 1048575, false},
        {true, 1048575, true, 1048576, true},
        {true, 1048575, false, 0, false},
        {false, 0, true, 0, false},
        {false, 0, false, 0, true},
        {false, 0, true, 1, true},
        {true, 0, false, 0, false}, // a minimum of 0 still wants a larger file
    };
    for (const Case& c : cases) {
        TDuplicateOptions options;
        options.UseMinSize = c.useMinSize;
        options.MinSize = c.minSize;
        options.IgnoreZerofiles = c.ignoreZero;
        EXPECT_EQ(IsDuplicateCandidate(c.size, options), c.candidate)
            << c.useMinSize << " " << c.minSize << " " << c.ignoreZero << " " << c.size;
    }
}

// Collects the paths in the order Entries yields them, which is the order the list keeps.
std::vector<std::string> Names(TCandidateList& list)
{
    std::vector<std::string> names;
    for (const TCandidateEntry& entry : list.Entries())
        names.push_back(list.Path(entry));
    return names;
}

TEST(CandidateList, SortsBySizeWithTheLatestOfEachSizeFirst)
{
    TCandidateList list;
    std::uint64_t inode = 1;
    // Sizes 5, 3, 5, 3, 5 on device 1 with distinct inodes. The expected order is ascending size,
    // and within one size the later addition comes first: d b for size 3, then e c a for size 5.
    for (const auto& [size, name] : {std::pair{5, "a"}, {3, "b"}, {5, "c"}, {3, "d"}, {5, "e"}})
        list.Add(size, name, {1, inode++});
    EXPECT_EQ(Names(list), (std::vector<std::string>{"d", "b", "e", "c", "a"}));

    // Additions after a look keep the rule: a new equal key goes before the old ones.
    list.Add(3, "f", {1, inode++});
    list.Add(5, "g", {1, inode++});
    list.Add(4, "h", {1, inode++});
    // f joins size 3 ahead of d and b, g joins size 5 ahead of e, and h, with the only size 4,
    // lands between the two sizes.
    EXPECT_EQ(Names(list), (std::vector<std::string>{"f", "d", "b", "h", "g", "e", "c", "a"}));
}

TEST(CandidateList, LeavesOutAFileThatIsAlreadyListed)
{
    TCandidateList list;
    // The third argument identifies the file as a pair. When that pair is already listed, Add
    // returns false, whatever the path, so a second path to the same file is refused.
    EXPECT_TRUE(list.Add(7, "/x/a", {1, 10}));
    EXPECT_FALSE(list.Add(7, "/x/a", {1, 10}));
    EXPECT_FALSE(list.Add(7, "/y/link-to-a", {1, 10}));
    EXPECT_TRUE(list.Add(7, "/x/b", {2, 10})); // same inode number on another device
    // Only /x/a and /x/b were accepted.
    EXPECT_EQ(list.Count(), 2u);
}

} // namespace
} // namespace dorvane
