#pragma once
// Reading the masked time fields ("hh:mm:ss", the first hour digit optional)
// and composing the calendar time a time stamp is set to.

#include "platform/engine/FileTime.h"

#include <optional>
#include <string>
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

// Whether a calendar time can be a local time stamp: a real date and a time
// of day from 00:00:00 to 23:59:59 that the local clock shows on that day
// (the hour a change to summer time skips is not).
enum class TTimeCheck { tcValid, tcImpossible, tcSkippedByClockChange };
TTimeCheck CheckLocalCalendarTime(const SystemTime& local);

// Why a calendar time cannot be set, in the words of the engines' reasons;
// empty for a valid one.
std::string LocalCalendarTimeProblem(const SystemTime& local);

// A calendar time taken as local time and converted to a UTC file time with
// the offset in force on that day (summer or winter time). Empty when the
// calendar time is not valid or the local clock skips it.
std::optional<FileTime> LocalCalendarTimeToFileTime(const SystemTime& local);

} // namespace dorvane
