#pragma once
// Reading the masked time fields ("hh:mm:ss", the first hour digit optional)
// and composing the calendar time a time stamp is set to.

#include "platform/engine/FileTime.h"

#include <optional>
#include <string_view>

namespace dorvane {

struct TTimeOfDay {
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
};

// Hours from characters 1-2, minutes from 4-5, seconds from 7-8, each a
// decimal number that may start with blanks. When any of the three cannot be
// read, the whole time is 0:00:00. Values are not range-checked here: an
// hour of 25 is read as 25 and fails when converted.
TTimeOfDay ReadTimeField(std::string_view text);

// The calendar time of a day chosen in a calendar at the time of a time field,
// milliseconds 0.
SystemTime ComposeCalendarTime(int year, int month, int day, std::string_view timeText);

// A calendar time taken as local time and converted to a UTC file time with
// the offset in force now (not the one valid on that day), as the classic
// local-file-time conversion does. Empty when the calendar time is invalid.
std::optional<FileTime> LocalCalendarTimeToFileTime(const SystemTime& local);

} // namespace dorvane
