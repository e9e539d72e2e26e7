/*
 * Checks CheckNewNames, which marks each row whose new name cannot be given and counts them,
 * against what ExecuteRename and RenameOne then really do in a temporary folder. Each scenario
 * writes its files, lists rows of old and new names in run order, and expects one problem kind per
 * row. For problems tied to another row it also expects that row's zero-based index. A row's
 * reason text is empty exactly when it has no problem after the check, and exactly when it
 * succeeded after the run.
 */
#include "rename/engine/NameCheck.h"
#include "rename/engine/RenameExecution.h"

#include "platform/engine/FileSystem.h"
#include "platform/testing/TempDir.h"

#include <gtest/gtest.h>

#include <utility>

namespace dorvane {
namespace {

constexpr auto kNone = TNameProblem::npNone;

// Expected outcome for one row; otherRow is compared only for the repeated, held-by-row and
// listed-twice problems.
struct Expect {
    TNameProblem problem;
    std::size_t otherRow = 0;
};

struct Scenario {
    const char* what;
    std::vector<const char*> files;                        // in the folder before the run
    std::vector<std::pair<const char*, std::string>> rows; // old name -> new name, in run order
    std::vector<Expect> expected;
};

// What the preview foresees is what the run then does: every row foreseen
// as fine is renamed, every other one fails.
TEST(CheckNewNames, ForeseesWhatTheRunWillRefuse)
{
    // The first of equal new names takes it and the later ones point to row 0. A name held by a
    // later row's current file fails because rows run top to bottom, while one freed by an earlier
    // row passes. A swap therefore blocks both rows.
    const Scenario scenarios[] = {
        {"five files named alike: the first takes the name",
         {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"},
         {{"a.txt", "Gleich.txt"},
          {"b.txt", "Gleich.txt"},
          {"c.txt", "Gleich.txt"},
          {"d.txt", "Gleich.txt"},
          {"e.txt", "Gleich.txt"}},
         {{kNone},
          {TNameProblem::npRepeated, 0},
          {TNameProblem::npRepeated, 0},
          {TNameProblem::npRepeated, 0},
          {TNameProblem::npRepeated, 0}}},
        {"a file outside the run holds the name", {"x", "taken"}, {{"x", "taken"}}, {{TNameProblem::npExists}}},
        {"a name freed only by a later row",
         {"a", "b"},
         {{"a", "b"}, {"b", "c"}},
         {{TNameProblem::npHeldByRow, 1}, {kNone}}},
        {"a name freed by an earlier row", {"a", "b"}, {{"b", "c"}, {"a", "b"}}, {{kNone}, {kNone}}},
        {"a swap cannot work in one run",
         {"a", "b"},
         {{"a", "b"}, {"b", "a"}},
         {{TNameProblem::npHeldByRow, 1}, {TNameProblem::npHeldByRow, 0}}},
        {"names that are no names",
         {"p", "q", "r", "s", "t"},
         {{"p", "p"}, {"q", ""}, {"r", "sub/r"}, {"s", ".."}, {"t", std::string(256, 'n')}},
         {{TNameProblem::npUnchanged},
          {TNameProblem::npEmpty},
          {TNameProblem::npInvalid},
          {TNameProblem::npInvalid},
          {TNameProblem::npTooLong}}},
        {"a vanished file and a file listed twice",
         {"here"},
         {{"gone", "new"}, {"here", "there"}, {"here", "elsewhere"}},
         {{TNameProblem::npSourceGone}, {kNone}, {TNameProblem::npListedTwice, 1}}},
        {"a change of letter case alone", {"Foto.jpg"}, {{"Foto.jpg", "foto.jpg"}}, {{kNone}}},
        {"nothing left but the extension; hidden files by choice",
         {"a.txt", ".bashrc", "notes"},
         {{"a.txt", ".txt"}, {".bashrc", ".zshrc"}, {"notes", ".notes"}},
         {{TNameProblem::npOnlyExtension}, {kNone}, {kNone}}},
    };
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.what);
        const testing::TempDir dir;
        // The subfolder exists, so "sub/r" names a path into a real folder and must be refused as
        // invalid rather than carried out.
        dir.mkdir("sub");
        std::vector<TRenameRow> rows;
        for (const char* file : s.files)
            dir.write(file, file);
        for (const auto& [from, to] : s.rows)
            rows.push_back({dir.path(), from, to});
        ASSERT_EQ(rows.size(), s.expected.size());

        // The check must return the number of rows with any problem, and the run must then succeed
        // on exactly the other rows.
        std::size_t failing = 0;
        for (const Expect& e : s.expected)
            failing += e.problem != kNone ? 1 : 0;
        EXPECT_EQ(CheckNewNames(rows), failing);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].Problem, s.expected[i].problem) << "row " << i;
            if (s.expected[i].problem == TNameProblem::npRepeated ||
                s.expected[i].problem == TNameProblem::npHeldByRow ||
                s.expected[i].problem == TNameProblem::npListedTwice)
                EXPECT_EQ(rows[i].OtherRow, s.expected[i].otherRow) << "row " << i;
            EXPECT_EQ(rows[i].Reason.empty(), s.expected[i].problem == kNone) << "row " << i;
        }

        // An empty RunControl means no cancel check and no pump.
        const TRenameSummary summary = ExecuteRename(rows, {});
        EXPECT_EQ(summary.Successes, rows.size() - failing);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].Mark == TRowMark::rmSuccess, s.expected[i].problem == kNone) << "row " << i;
            EXPECT_EQ(rows[i].Reason.empty(), rows[i].Mark == TRowMark::rmSuccess) << "row " << i;
        }
    }
}

// Reasons count rows from 1, so OtherRow 0 shows as "row 1". The third row repeats the source "a"
// of the first and is reported as listed twice, not for its existing target "taken".
TEST(CheckNewNames, ReasonsNameTheRowsAsThePreviewCountsThem)
{
    const testing::TempDir dir;
    dir.write("a");
    dir.write("b");
    dir.write("taken");
    std::vector<TRenameRow> rows = {{dir.path(), "a", "n"}, {dir.path(), "b", "n"}, {dir.path(), "a", "taken"}};
    EXPECT_EQ(CheckNewNames(rows), 2u);
    EXPECT_EQ(rows[0].Reason, "");
    EXPECT_EQ(rows[1].Reason, "'n' is the new name of row 1 as well");
    EXPECT_EQ(rows[2].Reason, "the same file stands in row 1");

    // Renaming "a" to "taken" fails because "taken" exists, and "a/b" fails as an invalid name.
    rows = {{dir.path(), "a", "taken"}, {dir.path(), "b", "a/b"}, {dir.path(), "b", "b"}};
    CheckNewNames(rows);
    EXPECT_EQ(rows[0].Reason, "'taken' exists already");
    EXPECT_EQ(rows[1].Reason, "'a/b' is not a valid file name");

    rows = {{dir.path(), "a.txt", ".txt"}};
    CheckNewNames(rows);
    EXPECT_EQ(rows[0].Reason, "nothing is left of the new name but the extension '.txt'");
}

// When RenameOne refuses, it returns false and fills both out-parameters with the problem kind and
// its reason.
TEST(RenameOne, SaysWhyNothingWasRenamed)
{
    const testing::TempDir dir;
    dir.write("a", "A");
    dir.write("b", "B");
    struct Case {
        const char* from;
        const char* to;
        TNameProblem problem;
        const char* reason;
    };
    const Case cases[] = {
        {"a", "b", TNameProblem::npExists, "'b' exists already"},
        {"a", "a", TNameProblem::npUnchanged, "the new name is the old name"},
        {"a", "", TNameProblem::npEmpty, "the new name is empty"},
        {"gone", "c", TNameProblem::npSourceGone, "the file is not there any more"},
    };
    for (const Case& c : cases) {
        TNameProblem problem = kNone;
        std::string reason;
        EXPECT_FALSE(RenameOne({dir.path(), c.from, c.to}, &problem, &reason)) << c.to;
        EXPECT_EQ(problem, c.problem) << c.to;
        EXPECT_EQ(reason, c.reason) << c.to;
    }
    // The refused "a" to "b" left "b" with its own content, so an existing target is not
    // overwritten.
    EXPECT_EQ(testing::TempDir::read(dir / "b"), "B");
}

} // namespace
} // namespace dorvane
