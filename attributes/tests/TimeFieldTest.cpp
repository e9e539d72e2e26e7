#include "attributes/engine/TimeField.h"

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
        {"08:00:00", 8, 0, 0},   {" 8:30:15", 8, 30, 15}, {"23:59:59", 23, 59, 59},
        {"08:  :00", 0, 0, 0},   // minutes left blank
        {"08: 5:00", 8, 5, 0},   // a leading blank is allowed in every field
        {"8 :00:00", 0, 0, 0},   // a trailing blank is not
        {"25:00:00", 25, 0, 0},  // read as typed, refused when converted
        {"ab:00:00", 0, 0, 0},   {"", 0, 0, 0},           {"08:00", 0, 0, 0},
    };
    for (const auto& c : cases) {
        const TTimeOfDay t = ReadTimeField(c.text);
        EXPECT_EQ(t.Hour, c.hour) << '"' << c.text << '"';
        EXPECT_EQ(t.Minute, c.minute) << '"' << c.text << '"';
        EXPECT_EQ(t.Second, c.second) << '"' << c.text << '"';
    }
}

TEST(LocalCalendarTimeToFileTime, UsesTheOffsetInForceNow)
{
    const SystemTime local = ComposeCalendarTime(2024, 1, 15, "08:00:00");
    EXPECT_EQ(local.hour, 8);
    EXPECT_EQ(local.milliseconds, 0);
    const auto utc = LocalCalendarTimeToFileTime(local);
    ASSERT_TRUE(utc);
    EXPECT_EQ(*utc, *SystemTimeToFileTime(local) - LocalOffsetNow() * kTicksPerSecond);

    EXPECT_FALSE(LocalCalendarTimeToFileTime(ComposeCalendarTime(2024, 1, 15, "25:00:00")));
    EXPECT_FALSE(LocalCalendarTimeToFileTime(ComposeCalendarTime(2023, 2, 29, "08:00:00")));
}

} // namespace
} // namespace dorvane
