/*
 * Tests for the attribute changer: ChangeFileAttributes on one path, and CollectAttributeFiles
 * feeding ChangeAttributesOfFiles for a selection. Each test creates real files in a TempDir and
 * fills TAttributeOptions. A time stamp left unset or an attribute left at its default is not
 * touched, and its result cell stays rcNone. After the run, each test checks the two result cells,
 * Success and Reason against what GetFileTimes and GetFileAttributes read back from disk. Expected
 * times go through the same local-to-UTC conversion as the changer, so they hold in any zone
 * unless ScopedTimeZone pins Berlin.
 */
#include "attributes/engine/AttributeChanger.h"
#include "attributes/engine/TimeField.h"

#include "platform/engine/FileSystem.h"
#include "platform/testing/ScopedTimeZone.h"
#include "platform/testing/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dorvane {
namespace {

// Dereferences the optional without a check, so pass only local times that the conversion accepts,
// such as those a test expects to be written.
FileTime ExpectedUtc(const SystemTime& local)
{
    return *LocalCalendarTimeToFileTime(local);
}

bool IsReadOnly(const std::string& path)
{
    // A path that cannot be read gives value_or(0), so a vanished file counts as not read-only.
    return (GetFileAttributes(path).value_or(0) & kAttrReadOnly) != 0;
}

TEST(ChangeFileAttributes, DefaultTimeFieldSetsCreationOnly)
{
    const testing::TempDir dir;
    const std::string path = dir.write("a.txt", "x");
    const FileTimes before = *GetFileTimes(path);
    TAttributeOptions options;
    options.Creation = ComposeCalendarTime(2020, 6, 1, "08:00:00");

    // Only Creation is set: the time-stamp cell succeeds, and the attribute cell stays rcNone
    // because no attribute was asked for.
    const TAttributeRowResult result = ChangeFileAttributes(path, options);
    EXPECT_EQ(result.TimeStamps, TResultCell::rcSuccess);
    EXPECT_EQ(result.Attributes, TResultCell::rcNone);
    EXPECT_TRUE(result.Success);
    const FileTimes after = *GetFileTimes(path);
    EXPECT_EQ(after.creation, ExpectedUtc(*options.Creation));
    // Last write must keep its old value, which shows that an unset time stamp is left alone.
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
    // The expectation is built from "00:00:00", not 05:00:07, because one blank field makes the
    // whole time of day read as midnight on 2003-03-04.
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
    // The file is still read-only when its time stamps are written, so that cell fails. The
    // attribute step then clears read-only. Success is false because one cell failed.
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
    // Time stamps are written before read-only is set, so both cells succeed. In the other order
    // the write would fail as it did on the locked file.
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
    // Exact equality: after this call only the four requested bits are set.
    EXPECT_EQ(*GetFileAttributes(path), kAttrReadOnly | kAttrHidden | kAttrArchive | kAttrSystem);

    TAttributeOptions clear;
    clear.ReadOnly = TAttributeChange::acClear;
    clear.System = TAttributeChange::acClear;
    EXPECT_EQ(ChangeFileAttributes(path, clear).Attributes, TResultCell::rcSuccess);
    // Only the named bits are cleared; Hidden and Archive stay set.
    EXPECT_EQ(*GetFileAttributes(path), kAttrHidden | kAttrArchive);

    // Clearing a bit that is not set leaves it clear and counts as done.
    EXPECT_TRUE(ChangeFileAttributes(path, clear).Success);
    // Clearing bits that are already clear still reports success.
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
    // The refused Hidden bit does not stop Archive from being set, so each bit is applied on its
    // own.
    EXPECT_NE(*GetFileAttributes(dotName) & kAttrArchive, 0u);

    // An hour of 25 fails the conversion; the other time stamp is still set.
    const std::string path = dir.write("b.txt", "x");
    TAttributeOptions badHour;
    badHour.Creation = ComposeCalendarTime(2015, 5, 5, "25:00:00");
    badHour.Access = ComposeCalendarTime(2015, 5, 5, "12:00:00");
    EXPECT_EQ(ChangeFileAttributes(path, badHour).TimeStamps, TResultCell::rcFailure);
    // The bad creation hour fails the time-stamp cell, yet last access is still written.
    EXPECT_EQ(GetFileTimes(path)->lastAccess, ExpectedUtc(*badHour.Access));

    // A vanished file fails both kinds.
    TAttributeOptions both;
    both.Change = ComposeCalendarTime(2015, 5, 5, "12:00:00");
    both.Archive = TAttributeChange::acSet;
    // gone.txt is never written, so both kinds fail on a missing path.
    const auto gone = ChangeFileAttributes(dir / "gone.txt", both);
    EXPECT_EQ(gone.TimeStamps, TResultCell::rcFailure);
    EXPECT_EQ(gone.Attributes, TResultCell::rcFailure);
}

// Reproduced in December: "01.07.2024 08:00:00" was stored with the winter
// offset. Each time stamp gets the offset of its own day.
TEST(ChangeFileAttributes, TimeStampsTakeTheOffsetOfTheirOwnDay)
{
    // Pins Europe/Berlin: UTC+1 in winter, UTC+2 in summer, with the fall-back on 27 Oct 2024.
    const testing::ScopedTimeZone zone(testing::kBerlinTimeZone);
    const testing::TempDir dir;
    const std::string path = dir.write("a.txt", "x");
    TAttributeOptions options;
    options.Creation = ComposeCalendarTime(2024, 12, 1, "08:00:00");
    options.Change = ComposeCalendarTime(2024, 7, 1, "08:00:00");
    options.Access = ComposeCalendarTime(2024, 10, 27, "03:00:00"); // just after falling back

    ASSERT_TRUE(ChangeFileAttributes(path, options).Success);
    const FileTimes after = *GetFileTimes(path);
    // Builds the expected value as UTC directly, with no zone applied, from only year, month, day
    // and hour.
    const auto utc = [](int month, int day, int hour) {
        SystemTime st;
        st.year = 2024;
        st.month = month;
        st.day = day;
        st.hour = hour;
        return *SystemTimeToFileTime(st);
    };
    // 08:00 on 1 Dec at UTC+1 is 07:00 UTC; 08:00 on 1 Jul at UTC+2 is 06:00 UTC, even though both
    // are written in the same run.
    EXPECT_EQ(after.creation, utc(12, 1, 7));
    EXPECT_EQ(after.lastWrite, utc(7, 1, 6));
    // 03:00 on 27 Oct is after the clocks fell back, so UTC+1 applies and gives 02:00 UTC.
    EXPECT_EQ(after.lastAccess, utc(10, 27, 2));
    // Converting back to local time returns the hour that was typed.
    EXPECT_EQ(FileTimeToLocalSystemTime(after.lastWrite).hour, 8);
}

// Reproduced: a link in the selection made its target outside the selection
// read-only, re-dated and hidden.
TEST(ChangeFileAttributes, ALinkIsNeverFollowed)
{
    const testing::TempDir dir;
    const std::string target = dir.write("outside/target.txt", "x");
    // The link path is built by plain concatenation, so it needs mkdir's result to end with a
    // separator.
    const std::string link = dir.mkdir("chosen") + "link.txt";
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    dir.write("chosen/plain.txt", "y");
    struct stat targetBefore {};
    ASSERT_EQ(stat(target.c_str(), &targetBefore), 0);
    const FileTimes targetTimes = *GetFileTimes(target);

    TAttributeOptions everything;
    everything.Creation = ComposeCalendarTime(2001, 1, 1, "08:00:00");
    everything.Change = ComposeCalendarTime(2002, 2, 2, "08:00:00");
    everything.ReadOnly = TAttributeChange::acSet;
    everything.Hidden = TAttributeChange::acSet;
    const auto files = CollectAttributeFiles({dir / "chosen/*"});
    // The collected list names the link itself, not its target, which lies outside the chosen
    // folder.
    ASSERT_EQ(files, (std::vector<std::string>{link, dir / "chosen/plain.txt"}));
    std::vector<TAttributeRowResult> results;
    const auto summary = ChangeAttributesOfFiles(
        files, everything, {}, {}, [&](std::size_t, const TAttributeRowResult& r) { results.push_back(r); });
    // Only plain.txt counts; the link's row fails.
    EXPECT_EQ(summary.Successes, 1u);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].TimeStamps, TResultCell::rcFailure);
    EXPECT_EQ(results[0].Attributes, TResultCell::rcFailure);
    // Each failed kind adds a prefixed reason, joined with "; ". On a link, creation time is
    // refused and so are attributes.
    EXPECT_EQ(results[0].Reason,
              "file times: creation time: refused: symbolic link; attributes: refused: symbolic link");
    EXPECT_TRUE(results[1].Success);

    // The target is as it was; the link carries its own last-change time.
    struct stat targetAfter {};
    ASSERT_EQ(stat(target.c_str(), &targetAfter), 0);
    // The same st_mode on the target shows that no permission bit changed through the link.
    EXPECT_EQ(targetAfter.st_mode, targetBefore.st_mode);
    EXPECT_EQ(*GetFileAttributes(target), 0u);
    EXPECT_EQ(GetFileTimes(target)->lastWrite, targetTimes.lastWrite);
    EXPECT_EQ(GetFileTimes(target)->creation, targetTimes.creation);
    // noFollow reads the link's own times; its last write was set even though the time-stamp cell
    // failed on creation.
    EXPECT_EQ(GetFileInfo(link, /*noFollow=*/true)->times.lastWrite, ExpectedUtc(*everything.Change));

    // Last change and last access alone work on a link.
    TAttributeOptions times;
    times.Change = ComposeCalendarTime(2003, 3, 3, "08:00:00");
    times.Access = ComposeCalendarTime(2003, 3, 3, "09:00:00");
    // With only last change and last access asked for, the link succeeds with an empty Reason, and
    // the target is still untouched.
    const auto linkTimes = ChangeFileAttributes(link, times);
    EXPECT_TRUE(linkTimes.Success);
    EXPECT_EQ(linkTimes.Reason, "");
    EXPECT_EQ(GetFileInfo(link, /*noFollow=*/true)->times.lastAccess, ExpectedUtc(*times.Access));
    EXPECT_EQ(GetFileTimes(target)->lastWrite, targetTimes.lastWrite);
}

TEST(ChangeFileAttributes, EveryFailureCarriesItsReason)
{
    const testing::TempDir dir;
    const std::string locked = dir.write("locked.txt", "x");
    ASSERT_TRUE(SetFileAttributes(locked, kAttrReadOnly));
    const std::string dotName = dir.write(".conf", "x");
    const std::string plain = dir.write("plain.txt", "x");

    struct Case {
        std::string path;
        std::optional<SystemTime> change;
        TAttributeChange hidden;
        const char* reason;
    };
    // Success must equal an empty reason. The missing file reports the system error text with no
    // "file times:" or "attributes:" prefix.
    const Case cases[] = {
        {locked, ComposeCalendarTime(2015, 5, 5, "12:00:00"), TAttributeChange::acKeep,
         "file times: the file is read-only"},
        {dotName, std::nullopt, TAttributeChange::acClear, "attributes: a name that starts with '.' is always hidden"},
        {plain, ComposeCalendarTime(2015, 5, 5, "99:99:99"), TAttributeChange::acKeep,
         "file times: impossible date or time 2015-05-05 99:99:99"},
        {dir / "gone.txt", ComposeCalendarTime(2015, 5, 5, "12:00:00"), TAttributeChange::acSet,
         "No such file or directory"},
        {plain, ComposeCalendarTime(2015, 5, 5, "12:00:00"), TAttributeChange::acSet, ""},
    };
    for (const Case& c : cases) {
        TAttributeOptions options;
        options.Change = c.change;
        options.Hidden = c.hidden;
        const auto result = ChangeFileAttributes(c.path, options);
        EXPECT_EQ(result.Reason, c.reason) << c.path;
        EXPECT_EQ(result.Success, std::string(c.reason).empty()) << c.path;
    }
}

TEST(ChangeAttributesOfFiles, NoOptionsSucceedsForEveryFile)
{
    const testing::TempDir dir;
    dir.write("f/a");
    dir.write("f/sub/b");
    const auto files = CollectAttributeFiles({dir / "f/*"});
    ASSERT_EQ(files, (std::vector<std::string>{dir / "f/a", dir / "f/sub/b"}));
    std::vector<TAttributeRowResult> results;
    const auto summary = ChangeAttributesOfFiles(
        files, TAttributeOptions{}, {}, {}, [&](std::size_t, const TAttributeRowResult& r) { results.push_back(r); });
    EXPECT_EQ(summary.Successes, 2u);
    EXPECT_EQ(summary.Total, 2u);
    for (const auto& r : results) {
        EXPECT_TRUE(r.Success);
        // rcNone renders as empty text; success is "V" and failure is a middle dot (U+00B7).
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
    // cancelled turns true after the second pump and stays true, so collection stops partway: at
    // least one file, but fewer than all four.
    run.cancelled = [&pumps] { return pumps >= 2; };
    const auto files = CollectAttributeFiles({dir / "f/*"}, run);
    EXPECT_GE(files.size(), 1u);
    EXPECT_LT(files.size(), 4u);

    TAttributeOptions options;
    options.ReadOnly = TAttributeChange::acSet;
    // The same RunControl is already cancelled, so no file is changed. Total still counts every
    // collected file, while Successes stays 0.
    const auto summary = ChangeAttributesOfFiles(files, options, run);
    EXPECT_TRUE(summary.Cancelled);
    EXPECT_EQ(summary.Successes, 0u);
    EXPECT_EQ(summary.Total, files.size());
    for (const auto& file : files)
        EXPECT_FALSE(IsReadOnly(file));
}

} // namespace
} // namespace dorvane
