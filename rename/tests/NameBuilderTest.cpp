/*
 * Checks the name-building engine: number width and zero padding, splitting a name at its last
 * dot, plain text replacement, and BuildNewNames, which gives every row a new name from the rules
 * and one moment. Most tests build rows with RowsNamed, change default TRenameOptions through
 * small lambdas, and pass FixedMoment so that the current-date text is known in advance. The
 * file-date tests write a real file in a temporary folder and set its three time stamps. They also
 * pin the time zone, so the local day and hour come out the same on any machine.
 */
#include "rename/engine/NameBuilder.h"

#include "platform/engine/FileSystem.h"
#include "platform/testing/ScopedTimeZone.h"
#include "platform/testing/TempDir.h"

#include <gtest/gtest.h>

#include <functional>

namespace dorvane {
namespace {

// The moment BuildNewNames is given in most tests; the current-date rule prints it as "2024-05-01
// 14-03-09", date and time each joined by hyphens and separated by a blank.
SystemTime FixedMoment()
{
    SystemTime t;
    t.year = 2024;
    t.month = 5;
    t.day = 1;
    t.hour = 14;
    t.minute = 3;
    t.second = 9;
    return t;
}

// Every row gets the same folder, its name as old name, an empty new name and no mark; the tests
// then overwrite one row's old name to place it at a chosen index.
std::vector<TRenameRow> RowsNamed(const std::vector<std::string>& names, const std::string& folder = "/data/")
{
    std::vector<TRenameRow> rows;
    for (const auto& name : names)
        rows.push_back({folder, name, {}, TRowMark::rmNone});
    return rows;
}

TEST(NumberWidth, FollowsRowCountAndChosenDigits)
{
    struct Case {
        std::size_t rows;
        int digits;
        int width;
    };
    // The width is the digit count of the row count, at least 1 even for zero rows, unless the
    // chosen digits are more. Chosen digits never shorten it: 150 rows with 2 chosen still need 3,
    // and 12 rows with 10 chosen give 10.
    const Case cases[] = {{0, 0, 1}, {9, 0, 1},   {10, 0, 2},  {99, 0, 2},  {100, 0, 3},
                          {5, 3, 3}, {150, 2, 3}, {100, 2, 3}, {12, 10, 10}};
    for (const auto& c : cases)
        EXPECT_EQ(NumberWidth(c.rows, c.digits), c.width) << c.rows << " rows, " << c.digits << " digits";
    // FormatNumber pads with leading zeros up to the width but keeps every digit of a longer
    // number, so 150 at width 2 stays "150".
    EXPECT_EQ(FormatNumber(1, 1), "1");
    EXPECT_EQ(FormatNumber(7, 3), "007");
    EXPECT_EQ(FormatNumber(150, 2), "150");
}

TEST(SplitFileName, LastDotStartsTheExtension)
{
    struct Case {
        const char* name;
        const char* stem;
        const char* extension;
    };
    // A name that starts with its only dot is all extension with an empty stem, and a trailing dot
    // leaves "." as the extension.
    const Case cases[] = {{"Urlaub.jpg", "Urlaub", ".jpg"},
                          {".profile", "", ".profile"},
                          {"archiv.tar.gz", "archiv.tar", ".gz"},
                          {"README", "README", ""},
                          {"ende.", "ende", "."}};
    for (const auto& c : cases) {
        const TNameParts parts = SplitFileName(c.name);
        EXPECT_EQ(parts.Stem, c.stem) << c.name;
        EXPECT_EQ(parts.Extension, c.extension) << c.name;
    }
}

TEST(ReplaceAll, LeftToRightWithoutOverlapsExactCase)
{
    // Matching resumes after each replaced piece: in "aaa" the match at 0 is replaced and the
    // search goes on at index 2, leaving "ba". Case must match exactly, and an empty search text
    // changes nothing.
    EXPECT_EQ(ReplaceAll("aaa", "aa", "b"), "ba");
    EXPECT_EQ(ReplaceAll("Foto foto", "foto", "Bild"), "Foto Bild");
    EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
    EXPECT_EQ(ReplaceAll("abcabc", "abc", ""), "");
    EXPECT_EQ(ReplaceAll("a.b", ".", ".."), "a..b"); // replacement text is not searched again
}

// One row's new name, the row being `index` of `rowCount` rows.
struct NameCase {
    // One case for the table test: the rules lambda edits default options, and the row at index
    // gets oldName while the rest are filler.
    const char* what;
    const char* oldName;
    std::size_t rowCount;
    std::size_t index;
    std::function<void(TRenameOptions&)> rules;
    const char* expected;
};

TEST(BuildNewNames, RulesApplyInTheirFixedOrder)
{
    // Worked example traced: stem "Urlaub", then text "_neu", then the default separator " - " and
    // number 1 padded to 2 digits because there are 12 rows, then a blank and the current date,
    // then ".jpg".
    const NameCase cases[] = {
        {"nothing changed", "Urlaub.jpg", 1, 0, [](TRenameOptions&) {}, "Urlaub.jpg"},
        {"worked example", "Urlaub.jpg", 12, 0,
         [](TRenameOptions& o) {
             o.AddText = true;
             o.Text = "_neu";
             o.AddNumbers = true;
             o.AddDate = true;
         },
         "Urlaub_neu - 01 2024-05-01 14-03-09.jpg"},
        {"new name empty, numbers behind", "a.txt", 3, 0,
         [](TRenameOptions& o) {
             // With an empty new name the stem is empty, yet the separator still comes before the
             // number, giving " - 1.txt"; the date rule instead drops its leading blank on an
             // empty base, as a later case shows.
             o.NameSource = TRenameNameSource::nsNew;
             o.AddNumbers = true;
         },
         " - 1.txt"},
        {"new name empty, no numbers", "a.txt", 3, 2,
         [](TRenameOptions& o) { o.NameSource = TRenameNameSource::nsNew; }, ".txt"},
        {"new name for every row", "b.png", 3, 1,
         [](TRenameOptions& o) {
             o.NameSource = TRenameNameSource::nsNew;
             o.NewName = "Bild";
         },
         "Bild.png"},
        {"dot name keeps its whole name as extension", ".profile", 1, 0,
         [](TRenameOptions& o) {
             // ".profile" has an empty stem, so the appended text lands before the dot.
             o.AddText = true;
             o.Text = "x";
         },
         "x.profile"},
        {"only the last dot counts", "archiv.tar.gz", 1, 0,
         [](TRenameOptions& o) {
             // Replacement acts on the stem only: "archiv.tar" becomes "archiv.zip" and ".gz" is
             // put back afterwards.
             o.NameSource = TRenameNameSource::nsReplace;
             o.ReplaceOld = "tar";
             o.ReplaceNew = "zip";
         },
         "archiv.zip.gz"},
        {"replacement empties the stem", "abc.txt", 1, 0,
         [](TRenameOptions& o) {
             o.NameSource = TRenameNameSource::nsReplace;
             o.ReplaceOld = "abc";
         },
         ".txt"},
        {"date on an empty base has no leading blank", "a.txt", 1, 0,
         [](TRenameOptions& o) {
             o.NameSource = TRenameNameSource::nsNew;
             o.AddDate = true;
         },
         "2024-05-01 14-03-09.txt"},
        {"date part only", "a.txt", 1, 0,
         [](TRenameOptions& o) {
             // DatePart and TimePart are on by default and each picks one half of the moment; with
             // both off the date rule adds nothing, not even the blank.
             o.AddDate = true;
             o.TimePart = false;
         },
         "a 2024-05-01.txt"},
        {"time part only, empty base", "a.txt", 1, 0,
         [](TRenameOptions& o) {
             o.NameSource = TRenameNameSource::nsNew;
             o.AddDate = true;
             o.DatePart = false;
         },
         "14-03-09.txt"},
        {"date box on, both parts off", "a.txt", 1, 0,
         [](TRenameOptions& o) {
             o.AddDate = true;
             o.DatePart = false;
             o.TimePart = false;
         },
         "a.txt"},
        {"text in front, numbers in front, own separator", "Urlaub.jpg", 9, 4,
         [](TRenameOptions& o) {
             // Nine rows give width 1 and index 4 gives number 5; numbers at the start come before
             // text placed in front, then the own separator "_".
             o.AddText = true;
             o.Text = "T_";
             o.TextInFront = true;
             o.AddNumbers = true;
             o.NumbersAtStart = true;
             o.NumbersSeparator = "_";
         },
         "5_T_Urlaub.jpg"},
        {"three digits chosen for five rows", "a.txt", 5, 4,
         [](TRenameOptions& o) {
             // Five rows alone would need one digit; the chosen 3 pads number 5 to "005".
             o.AddNumbers = true;
             o.NumbersDigits = 3;
         },
         "a - 005.txt"},
        {"two digits chosen for 100 rows", "a.txt", 100, 99,
         [](TRenameOptions& o) {
             // Index 99 is number 100, which needs three digits though two were chosen.
             o.AddNumbers = true;
             o.NumbersDigits = 2;
         },
         "a - 100.txt"},
        {"separator unused without numbering", "a.txt", 1, 0, [](TRenameOptions& o) { o.NumbersSeparator = "#"; },
         "a.txt"},
    };
    // Each case gets fresh default options and rowCount rows named "other.txt", so the row count
    // drives the number width and the index gives the number, index plus one.
    for (const auto& c : cases) {
        TRenameOptions options;
        c.rules(options);
        std::vector<TRenameRow> rows = RowsNamed(std::vector<std::string>(c.rowCount, "other.txt"));
        rows[c.index].OldName = c.oldName;
        BuildNewNames(rows, options, FixedMoment());
        EXPECT_EQ(rows[c.index].NewName, c.expected) << c.what;
    }
}

TEST(BuildNewNames, EveryRowGetsTheSameMomentAndItsOwnNumber)
{
    TRenameOptions options;
    options.AddNumbers = true;
    options.AddDate = true;
    options.DatePart = false;
    // Numbers follow row order, not name order: "c.txt" stands first and gets 1.
    std::vector<TRenameRow> rows = RowsNamed({"c.txt", "a.txt", "b.txt"});
    int pumps = 0;
    RunControl run;
    run.pump = [&pumps] { ++pumps; };
    BuildNewNames(rows, options, FixedMoment(), run);
    EXPECT_EQ(rows[0].NewName, "c - 1 14-03-09.txt");
    EXPECT_EQ(rows[1].NewName, "a - 2 14-03-09.txt");
    EXPECT_EQ(rows[2].NewName, "b - 3 14-03-09.txt");
    // The pump is called once per row, three times for three rows.
    EXPECT_EQ(pumps, 3);
}

// File dates go in as local days and times, each with the offset of its own
// moment: a summer time stamp with +2, a winter one with +1, and a time
// stamp late on New Year's Eve in UTC is already the next day locally.
TEST(BuildNewNames, FileDatesAreLocalDaysAndTimes)
{
    // Berlin time is pinned so summer stamps shift by +2 hours and winter stamps by +1.
    const testing::ScopedTimeZone zone(testing::kBerlinTimeZone);
    const testing::TempDir dir;
    const std::string path = dir.write("foto.jpg", "x");
    // Builds a UTC stamp at hh:59:58 on a day of 2021 and converts it to file time; the conversion
    // result is dereferenced directly.
    auto utc = [](int month, int day, int hour) {
        SystemTime t;
        t.year = 2021;
        t.month = month;
        t.day = day;
        t.hour = hour;
        t.minute = 59;
        t.second = 58;
        return *SystemTimeToFileTime(t);
    };
    ASSERT_TRUE(SetFileCreationTime(path, utc(7, 1, 21)));
    ASSERT_TRUE(SetFileLastWriteTime(path, utc(12, 31, 22)));
    ASSERT_TRUE(SetFileLastAccessTime(path, utc(12, 31, 23)));

    struct Case {
        TRenameDateType type;
        const char* expected;
    };
    // Traced: July 1 21:59:58 UTC plus 2 gives 23:59:58; December 31 22:59:58 plus 1 gives
    // 23:59:58; December 31 23:59:58 plus 1 crosses into 2022-01-01 00:59:58.
    const Case cases[] = {{TRenameDateType::dtCreation, "foto 2021-07-01 23-59-58.jpg"},
                          {TRenameDateType::dtChange, "foto 2021-12-31 23-59-58.jpg"},
                          {TRenameDateType::dtAccess, "foto 2022-01-01 00-59-58.jpg"},
                          {TRenameDateType::dtCurrent, "foto 2024-05-01 14-03-09.jpg"}};
    for (const auto& c : cases) {
        TRenameOptions options;
        options.AddDate = true;
        options.DateType = c.type;
        std::vector<TRenameRow> rows = RowsNamed({"foto.jpg"}, dir.path());
        BuildNewNames(rows, options, FixedMoment());
        EXPECT_EQ(rows[0].NewName, c.expected);
    }
}

TEST(BuildNewNames, VanishedFileGetsNoFileDate)
{
    // The folder is empty, so "weg.txt" does not exist when the names are built.
    const testing::TempDir dir;
    TRenameOptions options;
    options.AddText = true;
    options.Text = "_x";
    options.AddDate = true;
    options.DateType = TRenameDateType::dtChange;
    std::vector<TRenameRow> rows = RowsNamed({"weg.txt"}, dir.path());
    BuildNewNames(rows, options, FixedMoment());
    // With a file date chosen and no file, the date part is left out while the text rule still
    // applies.
    EXPECT_EQ(rows[0].NewName, "weg_x.txt");
}

} // namespace
} // namespace dorvane
