#include "search/engine/ScanTreeSelection.h"

#include "platform/testing/TempDir.h"

#include <gtest/gtest.h>

#include <utility>

namespace dorvane {
namespace {

using Calls = std::vector<std::pair<std::string, bool>>;

Calls Walk(const std::vector<std::string>& entries, const std::function<bool()>& stop = {})
{
    Calls calls;
    ScanTreeSelection(entries, [&](const std::string& folder, bool recursive) { calls.emplace_back(folder, recursive); },
                      stop);
    return calls;
}

TEST(ScanTreeSelection, FolderEntryScansRecursivelyAndMissingFolderIsSkipped)
{
    testing::TempDir dir;
    dir.mkdir("a/sub");
    EXPECT_EQ(Walk({dir / "a/*", dir / "gone/*"}), (Calls{{dir / "a/", true}}));
}

TEST(ScanTreeSelection, RunOfFileEntriesScansTheirFolderOnceEvenAcrossFolderEntries)
{
    testing::TempDir dir;
    const std::string f1 = dir.write("a/one.txt");
    const std::string f2 = dir.write("a/two.txt");
    dir.mkdir("a/sub");
    dir.mkdir("b");
    EXPECT_EQ(Walk({f1, dir / "a/sub/*", f2}), (Calls{{dir / "a/", false}, {dir / "a/sub/", true}}));
}

TEST(ScanTreeSelection, FileEntryOfAnotherFolderInBetweenScansTheFirstFolderAgain)
{
    testing::TempDir dir;
    const std::string f1 = dir.write("a/one.txt");
    const std::string other = dir.write("b/x.txt");
    const std::string f2 = dir.write("a/two.txt");
    EXPECT_EQ(Walk({f1, other, f2}), (Calls{{dir / "a/", false}, {dir / "b/", false}, {dir / "a/", false}}));
}

TEST(ScanTreeSelection, VanishedFileScansItsFolderRecursively)
{
    testing::TempDir dir;
    dir.mkdir("a");
    EXPECT_EQ(Walk({dir / "a/gone.txt", dir / "nowhere/gone.txt"}), (Calls{{dir / "a/", true}}));
}

TEST(ScanTreeSelection, FileLiterallyNamedStarDoesNotHideTheTickedTree)
{
    testing::TempDir dir;
    dir.write("a/*");
    dir.mkdir("a/sub");
    EXPECT_EQ(Walk({dir / "a/*"}), (Calls{{dir / "a/", true}}));
}

TEST(ScanTreeSelection, StopEndsTheWalkBeforeTheNextEntry)
{
    testing::TempDir dir;
    dir.mkdir("a");
    dir.mkdir("b");
    int asked = 0;
    const Calls calls = Walk({dir / "a/*", dir / "b/*"}, [&] { return ++asked > 1; });
    EXPECT_EQ(calls, (Calls{{dir / "a/", true}}));
}

} // namespace
} // namespace dorvane
