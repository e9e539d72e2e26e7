/*
 * Tests the search engine: how a typed name and the ticked extension boxes become a listing
 * pattern and an extension list, and how SearchFolder and SearchTreeSelection match names, sizes
 * and dates while walking folders. Further tests cover the order of reports, cancellation, and
 * tree selections. The date tests fix the time zone with ScopedTimeZone and set timestamps as UTC
 * ticks, so each expected result can be traced through the zone's offset. The helpers cut the root
 * prefix from reported paths, so results compare as short relative names in the order they were
 * reported.
 */
#include "search/engine/SearchFolder.h"

#include "platform/engine/FileSystem.h"
#include "platform/testing/ScopedTimeZone.h"
#include "platform/testing/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <tuple>

namespace dorvane {
namespace {

// Paths found below root, relative to it, in the order they were reported.
std::vector<std::string> Search(const testing::TempDir& root, const SearchCriteria& criteria, bool recursive = true,
                                const RunControl& run = {})
{
    std::vector<std::string> found;
    // Only fileFound is set here; folderEntered stays empty.
    SearchSink sink;
    // The expected results such as "report" show that root.path() ends in a separator, so the cut
    // leaves a bare relative name.
    sink.fileFound = [&](const std::string& path) { found.push_back(path.substr(root.path().size())); };
    SearchFolder(root.path(), criteria, recursive, sink, run);
    return found;
}

SearchCriteria Criteria(const std::string& name, const ExtensionChoice& choice)
{
    // Only the name and extension step is applied; size and date stay at their default settings.
    SearchCriteria criteria;
    ApplyNameAndExtensions(criteria, name, choice);
    return criteria;
}

// Builds a choice with All off. Each listed index ticks a standard box. Each present optional
// ticks the own box at the same position and supplies its text, while nullopt leaves that box
// unticked with empty text.
ExtensionChoice Boxes(std::initializer_list<int> standard, std::array<std::optional<std::string>, 3> others = {})
{
    ExtensionChoice choice;
    choice.All = false;
    for (int i : standard)
        choice.Standard[static_cast<std::size_t>(i)] = true;
    for (std::size_t i = 0; i < others.size(); ++i) {
        choice.OtherChecked[i] = others[i].has_value();
        choice.OtherText[i] = others[i].value_or("");
    }
    return choice;
}

constexpr int kMp3 = 0, kWav = 1, kJpg = 5, kPng = 6;

TEST(SearchCriteria, PatternAndExtensionRules)
{
    struct Case {
        const char* what;
        std::string name;
        ExtensionChoice choice;
        std::string pattern;
        std::vector<std::string> extensions;
    };
    // A single extension goes into the listing mask. Two or more leave the mask at *.* and are
    // kept for filtering during the scan, standard boxes in box order first, then own fields in
    // field order. With all types, or with no box ticked, the list is empty and only the name
    // shapes the mask. An own field gets a dot put in front, so ".txt" becomes "..txt".
    const std::vector<Case> cases = {
        {"all types, empty name", "", ExtensionChoice{}, "*.*", {}},
        {"all types wins over nothing else", "report", ExtensionChoice{}, "report.*", {}},
        {"name used as typed", " a b ", ExtensionChoice{}, " a b .*", {}},
        {"one box goes into the mask", "", Boxes({kMp3}), "*.mp3", {".mp3"}},
        {"one box with a name", "song?", Boxes({kJpg}), "song?.jpg", {".jpg"}},
        {"two boxes filter in the scan", "", Boxes({kWav, kMp3}), "*.*", {".mp3", ".wav"}},
        {"standard boxes before the own ones",
         "",
         Boxes({kPng}, {"txt", std::nullopt, "doc"}),
         "*.*",
         {".png", ".txt", ".doc"}},
        {"empty own field adds nothing", "", Boxes({kMp3}, {"", std::nullopt, std::nullopt}), "*.mp3", {".mp3"}},
        {"own field with a dot keeps it", "", Boxes({}, {".txt", std::nullopt, std::nullopt}), "*..txt", {"..txt"}},
        {"no box at all behaves as all types", "x", Boxes({}), "x.*", {}},
    };
    for (const Case& c : cases) {
        const SearchCriteria criteria = Criteria(c.name, c.choice);
        EXPECT_EQ(criteria.Pattern, c.pattern) << c.what;
        EXPECT_EQ(criteria.Extensions, c.extensions) << c.what;
    }
}

TEST(SearchFolder, NameAndExtensionMatching)
{
    testing::TempDir dir;
    for (const char* name :
         {"report.txt", "report", "report2.txt", "song.mp3", "song.MP3", "clip.wav", "old.mp3x", "notes.txt", "a..txt"})
        dir.write(name);

    // The mask report.* matches report, which has no extension, as well as report.txt, but not
    // report2.txt.
    EXPECT_EQ(Search(dir, Criteria("report", ExtensionChoice{})), (std::vector<std::string>{"report", "report.txt"}));
    // The listing mask ignores case, the extension list does not.
    EXPECT_EQ(Search(dir, Criteria("", Boxes({kMp3}))), (std::vector<std::string>{"song.MP3", "song.mp3"}));
    // With two boxes the scan lists *.* and filters by the list. old.mp3x is found through the
    // entry .mp3, which the single-box mask *.mp3 left out, while song.MP3 is dropped because the
    // list comparison keeps case.
    EXPECT_EQ(Search(dir, Criteria("", Boxes({kMp3, kWav}))),
              (std::vector<std::string>{"clip.wav", "old.mp3x", "song.mp3"}));
    // The own field txt adds .txt to .mp3, so a..txt, notes.txt and both report files join
    // old.mp3x and song.mp3.
    EXPECT_EQ(Search(dir, Criteria("", Boxes({kMp3}, {"txt", std::nullopt, std::nullopt}))),
              (std::vector<std::string>{"a..txt", "notes.txt", "old.mp3x", "report.txt", "report2.txt", "song.mp3"}));
    // "..txt" as one of several extensions: the extension of a..txt is ".txt".
    EXPECT_EQ(Search(dir, Criteria("", Boxes({kWav}, {".txt", std::nullopt, std::nullopt}))),
              (std::vector<std::string>{"clip.wav"}));
}

TEST(SearchFolder, SizeLimits)
{
    testing::TempDir dir;
    dir.write("empty");
    dir.write("k1024", std::string(1024, 'x'));
    dir.write("k1025", std::string(1025, 'x'));
    SearchCriteria criteria;
    criteria.SizeMode = smLarger;
    criteria.Size = SizeLimitInBytes(1, 1);
    // Larger is strict: with a limit of 1024 bytes from SizeLimitInBytes(1, 1), k1024 is left out
    // and k1025 found.
    EXPECT_EQ(Search(dir, criteria), (std::vector<std::string>{"k1025"}));
    criteria.SizeMode = smExactly;
    criteria.Size = SizeLimitInBytes(0, 0);
    // Exactly zero matches only the empty file.
    EXPECT_EQ(Search(dir, criteria), (std::vector<std::string>{"empty"}));
    criteria.SizeMode = smSmaller;
    criteria.Size = 1024;
    // Smaller is strict as well: k1024 does not pass a limit of 1024.
    EXPECT_EQ(Search(dir, criteria), (std::vector<std::string>{"empty"}));
    // Two and two give 2 × 1024 × 1024 bytes.
    EXPECT_EQ(SizeLimitInBytes(2, 2), 2.0 * 1024 * 1024);
}

TEST(SearchFolder, VanishedFileMeasuresMinusOne)
{
    testing::TempDir dir;
    // A file that cannot be measured reports -1.
    EXPECT_EQ(FileSizeOf(dir / "gone"), -1.0);
    SearchCriteria criteria;
    criteria.SizeMode = smSmaller;
    criteria.Size = 0;
    // With -1 as its size, a missing file counts as smaller than a zero limit but never as larger.
    EXPECT_TRUE(PassesSizeFilter(dir / "gone", criteria));
    criteria.SizeMode = smLarger;
    EXPECT_FALSE(PassesSizeFilter(dir / "gone", criteria));
}

FileTime Utc(int year, int month, int day, int hour, int minute, int second = 0)
{
    // Each case can fix an exact instant this way, whatever zone the test sets.
    return LocalDateTimeOf(year, month, day, hour, minute, second); // same arithmetic, read as UTC
}

std::string WriteDated(const testing::TempDir& dir, const std::string& name, FileTime lastWrite)
{
    const std::string path = dir.write(name);
    EXPECT_TRUE(SetFileLastWriteTime(path, lastWrite));
    return path;
}

TEST(SearchFolder, DaysAreLocalCalendarDays)
{
    // With a fixed +2 hours, each 23:30 UTC write lands at 01:30 on the following local day.
    const testing::ScopedTimeZone zone("<+02>-2"); // two hours ahead of UTC, no daylight saving
    testing::TempDir dir;
    WriteDated(dir, "local-6-may", Utc(2024, 5, 5, 23, 30)); // 6 May 01:30 local
    WriteDated(dir, "local-5-may", Utc(2024, 5, 4, 23, 30)); // 5 May 01:30 local
    SearchCriteria criteria;
    criteria.DateMode = dmExactly;
    criteria.Date = {2024, 5, 5};
    // Exact compares local calendar days: only the file whose local day is the asked one is found,
    // although the other was written at 23:30 UTC on that day.
    EXPECT_EQ(Search(dir, criteria), (std::vector<std::string>{"local-5-may"}));
    criteria.DateMode = dmNewer;
    criteria.Date = {2024, 5, 5};
    // Newer means a later local day, not a later moment: the file on the asked local day is left
    // out.
    EXPECT_EQ(Search(dir, criteria), (std::vector<std::string>{"local-6-may"}));
    criteria.DateMode = dmOlder;
    criteria.Date = {2024, 5, 6};
    // Older is strict too, so only the file of the day before the asked one passes.
    EXPECT_EQ(Search(dir, criteria), (std::vector<std::string>{"local-5-may"}));
}

// A file from just after midnight local time belongs to that day, in summer
// and in winter and on the days the clocks change.
TEST(SearchFolder, DaysFollowTheOffsetOfTheFilesMoment)
{
    // The zone's offset changes during the year, so one fixed offset cannot serve for every case
    // below.
    const testing::ScopedTimeZone zone(testing::kBerlinTimeZone);
    struct Case {
        FileTime written;
        CalendarDate localDay;
    };
    // Each UTC instant is chosen to land just after or just before local midnight under the offset
    // in force at that moment, including both nights the clocks change.
    const Case cases[] = {
        {Utc(2024, 1, 1, 23, 30), {2024, 1, 2}},     // 00:30 winter time
        {Utc(2024, 7, 1, 22, 30), {2024, 7, 2}},     // 00:30 summer time
        {Utc(2024, 7, 1, 21, 59), {2024, 7, 1}},     // 23:59 summer time
        {Utc(2024, 3, 30, 23, 30), {2024, 3, 31}},   // the night the clocks go forward
        {Utc(2024, 10, 26, 22, 30), {2024, 10, 27}}, // the night they go back
        {Utc(2024, 10, 27, 22, 59), {2024, 10, 27}}, // 23:59 winter time again
    };
    for (const Case& c : cases) {
        // The converted day must match the expected local day field by field.
        const CalendarDate day = LocalCalendarDateOf(c.written);
        EXPECT_EQ(std::tie(day.Year, day.Month, day.Day), std::tie(c.localDay.Year, c.localDay.Month, c.localDay.Day));
        SearchCriteria criteria;
        criteria.Date = c.localDay;
        criteria.DateMode = dmExactly;
        // On its own day the file passes Exact and fails both Newer and Older.
        EXPECT_TRUE(PassesCalendarDay(c.written, criteria));
        criteria.DateMode = dmNewer;
        EXPECT_FALSE(PassesCalendarDay(c.written, criteria));
        criteria.DateMode = dmOlder;
        EXPECT_FALSE(PassesCalendarDay(c.written, criteria));
        // Moving the asked day back by one makes the file's local day strictly newer.
        criteria.Date.Day -= 1;
        criteria.DateMode = dmNewer;
        EXPECT_TRUE(PassesCalendarDay(c.written, criteria));
    }
}

TEST(SearchFolder, RangeComparesLocalTimeAtTwoSecondResolution)
{
    const testing::ScopedTimeZone zone("<+02>-2");
    testing::TempDir dir;
    WriteDated(dir, "a-11-59", Utc(2024, 5, 1, 9, 59));
    WriteDated(dir, "b-11-59-59", Utc(2024, 5, 1, 9, 59, 59));
    WriteDated(dir, "c-12-00-01", Utc(2024, 5, 1, 10, 0, 1)); // rounds down onto From
    WriteDated(dir, "d-12-30", Utc(2024, 5, 1, 10, 30));
    WriteDated(dir, "e-00-00-01", Utc(2024, 5, 1, 22, 0, 1)); // 2 May 00:00:01 rounds down onto To
    WriteDated(dir, "f-00-00-02", Utc(2024, 5, 1, 22, 0, 2));
    SearchCriteria criteria;
    criteria.DateMode = dmBetween;
    criteria.From = LocalDateTimeOf(2024, 5, 1, 12, 0, 0);
    criteria.To = LocalDateTimeOf(2024, 5, 2, 0, 0, 0);
    // The range runs from 12:00 to midnight local, inclusive at both ends, and file times are cut
    // to even seconds first. So 12:00:01 becomes 12:00:00 and equals From, and 00:00:01 becomes
    // 00:00:00 and equals To. Meanwhile 00:00:02 lies past To and 11:59:59 before From.
    EXPECT_EQ(Search(dir, criteria), (std::vector<std::string>{"c-12-00-01", "d-12-30", "e-00-00-01"}));
}

// The date filter skips the conversion to local time far from the edges of
// the accepted span; near them and across the whole span its verdict must be
// the one the local time gives, in every zone.
TEST(SearchFolder, DateFilterAgreesWithTheLocalTimeNearAndFarFromItsEdges)
{
    // Reference verdict: the calendar-day check for the day modes, and for a range a plain
    // comparison of the converted local time against both inclusive ends.
    const auto throughLocalTime = [](FileTime utc, const SearchCriteria& criteria) {
        if (criteria.DateMode != dmBetween)
            return PassesCalendarDay(utc, criteria);
        const LocalDateTime local = FileTimeToLocalDateTime(utc);
        return criteria.From <= local && local <= criteria.To;
    };
    // The zones are the test's central European rules, far positive and far negative offsets, one
    // offset with minutes and seconds, and UTC.
    const char* zones[] = {testing::kBerlinTimeZone, "<+14>-14", "<-12>12", "<+2459>-24:59:59", "UTC0"};
    // FileTime counts kTicksPerSecond ticks per second, so an hour is 3600 seconds of ticks.
    constexpr FileTime kHour = 3600 * kTicksPerSecond;
    for (const char* zone : zones) {
        const testing::ScopedTimeZone scoped(zone);
        for (const int mode : {dmExactly, dmNewer, dmOlder, dmBetween}) {
            SearchCriteria criteria;
            criteria.DateMode = mode;
            criteria.Date = {2024, 3, 31};                           // the spring change in Berlin
            criteria.From = LocalDateTimeOf(2024, 10, 27, 2, 30, 0); // inside the autumn repeat
            criteria.To = LocalDateTimeOf(2024, 10, 28, 0, 0, 0);
            // The sweep is centred on noon of the asked day for the day modes and on noon inside
            // the range for dmBetween, so ten days either way cross every edge.
            const FileTime centre = mode == dmBetween ? Utc(2024, 10, 27, 12, 0) : Utc(2024, 3, 31, 12, 0);
            // Hourly steps, each probed at the full second, one second later, just under two
            // seconds later and one second earlier. This hits both sides of each two-second
            // boundary and of each local midnight.
            for (FileTime at = centre - 240 * kHour; at <= centre + 240 * kHour; at += kHour)
                for (const FileTime step : {FileTime(0), kTicksPerSecond, 2 * kTicksPerSecond - 1, -kTicksPerSecond})
                    ASSERT_EQ(PassesDateOf(at + step, criteria), throughLocalTime(at + step, criteria))
                        << zone << " mode " << mode << " at " << at + step;
        }
    }
}

TEST(SearchFolder, LocalTimeUsesTheOffsetOfTheFilesMoment)
{
    // Central European rules: +1 in winter, +2 in summer, whatever today is.
    const testing::ScopedTimeZone zone(testing::kBerlinTimeZone);
    // Summer offset +2: 10:00:01 UTC gives 12:00:00, with the odd second dropped by the two-second
    // truncation. Winter offset +1 turns 10:00 into 11:00.
    EXPECT_EQ(FileTimeToLocalDateTime(Utc(2024, 7, 1, 10, 0, 1)), LocalDateTimeOf(2024, 7, 1, 12, 0, 0));
    EXPECT_EQ(FileTimeToLocalDateTime(Utc(2024, 1, 1, 10, 0, 0)), LocalDateTimeOf(2024, 1, 1, 11, 0, 0));
    // Outside the DOS range the same two-second truncation applies.
    EXPECT_EQ(FileTimeToLocalDateTime(Utc(1975, 1, 1, 10, 0, 3)), LocalDateTimeOf(1975, 1, 1, 11, 0, 2));
}

TEST(SearchFolder, OtherTimestampsAreChosenByDateType)
{
    testing::TempDir dir;
    const std::string path = dir.write("f");
    ASSERT_TRUE(SetFileLastWriteTime(path, Utc(2020, 1, 1, 12, 0)));
    ASSERT_TRUE(SetFileLastAccessTime(path, Utc(2021, 1, 1, 12, 0)));
    SearchCriteria criteria;
    criteria.DateMode = dmExactly;
    criteria.Date = {2021, 1, 1};
    criteria.DateType = dtLastWrite;
    // The last write lies in an earlier year, so only the access time matches the asked day.
    EXPECT_FALSE(PassesDateFilter(path, criteria));
    criteria.DateType = dtLastAccess;
    EXPECT_TRUE(PassesDateFilter(path, criteria));
    criteria.DateType = dtCreation;
    // Not every file system lets the creation time be set; the check runs only when setting it
    // succeeded.
    if (SetFileCreationTime(path, Utc(2021, 1, 1, 12, 0))) {
        EXPECT_TRUE(PassesDateFilter(path, criteria));
    }
}

// The scan measures and dates each listed file by its name in the open
// folder; what it finds is what the filters find by the file's whole path,
// for every size mode and every timestamp, links to files included.
TEST(SearchFolder, ScanFiltersAgreeWithThePathFilters)
{
    testing::TempDir dir;
    const std::string big = dir.write("a/big", std::string(2000, 'x'));
    const std::string small = dir.write("a/small", std::string(10, 'x'));
    const std::string mid = dir.write("b/c/mid", std::string(1500, 'x'));
    dir.write("empty");
    // One link points to big, another to a name that does not exist.
    std::filesystem::create_symlink(big, dir / "link-to-big");
    std::filesystem::create_symlink(dir / "nowhere", dir / "dangling");
    ASSERT_TRUE(SetFileLastWriteTime(big, Utc(2020, 3, 1, 12, 0)));
    ASSERT_TRUE(SetFileLastAccessTime(big, Utc(2023, 3, 1, 12, 0)));
    ASSERT_TRUE(SetFileLastWriteTime(small, Utc(2021, 6, 15, 23, 59)));
    ASSERT_TRUE(SetFileLastWriteTime(mid, Utc(2022, 1, 1, 0, 0)));
    (void)SetFileCreationTime(mid, Utc(2019, 1, 1, 0, 0));

    // Default criteria find every file and the link to big but not the dangling link; the files of
    // a folder come before those of its subfolders.
    const std::vector<std::string> all = Search(dir, SearchCriteria{});
    ASSERT_EQ(all, (std::vector<std::string>{"empty", "link-to-big", "a/big", "a/small", "b/c/mid"}));
    struct Case {
        int sizeMode;
        double size;
        int dateMode;
        int dateType;
        CalendarDate date;
    };
    // The cases cover each size mode and each timestamp kind, alone and combined with a size
    // limit, plus a range.
    const Case cases[] = {
        {smLarger, 1024, dmAny, dtLastWrite, {}},
        {smSmaller, 1500, dmAny, dtLastWrite, {}},
        {smExactly, 10, dmAny, dtLastWrite, {}},
        {smAny, 0, dmNewer, dtLastWrite, {2021, 1, 1}},
        {smAny, 0, dmExactly, dtLastWrite, {2021, 6, 15}},
        {smAny, 0, dmOlder, dtLastAccess, {2023, 3, 2}},
        {smAny, 0, dmExactly, dtLastAccess, {2023, 3, 1}},
        {smAny, 0, dmOlder, dtCreation, {2020, 1, 1}},
        {smLarger, 100, dmNewer, dtLastWrite, {2020, 12, 31}},
        {smAny, 0, dmBetween, dtLastWrite, {}},
    };
    // The expected list for each case is what the path filters accept among all found names, so
    // the scan's own per-folder measuring must reach the same verdict.
    for (const Case& c : cases) {
        SearchCriteria criteria;
        criteria.SizeMode = c.sizeMode;
        criteria.Size = c.size;
        criteria.DateMode = c.dateMode;
        criteria.DateType = c.dateType;
        criteria.Date = c.date;
        criteria.From = LocalDateTimeOf(2021, 1, 1, 0, 0, 0);
        criteria.To = LocalDateTimeOf(2022, 6, 1, 0, 0, 0);
        std::vector<std::string> expected;
        for (const std::string& name : all)
            if (PassesSizeFilter(dir / name, criteria) && PassesDateFilter(dir / name, criteria))
                expected.push_back(name);
        EXPECT_EQ(Search(dir, criteria), expected)
            << "size mode " << c.sizeMode << ", date mode " << c.dateMode << ", date type " << c.dateType;
    }
    SearchCriteria larger;
    larger.SizeMode = smLarger;
    larger.Size = 1024;
    // A link counts with the size of the file it points to: link-to-big passes the 1024-byte limit
    // just as big does.
    EXPECT_EQ(Search(dir, larger), (std::vector<std::string>{"link-to-big", "a/big", "b/c/mid"}));
}

TEST(SearchFolder, FilesFirstThenSubfoldersDepthFirstWithoutFollowingLinks)
{
    testing::TempDir dir;
    dir.write("B/inner/deep.txt");
    dir.write("B/b.txt");
    dir.write("a/a.txt");
    dir.write("z.txt");
    dir.write(".hidden");
    std::filesystem::create_directory_symlink(dir / "a", dir / "link");
    std::vector<std::string> folders;
    std::vector<std::string> found;
    SearchSink sink;
    sink.folderEntered = [&](const std::string& folder) { folders.push_back(folder.substr(dir.path().size())); };
    sink.fileFound = [&](const std::string& path) { found.push_back(path.substr(dir.path().size())); };
    SearchFolder(dir.path(), SearchCriteria{}, true, sink, {});
    // Within a folder its files come first, then its subfolders depth first; a comes before B, so
    // the order is not by byte value. The link to a is reported neither as a file nor as a folder,
    // so a's file appears once.
    EXPECT_EQ(found, (std::vector<std::string>{".hidden", "z.txt", "a/a.txt", "B/b.txt", "B/inner/deep.txt"}));
    // Each folder is reported with a trailing separator, and the root as an empty relative path.
    EXPECT_EQ(folders, (std::vector<std::string>{"", "a/", "B/", "B/inner/"}));

    // Without recursion only the root's own files are reported.
    EXPECT_EQ(Search(dir, SearchCriteria{}, false), (std::vector<std::string>{".hidden", "z.txt"}));
}

TEST(SearchFolder, CancelStopsAfterTheCurrentFileAndSkipsSubfolders)
{
    testing::TempDir dir;
    dir.write("1.txt");
    dir.write("2.txt");
    dir.write("sub/3.txt");
    bool cancel = false;
    RunControl run;
    run.cancelled = [&] { return cancel; };
    std::vector<std::string> found;
    SearchSink sink;
    sink.fileFound = [&](const std::string& path) {
        found.push_back(FileNameOf(path));
        cancel = true;
    };
    // Two entries for the same folder: once the first find sets cancel, neither the rest of the
    // folder, nor its subfolder, nor the second entry adds anything.
    SearchTreeSelection({dir / "*", dir / "*"}, SearchCriteria{}, sink, run);
    EXPECT_EQ(found, (std::vector<std::string>{"1.txt"}));
}

TEST(SearchFolder, CancelWhileTestingAFolderReportsNothingMoreAndSkipsSubfolders)
{
    testing::TempDir dir;
    for (const char* name : {"1.txt", "2.txt", "3.txt", "sub/4.txt"})
        dir.write(name, "x");
    int pumps = 0;
    RunControl run;
    run.pump = [&] { ++pumps; };
    run.cancelled = [&] { return pumps >= 3; }; // the folder's pump, then two tested files
    std::vector<std::string> found, entered;
    SearchSink sink;
    sink.fileFound = [&](const std::string& path) { found.push_back(path); };
    sink.folderEntered = [&](const std::string& folder) { entered.push_back(folder); };
    SearchCriteria criteria;
    criteria.SizeMode = smLarger;
    SearchFolder(dir.path(), criteria, true, sink, run);
    // No file is reported once the pump count reaches three.
    EXPECT_TRUE(found.empty());
    // Only the root was entered, so folder sub was skipped.
    EXPECT_EQ(entered.size(), 1u);
}

TEST(SearchFolder, TreeSelectionSearchesAFolderOfFileEntriesOnce)
{
    testing::TempDir dir;
    const std::string one = dir.write("a/one.txt");
    const std::string two = dir.write("a/two.txt");
    dir.write("a/sub/below.txt");
    const std::string other = dir.write("b/other.txt");
    std::vector<std::string> found;
    SearchSink sink;
    sink.fileFound = [&](const std::string& path) { found.push_back(path.substr(dir.path().size())); };
    SearchTreeSelection({one, dir / "a/sub/*", two}, SearchCriteria{}, sink, {});
    // The run of a's file entries scans a once without recursion, so below.txt comes only from the
    // sub entry.
    EXPECT_EQ(found, (std::vector<std::string>{"a/one.txt", "a/two.txt", "a/sub/below.txt"}));
    found.clear();
    SearchTreeSelection({one, other, two}, SearchCriteria{}, sink, {});
    // With b's entry between them, folder a is scanned twice and its files are reported twice.
    EXPECT_EQ(found, (std::vector<std::string>{"a/one.txt", "a/two.txt", "b/other.txt", "a/one.txt", "a/two.txt"}));
}

} // namespace
} // namespace dorvane
