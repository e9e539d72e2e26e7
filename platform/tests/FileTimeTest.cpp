#include "platform/engine/FileTime.h"
#include "platform/testing/ScopedTimeZone.h"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace dorvane;

TEST(FileTime, CalendarRoundTripAndKnownValues)
{
    SystemTime st;
    st.year = 2024;
    st.month = 5;
    st.day = 1;
    st.hour = 14;
    st.minute = 3;
    st.second = 9;
    st.milliseconds = 250;
    const auto ft = SystemTimeToFileTime(st);
    ASSERT_TRUE(ft);
    // 2024-05-01T14:03:09.25Z in Unix seconds is 1714572189.
    EXPECT_EQ(*ft, kUnixEpochAsFileTime + 1714572189LL * kTicksPerSecond + 2500000);
    const SystemTime back = FileTimeToSystemTime(*ft);
    EXPECT_EQ(back.year, 2024);
    EXPECT_EQ(back.month, 5);
    EXPECT_EQ(back.day, 1);
    EXPECT_EQ(back.dayOfWeek, 3); // a Wednesday
    EXPECT_EQ(back.hour, 14);
    EXPECT_EQ(back.second, 9);
    EXPECT_EQ(back.milliseconds, 250);
    EXPECT_EQ(FileTimeToSystemTime(0).year, 1601);
    st.month = 2;
    st.day = 30;
    EXPECT_FALSE(SystemTimeToFileTime(st));
}

TEST(FileTime, DosDateTimeRoundsSecondsDownAndKeepsRange)
{
    SystemTime st;
    st.year = 2001;
    st.month = 12;
    st.day = 31;
    st.hour = 23;
    st.minute = 59;
    st.second = 59;
    const auto dos = FileTimeToDosDateTime(*SystemTimeToFileTime(st));
    ASSERT_TRUE(dos);
    const SystemTime back = FileTimeToSystemTime(DosDateTimeToFileTime(*dos));
    EXPECT_EQ(back.second, 58);
    EXPECT_EQ(back.minute, 59);
    st.year = 1979;
    EXPECT_FALSE(FileTimeToDosDateTime(*SystemTimeToFileTime(st)));
}

TEST(FileTime, LocalConversionUsesTheOffsetInForce)
{
    setenv("TZ", "UTC-2", 1); // two hours ahead of UTC, no daylight saving
    tzset();
    EXPECT_EQ(LocalOffsetNow(), 7200);
    EXPECT_EQ(FileTimeToLocalFileTime(0), 7200 * kTicksPerSecond);
    EXPECT_EQ(LocalFileTimeToFileTime(7200 * kTicksPerSecond), 0);
    unsetenv("TZ");
    tzset();
}

namespace {

SystemTime Fields(int year, int month, int day, int hour, int minute, int second)
{
    SystemTime st;
    st.year = year;
    st.month = month;
    st.day = day;
    st.hour = hour;
    st.minute = minute;
    st.second = second;
    return st;
}

FileTime Utc(int year, int month, int day, int hour, int minute, int second)
{
    return *SystemTimeToFileTime(Fields(year, month, day, hour, minute, second));
}

} // namespace

// Whatever the date today, a local time converts with the offset of its own
// moment: +1 in winter, +2 in summer, and the two clock changes of 2024.
TEST(FileTime, LocalTimesOnBothSidesOfTheClockChanges)
{
    const dorvane::testing::ScopedTimeZone zone(dorvane::testing::kBerlinTimeZone);
    struct Case {
        SystemTime local;
        std::optional<FileTime> utc; // empty: the local clock skips this time
        FileTime lenient;            // LocalFileTimeToFileTime, which always answers
    };
    const Case cases[] = {
        {Fields(2024, 1, 15, 8, 0, 0), Utc(2024, 1, 15, 7, 0, 0), Utc(2024, 1, 15, 7, 0, 0)},
        {Fields(2024, 7, 1, 8, 0, 0), Utc(2024, 7, 1, 6, 0, 0), Utc(2024, 7, 1, 6, 0, 0)},
        {Fields(2024, 12, 1, 8, 0, 0), Utc(2024, 12, 1, 7, 0, 0), Utc(2024, 12, 1, 7, 0, 0)},
        // Spring: 02:00 jumps to 03:00.
        {Fields(2024, 3, 31, 1, 59, 59), Utc(2024, 3, 31, 0, 59, 59), Utc(2024, 3, 31, 0, 59, 59)},
        {Fields(2024, 3, 31, 2, 30, 0), std::nullopt, Utc(2024, 3, 31, 1, 30, 0)}, // reads as 03:30
        {Fields(2024, 3, 31, 3, 0, 0), Utc(2024, 3, 31, 1, 0, 0), Utc(2024, 3, 31, 1, 0, 0)},
        // Autumn: 03:00 falls back to 02:00; the repeated hour is taken the first time.
        {Fields(2024, 10, 27, 1, 59, 59), Utc(2024, 10, 26, 23, 59, 59), Utc(2024, 10, 26, 23, 59, 59)},
        {Fields(2024, 10, 27, 2, 30, 0), Utc(2024, 10, 27, 0, 30, 0), Utc(2024, 10, 27, 0, 30, 0)},
        {Fields(2024, 10, 27, 3, 0, 0), Utc(2024, 10, 27, 2, 0, 0), Utc(2024, 10, 27, 2, 0, 0)},
    };
    for (const Case& c : cases) {
        const FileTime wallClock = *SystemTimeToFileTime(c.local);
        SCOPED_TRACE(::testing::Message() << c.local.year << '-' << c.local.month << '-' << c.local.day << ' '
                                          << c.local.hour << ':' << c.local.minute << ':' << c.local.second);
        EXPECT_EQ(LocalSystemTimeToFileTime(c.local), c.utc);
        EXPECT_EQ(LocalFileTimeExists(wallClock), c.utc.has_value());
        EXPECT_EQ(LocalFileTimeToFileTime(wallClock), c.lenient);
        if (c.utc) {
            const SystemTime back = FileTimeToLocalSystemTime(*c.utc);
            EXPECT_EQ(back.day, c.local.day);
            EXPECT_EQ(back.hour, c.local.hour);
            EXPECT_EQ(FileTimeToLocalFileTime(*c.utc), wallClock);
        }
    }
    // Both readings of the repeated hour show as 02:30 local time.
    EXPECT_EQ(FileTimeToLocalSystemTime(Utc(2024, 10, 27, 1, 30, 0)).hour, 2);
    // A day just after midnight local time is still that day, not the UTC day before.
    EXPECT_EQ(FileTimeToLocalSystemTime(Utc(2024, 7, 1, 22, 30, 0)).day, 2);
    EXPECT_FALSE(LocalSystemTimeToFileTime(Fields(2024, 7, 1, 24, 0, 0)));
}

TEST(FileTime, TimespecRoundTripBeforeAndAfterTheUnixEpoch)
{
    for (FileTime ft :
         {FileTime{0}, FileTime{kUnixEpochAsFileTime - 1}, FileTime{kUnixEpochAsFileTime + 12345678901LL}}) {
        EXPECT_EQ(FileTimeFromTimespec(TimespecFromFileTime(ft)), ft);
    }
}
