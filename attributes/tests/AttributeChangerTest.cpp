#include "attributes/engine/AttributeChanger.h"
#include "attributes/engine/TimeField.h"

#include "platform/engine/FileSystem.h"
#include "platform/testing/TempDir.h"

#include <gtest/gtest.h>

namespace dorvane {
namespace {

FileTime ExpectedUtc(const SystemTime& local)
{
    return *LocalCalendarTimeToFileTime(local);
}

bool IsReadOnly(const std::string& path)
{
    return (GetFileAttributes(path).value_or(0) & kAttrReadOnly) != 0;
}

TEST(ChangeFileAttributes, DefaultTimeFieldSetsCreationOnly)
{
    const testing::TempDir dir;
    const std::string path = dir.write("a.txt", "x");
    const FileTimes before = *GetFileTimes(path);
    TAttributeOptions options;
    options.Creation = ComposeCalendarTime(2020, 6, 1, "08:00:00");

    const TAttributeRowResult result = ChangeFileAttributes(path, options);
    EXPECT_EQ(result.TimeStamps, TResultCell::rcSuccess);
    EXPECT_EQ(result.Attributes, TResultCell::rcNone);
    EXPECT_TRUE(result.Success);
    const FileTimes after = *GetFileTimes(path);
    EXPECT_EQ(after.creation, ExpectedUtc(*options.Creation));
    EXPECT_EQ(after.lastWrite, before.lastWrite);
}

TEST(ChangeFileAttributes, AllThreeTimeStamps)
{
    const testing::TempDir dir;
    const std::string path = dir.write("a.txt", "x");
    TAttributeOptions options;
    options.Creation = ComposeCalendarTime(2001, 1, 2, "03:04:05");
    options.Change = ComposeCalendarTime(2002, 2, 3, " 4:05:06");
    options.Access = ComposeCalendarTime(2003, 3, 4, "05:  :07"); // blank minutes: midnight

    EXPECT_TRUE(ChangeFileAttributes(path, options).Success);
    const FileTimes after = *GetFileTimes(path);
    EXPECT_EQ(after.creation, ExpectedUtc(*options.Creation));
    EXPECT_EQ(after.lastWrite, ExpectedUtc(*options.Change));
    EXPECT_EQ(after.lastAccess, ExpectedUtc(ComposeCalendarTime(2003, 3, 4, "00:00:00")));
}

TEST(ChangeFileAttributes, TimeStampsComeBeforeAttributes)
{
    const testing::TempDir dir;
    const SystemTime when = ComposeCalendarTime(2010, 10, 10, "10:10:10");

    // Read-only when reached: its time stamps stay, its attribute is still cleared.
    const std::string locked = dir.write("locked.txt", "x");
    ASSERT_TRUE(SetFileAttributes(locked, kAttrReadOnly));
    const FileTimes lockedBefore = *GetFileTimes(locked);
    TAttributeOptions unlock;
    unlock.Change = when;
    unlock.ReadOnly = TAttributeChange::acClear;
    const auto unlocked = ChangeFileAttributes(locked, unlock);
    EXPECT_EQ(unlocked.TimeStamps, TResultCell::rcFailure);
    EXPECT_EQ(unlocked.Attributes, TResultCell::rcSuccess);
    EXPECT_FALSE(unlocked.Success);
    EXPECT_EQ(GetFileTimes(locked)->lastWrite, lockedBefore.lastWrite);
    EXPECT_FALSE(IsReadOnly(locked));

    // Made read-only by the run: gets its time stamps first.
    const std::string open = dir.write("open.txt", "x");
    TAttributeOptions lock;
    lock.Change = when;
    lock.ReadOnly = TAttributeChange::acSet;
    const auto locking = ChangeFileAttributes(open, lock);
    EXPECT_TRUE(locking.Success);
    EXPECT_EQ(locking.TimeStamps, TResultCell::rcSuccess);
    EXPECT_EQ(locking.Attributes, TResultCell::rcSuccess);
    EXPECT_EQ(GetFileTimes(open)->lastWrite, ExpectedUtc(when));
    EXPECT_TRUE(IsReadOnly(open));
}

TEST(ChangeFileAttributes, BitsSetAndClearedOneByOne)
{
    const testing::TempDir dir;
    const std::string path = dir.write("a.txt", "x");
    TAttributeOptions set;
    set.ReadOnly = TAttributeChange::acSet;
    set.Hidden = TAttributeChange::acSet;
    set.Archive = TAttributeChange::acSet;
    set.System = TAttributeChange::acSet;
    EXPECT_EQ(ChangeFileAttributes(path, set).Attributes, TResultCell::rcSuccess);
    EXPECT_EQ(*GetFileAttributes(path), kAttrReadOnly | kAttrHidden | kAttrArchive | kAttrSystem);

    TAttributeOptions clear;
    clear.ReadOnly = TAttributeChange::acClear;
    clear.System = TAttributeChange::acClear;
    EXPECT_EQ(ChangeFileAttributes(path, clear).Attributes, TResultCell::rcSuccess);
    EXPECT_EQ(*GetFileAttributes(path), kAttrHidden | kAttrArchive);

    // Clearing a bit that is not set leaves it clear and counts as done.
    EXPECT_TRUE(ChangeFileAttributes(path, clear).Success);
    EXPECT_FALSE(IsReadOnly(path));
}

TEST(ChangeFileAttributes, FailuresAreReportedPerKind)
{
    const testing::TempDir dir;
    // A dot-name is hidden by its name: clearing hidden is refused, the other bit is still set.
    const std::string dotName = dir.write(".conf", "x");
    TAttributeOptions options;
    options.Hidden = TAttributeChange::acClear;
    options.Archive = TAttributeChange::acSet;
    const auto refused = ChangeFileAttributes(dotName, options);
    EXPECT_EQ(refused.Attributes, TResultCell::rcFailure);
    EXPECT_EQ(refused.TimeStamps, TResultCell::rcNone);
    EXPECT_FALSE(refused.Success);
    EXPECT_NE(*GetFileAttributes(dotName) & kAttrArchive, 0u);

    // An hour of 25 fails the conversion; the other time stamp is still set.
    const std::string path = dir.write("b.txt", "x");
    TAttributeOptions badHour;
    badHour.Creation = ComposeCalendarTime(2015, 5, 5, "25:00:00");
    badHour.Access = ComposeCalendarTime(2015, 5, 5, "12:00:00");
    EXPECT_EQ(ChangeFileAttributes(path, badHour).TimeStamps, TResultCell::rcFailure);
    EXPECT_EQ(GetFileTimes(path)->lastAccess, ExpectedUtc(*badHour.Access));

    // A vanished file fails both kinds.
    TAttributeOptions both;
    both.Change = ComposeCalendarTime(2015, 5, 5, "12:00:00");
    both.Archive = TAttributeChange::acSet;
    const auto gone = ChangeFileAttributes(dir / "gone.txt", both);
    EXPECT_EQ(gone.TimeStamps, TResultCell::rcFailure);
    EXPECT_EQ(gone.Attributes, TResultCell::rcFailure);
}

TEST(ChangeAttributesOfFiles, NoOptionsSucceedsForEveryFile)
{
    const testing::TempDir dir;
    dir.write("f/a");
    dir.write("f/sub/b");
    const auto files = CollectAttributeFiles({dir / "f/*"});
    ASSERT_EQ(files, (std::vector<std::string>{dir / "f/a", dir / "f/sub/b"}));
    std::vector<TAttributeRowResult> results;
    const auto summary = ChangeAttributesOfFiles(files, TAttributeOptions{}, {}, {},
                                                 [&](std::size_t, const TAttributeRowResult& r) { results.push_back(r); });
    EXPECT_EQ(summary.Successes, 2u);
    EXPECT_EQ(summary.Total, 2u);
    for (const auto& r : results) {
        EXPECT_TRUE(r.Success);
        EXPECT_EQ(ResultCellText(r.TimeStamps), "");
        EXPECT_EQ(ResultCellText(r.Attributes), "");
    }
    EXPECT_EQ(ResultCellText(TResultCell::rcSuccess), "V");
    EXPECT_EQ(ResultCellText(TResultCell::rcFailure), "\u00B7");
}

TEST(ChangeAttributesOfFiles, CancelDuringCollectionChangesNothing)
{
    const testing::TempDir dir;
    for (const char* name : {"a", "b", "c", "d"})
        dir.write(std::string("f/") + name);
    int pumps = 0;
    RunControl run;
    run.pump = [&pumps] { ++pumps; };
    run.cancelled = [&pumps] { return pumps >= 2; };
    const auto files = CollectAttributeFiles({dir / "f/*"}, run);
    EXPECT_GE(files.size(), 1u);
    EXPECT_LT(files.size(), 4u);

    TAttributeOptions options;
    options.ReadOnly = TAttributeChange::acSet;
    const auto summary = ChangeAttributesOfFiles(files, options, run);
    EXPECT_TRUE(summary.Cancelled);
    EXPECT_EQ(summary.Successes, 0u);
    EXPECT_EQ(summary.Total, files.size());
    for (const auto& file : files)
        EXPECT_FALSE(IsReadOnly(file));
}

} // namespace
} // namespace dorvane
