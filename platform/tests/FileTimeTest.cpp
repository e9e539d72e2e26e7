#include "platform/engine/FileTime.h"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace dorvane;

TEST(FileTime, CalendarRoundTripAndKnownValues)
{
    SystemTime st;
    st.year = 2024; st.month = 5; st.day = 1; st.hour = 14; st.minute = 3; st.second = 9; st.milliseconds = 250;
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
    st.month = 2; st.day = 30;
    EXPECT_FALSE(SystemTimeToFileTime(st));
}

TEST(FileTime, DosDateTimeRoundsSecondsDownAndKeepsRange)
{
    SystemTime st;
    st.year = 2001; st.month = 12; st.day = 31; st.hour = 23; st.minute = 59; st.second = 59;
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

TEST(FileTime, TimespecRoundTripBeforeAndAfterTheUnixEpoch)
{
    for (FileTime ft : {FileTime{0}, FileTime{kUnixEpochAsFileTime - 1}, FileTime{kUnixEpochAsFileTime + 12345678901LL}}) {
        EXPECT_EQ(FileTimeFromTimespec(TimespecFromFileTime(ft)), ft);
    }
}
