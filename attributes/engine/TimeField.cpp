/*
 * Turns the masked time text into hours, minutes and seconds, joins them with a calendar day into
 * a SystemTime, and judges whether that local calendar time can be set. CheckLocalCalendarTime is
 * the one judge: LocalCalendarTimeProblem only words its verdict.
 */
#include "attributes/engine/TimeField.h"

#include <cstdio>

namespace dorvane {

namespace {

// A two-character number field: leading blanks, then only digits.
std::optional<int> ReadNumber(std::string_view text, std::size_t position)
{
    // A field that would run past the end of the text has no number; in a five-character text like
    // "08:00" the seconds at position 6 are missing, so the whole time falls back to 0:00:00.
    if (position + 2 > text.size())
        return std::nullopt;
    const std::string_view field = text.substr(position, 2);
    std::size_t i = 0;
    while (i < field.size() && field[i] == ' ')
        ++i;
    // Two blanks hold no digit and give no number, so an empty hour field does not count as zero.
    if (i == field.size())
        return std::nullopt;
    int value = 0;
    for (; i < field.size(); ++i) {
        // A blank after a digit fails too: " 8" reads as 8, but "8 " gives no number.
        if (field[i] < '0' || field[i] > '9')
            return std::nullopt;
        value = value * 10 + (field[i] - '0');
    }
    return value;
}

} // namespace

TTimeOfDay ReadTimeField(std::string_view text)
{
    const auto hour = ReadNumber(text, 0);
    const auto minute = ReadNumber(text, 3);
    const auto second = ReadNumber(text, 6);
    // One unreadable part drops the others as well, so "12:3 :00" becomes 0:00:00, not 12:00:00.
    if (!hour || !minute || !second)
        return {};
    return {*hour, *minute, *second};
}

SystemTime ComposeCalendarTime(int year, int month, int day, std::string_view timeText)
{
    const TTimeOfDay time = ReadTimeField(timeText);
    SystemTime st;
    st.year = year;
    st.month = month;
    st.day = day;
    st.hour = time.Hour;
    st.minute = time.Minute;
    st.second = time.Second;
    st.milliseconds = 0;
    return st;
}

TTimeCheck CheckLocalCalendarTime(const SystemTime& local)
{
    const auto wallClock = SystemTimeToFileTime(local);
    // An empty conversion result counts as an impossible date or time, before the local clock is
    // asked about it.
    if (!wallClock)
        return TTimeCheck::tcImpossible;
    return LocalFileTimeExists(*wallClock) ? TTimeCheck::tcValid : TTimeCheck::tcSkippedByClockChange;
}

std::string LocalCalendarTimeProblem(const SystemTime& local)
{
    char text[96];
    switch (CheckLocalCalendarTime(local)) {
    case TTimeCheck::tcValid:
        return {};
    case TTimeCheck::tcImpossible:
        std::snprintf(text, sizeof(text), "impossible date or time %04d-%02d-%02d %02d:%02d:%02d", local.year,
                      local.month, local.day, local.hour, local.minute, local.second);
        return text;
    case TTimeCheck::tcSkippedByClockChange:
        std::snprintf(text, sizeof(text), "%04d-%02d-%02d %02d:%02d:%02d does not exist in local time (clock change)",
                      local.year, local.month, local.day, local.hour, local.minute, local.second);
        return text;
    }
    return {};
}

std::optional<FileTime> LocalCalendarTimeToFileTime(const SystemTime& local)
{
    return LocalSystemTimeToFileTime(local);
}

} // namespace dorvane
