#include "rename/engine/RenamePreview.h"
#include "rename/engine/NameBuilder.h"

#include "platform/testing/TempDir.h"

#include <gtest/gtest.h>

namespace dorvane {
namespace {

// Keeps the rows' order, so comparing its result with a list checks both which rows exist and
// their order.
std::vector<std::string> Paths(const std::vector<TRenameRow>& rows)
{
    std::vector<std::string> paths;
    for (const auto& row : rows)
        paths.push_back(row.OldPath());
    return paths;
}

TEST(CollectRenameRows, TickedFoldersAndFilesSortedByFolder)
{
    const testing::TempDir dir;
    dir.write("root/z.txt");
    dir.write("root/a.txt");
    dir.write("root/B/b2.txt");
    dir.write("root/B/b1.txt");
    dir.write("root/a/deep/d.txt");
    dir.write("root/.hidden");
    const std::string single = dir.write("other/single.txt");

    // The single file comes first in the selection but sorts behind "root/".
    std::vector<TRenameRow> rows = CollectRenameRows({single, dir / "root/*"});
    // The expected list puts a folder's own files before its subfolders' files, and subfolder "a"
    // before "B", which plain byte order would reverse.
    SortRowsByFolder(rows);
    EXPECT_EQ(Paths(rows), (std::vector<std::string>{
                               dir / "other/single.txt",
                               dir / "root/.hidden",
                               dir / "root/a.txt",
                               dir / "root/z.txt",
                               dir / "root/a/deep/d.txt",
                               dir / "root/B/b1.txt",
                               dir / "root/B/b2.txt",
                           }));
    EXPECT_EQ(rows[0].Folder, dir / "other/");
    EXPECT_EQ(rows[0].OldName, "single.txt");
    // Collecting fills only folder and old name; NewName stays empty until BuildNewNames runs.
    EXPECT_TRUE(rows[0].NewName.empty());
}

// A ticked file that is gone never stands for the other files of its folder.
TEST(CollectRenameRows, VanishedEntriesAddNothing)
{
    const testing::TempDir dir;
    dir.write("f/one.txt");
    dir.write("f/sub/two.txt");
    const auto rows = CollectRenameRows({dir / "f/gone.txt", dir / "nothing/*", dir / "nothing/x.txt"});
    EXPECT_TRUE(Paths(rows).empty());
}

TEST(CollectRenameRows, CancelKeepsTheRowsFoundSoFar)
{
    const testing::TempDir dir;
    for (const char* name : {"a", "b", "c", "d", "e"})
        dir.write(std::string("f/") + name);
    int pumps = 0;
    RunControl run;
    run.pump = [&pumps] { ++pumps; };
    // Cancelling after the third pump must keep the rows already found (at least one) without
    // finishing all five; the duplicate "f/a" entry is in play too.
    run.cancelled = [&pumps] { return pumps >= 3; };
    const auto rows = CollectRenameRows({dir / "f/*", dir / "f/a"}, run);
    EXPECT_GE(rows.size(), 1u);
    EXPECT_LT(rows.size(), 5u);
}

TEST(MoveRows, MovingRenumbersAndStopsAtTheEdges)
{
    std::vector<TRenameRow> rows;
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        rows.push_back({"/d/", name, {}, TRowMark::rmNone});
    TRenameOptions options;
    options.AddNumbers = true;
    const SystemTime moment;

    // The moved row's new index comes back; numbering follows position, so after a,c,b the second
    // row is "c - 2" and the third "b - 3".
    EXPECT_EQ(MoveRowUp(rows, 2), std::optional<std::size_t>(1));
    BuildNewNames(rows, options, moment);
    EXPECT_EQ(rows[1].NewName, "c - 2.txt");
    EXPECT_EQ(rows[2].NewName, "b - 3.txt");

    // From c,a,b (a moved down from index 0) the first row is numbered 1 and the second 2.
    EXPECT_EQ(MoveRowDown(rows, 0), std::optional<std::size_t>(1));
    BuildNewNames(rows, options, moment);
    EXPECT_EQ(rows[0].NewName, "c - 1.txt");
    EXPECT_EQ(rows[1].NewName, "a - 2.txt");

    const auto before = Paths(rows);
    // Edge rows and out-of-range indices give an empty optional and leave the order as it was.
    EXPECT_FALSE(MoveRowUp(rows, 0));
    EXPECT_FALSE(MoveRowDown(rows, 2));
    EXPECT_FALSE(MoveRowUp(rows, 3));
    EXPECT_FALSE(MoveRowDown(rows, 7));
    EXPECT_EQ(Paths(rows), before);

    std::vector<TRenameRow> none;
    EXPECT_FALSE(MoveRowUp(none, 0));
    EXPECT_FALSE(MoveRowDown(none, 0));
}

} // namespace
} // namespace dorvane
