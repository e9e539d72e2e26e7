#include "attributes/engine/TimeField.h"

namespace dorvane {

namespace {

// A two-character number field: leading blanks, then only digits.
std::optional<int> ReadNumber(std::string_view text, std::size_t position)
{
    if (position + 2 > text.size())
        return std::nullopt;
    const std::string_view field = text.substr(position, 2);
    std::size_t i = 0;
    while (i < field.size() && field[i] == ' ')
        ++i;
    if (i == field.size())
        return std::nullopt;
    int value = 0;
    for (; i < field.size(); ++i) {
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

std::optional<FileTime> LocalCalendarTimeToFileTime(const SystemTime& local)
{
    const auto localFileTime = SystemTimeToFileTime(local);
    if (!localFileTime)
        return std::nullopt;
    return LocalFileTimeToFileTime(*localFileTime);
}

} // namespace dorvane
