#pragma once
// Time services: file times are signed 64-bit counts of 100 ns since
// 1601-01-01 UTC, as the tools and the container format store them.

#include <cstdint>
#include <ctime>
#include <optional>

namespace dorvane {

using FileTime = std::int64_t;

// Calendar fields of a moment, the layout the tools compose times from.
struct SystemTime {
    int year = 1601;
    int month = 1;     // 1..12
    int dayOfWeek = 0; // 0 = Sunday
    int day = 1;       // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int milliseconds = 0;
};

// 100-ns ticks between 1601-01-01 and 1970-01-01.
inline constexpr FileTime kUnixEpochAsFileTime = 116444736000000000LL;
inline constexpr FileTime kTicksPerSecond = 10000000LL;

FileTime FileTimeFromTimespec(const timespec& ts);
timespec TimespecFromFileTime(FileTime ft);

// Current moment as a UTC file time.
FileTime CurrentFileTime();

// UTC calendar fields of a file time, and back. Out-of-range fields give nullopt.
SystemTime FileTimeToSystemTime(FileTime ft);
std::optional<FileTime> SystemTimeToFileTime(const SystemTime& st);

// Offset of local time from UTC, in seconds, in force at the given moment
// (daylight saving included) and at the current moment.
std::int64_t LocalOffsetAt(FileTime utc);
std::int64_t LocalOffsetNow();

// UTC <-> local file time (a local wall-clock moment counted as if it were
// UTC), each with the offset in force at that very moment: a summer date
// converts with the summer offset also when it is winter now.
FileTime FileTimeToLocalFileTime(FileTime utc);
// A local time that a clock change skips (the hour the clocks jump over)
// is read with the offset in force before the change, so it lands as far
// after the change as it was typed after the jump; a local time that a
// clock change repeats is taken at its first occurrence.
FileTime LocalFileTimeToFileTime(FileTime local);

// Whether a local wall-clock moment exists, or lies in the hour a clock
// change skips.
bool LocalFileTimeExists(FileTime local);

// Local calendar fields of a UTC file time (the offset of that moment), and
// back. The way back is empty for fields that are no valid date and time and
// for a local time that a clock change skips.
SystemTime FileTimeToLocalSystemTime(FileTime utc);
std::optional<FileTime> LocalSystemTimeToFileTime(const SystemTime& local);

// DOS date and time words (two-second resolution, years 1980..2107).
struct DosDateTime {
    std::uint16_t date = 0;
    std::uint16_t time = 0;
};
std::optional<DosDateTime> FileTimeToDosDateTime(FileTime ft);
FileTime DosDateTimeToFileTime(DosDateTime dos);

// High-resolution counter for random seeds (monotonic clock in ns).
std::uint64_t PerformanceCounter();
// Milliseconds since an arbitrary start (the classic tick count).
std::uint32_t TickCount();

} // namespace dorvane
