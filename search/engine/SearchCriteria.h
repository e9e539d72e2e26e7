#pragma once
// The criteria of one search run, built from the tool's two option pages and
// read by every folder the scan visits.

#include "platform/engine/FileTime.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace dorvane {

// A local calendar day, as the calendar control shows it (no time of day).
struct CalendarDate {
    int Year = 1980;
    int Month = 1;
    int Day = 1;
};

// A local wall-clock moment as 100-ns ticks since 1601-01-01, counted as if
// local time were UTC. The date-and-time pickers and FileTimeToLocalDateTime
// both produce this form, so ranges compare as plain integers.
using LocalDateTime = std::int64_t;

enum SearchSizeMode { smAny = 0, smLarger = 1, smSmaller = 2, smExactly = 3 };
enum SearchDateMode { dmAny = 0, dmExactly = 1, dmNewer = 2, dmOlder = 3, dmBetween = 4 };
enum SearchDateType { dtLastWrite = 0, dtCreation = 1, dtLastAccess = 2 };

struct SearchCriteria {
    std::string Pattern = "*.*";         // name mask of the directory listing
    std::vector<std::string> Extensions; // with leading "."; filters only with two or more
    int SizeMode = smAny;
    double Size = 0; // limit in bytes
    int DateMode = dmAny;
    int DateType = dtLastWrite;
    CalendarDate Date;      // modes 1 to 3
    LocalDateTime From = 0; // mode 4, inclusive
    LocalDateTime To = 0;
};

// The extension boxes of the options page, in their on-screen order.
inline constexpr std::array<const char*, 7> kStandardExtensions = {".mp3", ".wav", ".exe", ".bmp",
                                                                   ".gif", ".jpg", ".png"};

struct ExtensionChoice {
    bool All = true;                      // "*.*"
    std::array<bool, 7> Standard{};       // kStandardExtensions
    std::array<bool, 3> OtherChecked{};   // the three "Andere" boxes
    std::array<std::string, 3> OtherText; // their fields, as typed (UTF-8)
};

// Sets Pattern and Extensions from the name field (used as typed; empty
// means "*") and the extension boxes.
void ApplyNameAndExtensions(SearchCriteria& criteria, const std::string& nameText, const ExtensionChoice& choice);

// Size limit in bytes of a number typed with a unit: 0 Bytes, 1 KB, 2 MB.
double SizeLimitInBytes(double number, int unitIndex);

// The local calendar day of a file time, with the offset in force at that
// moment (summer or winter time).
CalendarDate LocalCalendarDateOf(FileTime utc);

// Date modes 1 to 3: the file's local day is the chosen day (exactly), a
// later one (newer than) or an earlier one (older than).
bool PassesCalendarDay(FileTime utc, const SearchCriteria& criteria);

// Local wall-clock moment of calendar fields (milliseconds ignored), as the
// pickers hand them over; invalid fields give 0.
LocalDateTime LocalDateTimeOf(int year, int month, int day, int hour, int minute, int second);

} // namespace dorvane
