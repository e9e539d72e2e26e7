/*
 * Exercises the run itself. RenameOne refuses names that would overwrite, keep, empty or leave the
 * folder, and it carries out a change of letter case. ExecuteRename works rows top to bottom,
 * marks each, counts successes and stops on cancel. Rows come from the Row helper or, as in the
 * panel, from CollectRenameRows on a wildcard path, sorted by folder and named by BuildNewNames.
 */
#include "rename/engine/RenameExecution.h"
#include "rename/engine/NameBuilder.h"
#include "rename/engine/RenamePreview.h"

#include "platform/engine/FileSystem.h"
#include "platform/testing/TempDir.h"

#include <gtest/gtest.h>

namespace dorvane {
namespace {

TRenameRow Row(const testing::TempDir& dir, const std::string& from, const std::string& to)
{
    // A row in the temporary folder with its old and new name and no mark yet.
    return {dir.path(), from, to, TRowMark::rmNone};
}

TEST(RenameOne, RefusesWhatWouldLoseOrMoveAFile)
{
    const testing::TempDir dir;
    dir.write("a.txt", "A");
    dir.write("b.txt", "B");
    dir.mkdir("sub");

    struct Case {
        const char* what;
        const char* newName;
    };
    // "sub/a.txt" would move the file into a subfolder, while "../a.txt" and ".." would leave the
    // folder; afterwards both files keep their contents and nothing reaches "sub".
    const Case refused[] = {{"target exists", "b.txt"},        {"name unchanged", "a.txt"}, {"empty name", ""},
                            {"into a subfolder", "sub/a.txt"}, {"up a folder", "../a.txt"}, {"dot dot", ".."}};
    for (const auto& c : refused)
        EXPECT_FALSE(RenameOne(Row(dir, "a.txt", c.newName))) << c.what;
    EXPECT_EQ(testing::TempDir::read(dir / "a.txt"), "A");
    EXPECT_EQ(testing::TempDir::read(dir / "b.txt"), "B");
    EXPECT_FALSE(FileExists(dir / "sub/a.txt"));

    EXPECT_FALSE(RenameOne(Row(dir, "gone.txt", "new.txt")));
}

TEST(RenameOne, ChangeOfLetterCaseIsCarriedOut)
{
    const testing::TempDir dir;
    dir.write("foto.JPG", "F");
    // A new name that differs from the old only in letter case counts as a change and succeeds,
    // leaving no file under the old spelling.
    EXPECT_TRUE(RenameOne(Row(dir, "foto.JPG", "Foto.jpg")));
    EXPECT_EQ(testing::TempDir::read(dir / "Foto.jpg"), "F");
    EXPECT_FALSE(FileExists(dir / "foto.JPG"));
}

TEST(ExecuteRename, TopToBottomWithMarksAndCount)
{
    const testing::TempDir dir;
    dir.write("f/1.txt", "1");
    dir.write("f/2.txt", "2");
    dir.write("f/3.log", "3");
    std::vector<TRenameRow> rows = CollectRenameRows({dir / "f/*"});
    // After sorting the rows are 1.txt, 2.txt and 3.log; the empty moment does not matter because
    // no date rule is on.
    SortRowsByFolder(rows);
    TRenameOptions options;
    options.NameSource = TRenameNameSource::nsNew;
    options.NewName = "neu";
    BuildNewNames(rows, options, SystemTime{});

    std::vector<std::size_t> visited;
    // The callback receives each row's index once and in order, whether that row succeeds or
    // fails.
    const TRenameSummary summary = ExecuteRename(rows, {}, [&](std::size_t i) { visited.push_back(i); });
    // Only the first row of each extension can take the common new name.
    EXPECT_EQ(rows[0].Mark, TRowMark::rmSuccess);
    EXPECT_EQ(rows[1].Mark, TRowMark::rmFailure);
    EXPECT_EQ(rows[2].Mark, TRowMark::rmSuccess);
    EXPECT_EQ(summary.Successes, 2u);
    EXPECT_EQ(summary.Total, 3u);
    EXPECT_FALSE(summary.Cancelled);
    EXPECT_EQ(visited, (std::vector<std::size_t>{0, 1, 2}));
    EXPECT_EQ(testing::TempDir::read(dir / "f/neu.txt"), "1");
    EXPECT_EQ(testing::TempDir::read(dir / "f/2.txt"), "2");
    EXPECT_EQ(testing::TempDir::read(dir / "f/neu.log"), "3");
}

TEST(ExecuteRename, TargetFreedOnlyByALaterRowStillFails)
{
    const testing::TempDir dir;
    dir.write("a", "A");
    dir.write("b", "B");
    // When the first row runs, "b" still exists, so renaming "a" to "b" fails even though the next
    // row frees "b".
    std::vector<TRenameRow> rows = {Row(dir, "a", "b"), Row(dir, "b", "c")};
    const auto summary = ExecuteRename(rows, {});
    EXPECT_EQ(rows[0].Mark, TRowMark::rmFailure);
    EXPECT_EQ(rows[1].Mark, TRowMark::rmSuccess);
    EXPECT_EQ(summary.Successes, 1u);
    EXPECT_EQ(testing::TempDir::read(dir / "a"), "A");
    EXPECT_EQ(testing::TempDir::read(dir / "c"), "B");
}

TEST(ExecuteRename, UnchangedRulesFailEveryRowAndEmptyPlanCountsZero)
{
    const testing::TempDir dir;
    dir.write("x.txt");
    dir.write("y.txt");
    std::vector<TRenameRow> rows = CollectRenameRows({dir / "*"});
    // Default options copy each old name unchanged, so every row fails as unchanged.
    BuildNewNames(rows, TRenameOptions{}, SystemTime{});
    const auto summary = ExecuteRename(rows, {});
    EXPECT_EQ(summary.Successes, 0u);
    EXPECT_EQ(summary.Total, 2u);
    for (const auto& row : rows)
        EXPECT_EQ(row.Mark, TRowMark::rmFailure);

    std::vector<TRenameRow> empty;
    const auto none = ExecuteRename(empty, {});
    EXPECT_EQ(none.Successes, 0u);
    EXPECT_EQ(none.Total, 0u);
}

TEST(ExecuteRename, CancelStopsBeforeTheNextRow)
{
    const testing::TempDir dir;
    std::vector<TRenameRow> rows;
    for (const char* name : {"a", "b", "c"}) {
        dir.write(name);
        rows.push_back(Row(dir, name, std::string(name) + "2"));
    }
    bool cancel = false;
    RunControl run;
    run.cancelled = [&cancel] { return cancel; };
    // The pump runs during the first row and cancelled is asked before the next one, so "a"
    // becomes "a2" while "b" and "c" stay untouched; the total still counts all three rows and row
    // 1 keeps no mark.
    run.pump = [&cancel] { cancel = true; }; // the user presses "Abbrechen" during the first row
    const auto summary = ExecuteRename(rows, run);
    EXPECT_TRUE(summary.Cancelled);
    EXPECT_EQ(summary.Successes, 1u);
    EXPECT_EQ(summary.Total, 3u);
    EXPECT_EQ(rows[1].Mark, TRowMark::rmNone);
    EXPECT_TRUE(FileExists(dir / "a2"));
    EXPECT_TRUE(FileExists(dir / "b"));
}

} // namespace
} // namespace dorvane
