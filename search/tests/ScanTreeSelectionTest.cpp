#include "search/engine/ScanTreeSelection.h"

#include "platform/testing/TempDir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <utility>

namespace dorvane {
namespace {

using Calls = std::vector<std::pair<std::string, bool>>;

// Records each (folder, recursive) call in order; stop is passed through, as an empty function
// when the test gives none.
Calls Walk(const std::vector<std::string>& entries, const std::function<bool()>& stop = {})
{
    Calls calls;
    ScanTreeSelection(
        entries, [&](const std::string& folder, bool recursive) { calls.emplace_back(folder, recursive); }, stop);
    return calls;
}

TEST(ScanTreeSelection, FolderEntryScansRecursivelyAndMissingFolderIsSkipped)
{
    testing::TempDir dir;
    dir.mkdir("a/sub");
    // The missing folder gives no call. The subfolder inside a gets no call of its own either; the
    // recursive scan of a reaches it.
    EXPECT_EQ(Walk({dir / "a/*", dir / "gone/*"}), (Calls{{dir / "a/", true}}));
}

TEST(ScanTreeSelection, RunOfFileEntriesScansTheirFolderOnceEvenAcrossFolderEntries)
{
    testing::TempDir dir;
    const std::string f1 = dir.write("a/one.txt");
    const std::string f2 = dir.write("a/two.txt");
    dir.mkdir("a/sub");
    dir.mkdir("b");
    // f2 follows a folder entry but lies in the same folder as f1, which was already scanned, so
    // there is no second call. Folder b is never named and gives nothing.
    EXPECT_EQ(Walk({f1, dir / "a/sub/*", f2}), (Calls{{dir / "a/", false}, {dir / "a/sub/", true}}));
}

TEST(ScanTreeSelection, FileEntryOfAnotherFolderInBetweenScansTheFirstFolderAgain)
{
    testing::TempDir dir;
    const std::string f1 = dir.write("a/one.txt");
    const std::string other = dir.write("b/x.txt");
    const std::string f2 = dir.write("a/two.txt");
    // A file entry from another folder ends the run, so folder a is scanned a second time for f2.
    EXPECT_EQ(Walk({f1, other, f2}), (Calls{{dir / "a/", false}, {dir / "b/", false}, {dir / "a/", false}}));
}

TEST(ScanTreeSelection, VanishedFileScansNothing)
{
    // Its folder may hold a subfolder the user unticked: a vanished entry
    // never stands for its parent folder.
    testing::TempDir dir;
    dir.mkdir("a");
    // Neither a vanished file in an existing folder nor one in a missing folder produces a call.
    EXPECT_EQ(Walk({dir / "a/gone.txt", dir / "nowhere/gone.txt"}), Calls{});
}

TEST(ScanTreeSelection, HostileTreesScanOnlyTickedFolders)
{
    testing::TempDir dir;
    dir.write("A/f.txt");
    dir.write("A/sub/unticked.txt");
    dir.mkdir("outside");
    // The link points to a folder outside A; as a plain entry it must not widen the scan.
    symlink((dir / "outside").c_str(), (dir / "A/link").c_str());
    dir.write("x*y/in.txt");
    dir.write("n\xff/f\xfe");
    const struct {
        const char* name;
        std::vector<std::string> entries;
        Calls calls;
    } cases[] = {
        {"link to a folder in a partly unticked folder", {dir / "A/f.txt", dir / "A/link"}, {{dir / "A/", false}}},
        {"link alone", {dir / "A/link"}, {}},
        {"a link named explicitly as a folder", {dir / "A/link/*"}, {{dir / "A/link/", true}}},
        {"folder with * in its name", {dir / "x*y/*"}, {{dir / "x*y/", true}}},
        {"names that are not UTF-8", {dir / "n\xff/f\xfe"}, {{dir / "n\xff/", false}}},
    };
    // Each case adds its name to the failure message, so a failing row can be told apart.
    for (const auto& c : cases)
        EXPECT_EQ(Walk(c.entries), c.calls) << c.name;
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
    // The first query answers false and every later one true; a is scanned, and the walk stops
    // before b.
    const Calls calls = Walk({dir / "a/*", dir / "b/*"}, [&] { return ++asked > 1; });
    EXPECT_EQ(calls, (Calls{{dir / "a/", true}}));
}

} // namespace
} // namespace dorvane
