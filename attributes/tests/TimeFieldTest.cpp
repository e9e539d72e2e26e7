#include "attributes/engine/TimeField.h"
#include "platform/testing/ScopedTimeZone.h"

#include <gtest/gtest.h>

namespace dorvane {
namespace {

TEST(ReadTimeField, FixedPositionsAndUnreadableFieldsGiveMidnight)
{
    struct Case {
        const char* text;
        int hour, minute, second;
    };
    const Case cases[] = {
        {"08:00:00", 8, 0, 0},  {" 8:30:15", 8, 30, 15}, {"23:59:59", 23, 59, 59},
        {"08:  :00", 0, 0, 0},  // minutes left blank
        {"08: 5:00", 8, 5, 0},  // a leading blank is allowed in every field
        {"8 :00:00", 0, 0, 0},  // a trailing blank is not
        {"25:00:00", 25, 0, 0}, // read as typed, refused when converted
        {"ab:00:00", 0, 0, 0},  {"", 0, 0, 0},           {"08:00", 0, 0, 0},
    };
    for (const auto& c : cases) {
        const TTimeOfDay t = ReadTimeField(c.text);
        EXPECT_EQ(t.Hour, c.hour) << '"' << c.text << '"';
        EXPECT_EQ(t.Minute, c.minute) << '"' << c.text << '"';
        EXPECT_EQ(t.Second, c.second) << '"' << c.text << '"';
    }
}

// The offset is the one in force on the chosen day (summer or winter time),
// not today's; a time the local clock skips, or no time of day at all, is
// refused with its reason.
TEST(LocalCalendarTimeToFileTime, UsesTheOffsetOfTheChosenDay)
{
    const testing::ScopedTimeZone zone(testing::kBerlinTimeZone);
    struct Case {
        int year, month, day;
        const char* time;
        TTimeCheck check;
        int utcDay, utcHour, utcMinute; // when valid
    };
    const Case cases[] = {
        {2024, 7, 1, "08:00:00", TTimeCheck::tcValid, 1, 6, 0},
        {2024, 12, 1, "08:00:00", TTimeCheck::tcValid, 1, 7, 0},
        {2024, 3, 31, "01:30:00", TTimeCheck::tcValid, 31, 0, 30},
        {2024, 3, 31, "02:30:00", TTimeCheck::tcSkippedByClockChange, 0, 0, 0},
        {2024, 3, 31, "03:30:00", TTimeCheck::tcValid, 31, 1, 30},
        {2024, 10, 27, "02:30:00", TTimeCheck::tcValid, 27, 0, 30}, // the first of the two
        {2024, 10, 27, "03:30:00", TTimeCheck::tcValid, 27, 2, 30},
        {2024, 7, 1, "99:99:99", TTimeCheck::tcImpossible, 0, 0, 0},
        {2024, 7, 1, "25:00:00", TTimeCheck::tcImpossible, 0, 0, 0},
        {2024, 7, 1, "12:60:00", TTimeCheck::tcImpossible, 0, 0, 0},
        {2023, 2, 29, "08:00:00", TTimeCheck::tcImpossible, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.year << '-' << c.month << '-' << c.day << ' ' << c.time);
        const SystemTime local = ComposeCalendarTime(c.year, c.month, c.day, c.time);
        EXPECT_EQ(local.milliseconds, 0);
        EXPECT_EQ(CheckLocalCalendarTime(local), c.check);
        EXPECT_EQ(LocalCalendarTimeProblem(local).empty(), c.check == TTimeCheck::tcValid);
        const auto utc = LocalCalendarTimeToFileTime(local);
        ASSERT_EQ(utc.has_value(), c.check == TTimeCheck::tcValid);
        if (!utc)
            continue;
        const SystemTime fields = FileTimeToSystemTime(*utc);
        EXPECT_EQ(fields.day, c.utcDay);
        EXPECT_EQ(fields.hour, c.utcHour);
        EXPECT_EQ(fields.minute, c.utcMinute);
    }
    EXPECT_EQ(LocalCalendarTimeProblem(ComposeCalendarTime(2024, 7, 1, "99:99:99")),
              "impossible date or time 2024-07-01 99:99:99");
    EXPECT_EQ(LocalCalendarTimeProblem(ComposeCalendarTime(2024, 3, 31, "02:30:00")),
              "2024-03-31 02:30:00 does not exist in local time (clock change)");
}

} // namespace
} // namespace dorvane
