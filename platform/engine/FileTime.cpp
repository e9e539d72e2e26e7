/*
 * Converts between file times (signed 100 ns ticks counted from 1601-01-01 UTC), POSIX timespecs,
 * UTC and local calendar fields, and DOS date and time words, and reads the realtime and monotonic
 * clocks. Every calendar conversion goes through a day count relative to 1970-01-01, split with
 * floor division so moments before 1970 still give non-negative time-of-day parts. Local
 * conversions ask the C library for the offset in force at the moment in question. The way back
 * from local time tries the offsets a day on either side to find wall-clock readings that a clock
 * change skips or repeats.
 */
#include "platform/engine/FileTime.h"

#include <chrono>

namespace dorvane {

namespace {

// Days from 1970-01-01 to the civil date (proleptic Gregorian), after
// Howard Hinnant's well-known days_from_civil.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // Counting years from March puts the leap day last, so January and February belong to the
    // previous year.
    y -= m <= 2;
    // An era is 400 years, or 146097 days; subtracting 399 first makes the division round down for
    // negative years.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of the March-based year: (153*m'+2)/5 gives the days before month m' counted from March,
    // so May (m' = 2) gives 308/5 = 61, which is March's 31 plus April's 30.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Inverse of DaysFromCivil: splits the day count into era, year of era and March-based day of
// year, then maps that back to a January-based month and year.
void CivilFromDays(std::int64_t z, int& year, int& month, int& day)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(y + (month <= 2));
}

int DaysInMonth(int year, int month)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    // C++ division truncates toward zero, so the quotient is stepped down once when a remainder
    // exists and the signs differ: -1/10 gives 0, which is corrected to -1.
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

} // namespace

FileTime FileTimeFromTimespec(const timespec& ts)
{
    // Dividing tv_nsec by 100 turns nanoseconds into ticks and drops the last two digits.
    return kUnixEpochAsFileTime + static_cast<FileTime>(ts.tv_sec) * kTicksPerSecond + ts.tv_nsec / 100;
}

timespec TimespecFromFileTime(FileTime ft)
{
    const FileTime rel = ft - kUnixEpochAsFileTime;
    timespec ts{};
    // Floor division keeps tv_nsec in 0..999999900 for moments before 1970: rel = -5 ticks gives
    // tv_sec = -1 and tv_nsec = 9999995 * 100 = 999999500.
    ts.tv_sec = static_cast<time_t>(FloorDiv(rel, kTicksPerSecond));
    ts.tv_nsec = static_cast<long>((rel - static_cast<FileTime>(ts.tv_sec) * kTicksPerSecond) * 100);
    return ts;
}

FileTime CurrentFileTime()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return FileTimeFromTimespec(ts);
}

SystemTime FileTimeToSystemTime(FileTime ft)
{
    const std::int64_t ticksPerDay = 86400LL * kTicksPerSecond;
    const std::int64_t rel = ft - kUnixEpochAsFileTime;
    const std::int64_t days = FloorDiv(rel, ticksPerDay);
    // rest stays in 0..ticksPerDay-1 even before 1970, and the hour, minute and second splits
    // below rely on that.
    std::int64_t rest = rel - days * ticksPerDay;
    SystemTime st;
    CivilFromDays(days, st.year, st.month, st.day);
    // days % 7 lies in -6..6, so adding 11 keeps the sum positive: day 0 gives 4, and day -1 gives
    // 3 (Wednesday).
    st.dayOfWeek = static_cast<int>(((days % 7) + 11) % 7); // 1970-01-01 was a Thursday
    st.hour = static_cast<int>(rest / (3600 * kTicksPerSecond));
    rest %= 3600 * kTicksPerSecond;
    st.minute = static_cast<int>(rest / (60 * kTicksPerSecond));
    rest %= 60 * kTicksPerSecond;
    st.second = static_cast<int>(rest / kTicksPerSecond);
    rest %= kTicksPerSecond;
    // 10000 ticks make one millisecond; ticks below a millisecond are dropped.
    st.milliseconds = static_cast<int>(rest / 10000);
    return st;
}

std::optional<FileTime> SystemTimeToFileTime(const SystemTime& st)
{
    // dayOfWeek is not checked; the day is tested against the month's length, so February 29
    // passes only in leap years.
    if (st.year < 1601 || st.year > 30827 || st.month < 1 || st.month > 12 || st.day < 1 ||
        st.day > DaysInMonth(st.year, st.month) || st.hour < 0 || st.hour > 23 || st.minute < 0 || st.minute > 59 ||
        st.second < 0 || st.second > 59 || st.milliseconds < 0 || st.milliseconds > 999)
        return std::nullopt;
    const std::int64_t days = DaysFromCivil(st.year, static_cast<unsigned>(st.month), static_cast<unsigned>(st.day));
    const std::int64_t seconds = days * 86400 + st.hour * 3600 + st.minute * 60 + st.second;
    return kUnixEpochAsFileTime + seconds * kTicksPerSecond + static_cast<FileTime>(st.milliseconds) * 10000;
}

std::int64_t LocalOffsetAt(FileTime utc)
{
    const time_t t = TimespecFromFileTime(utc).tv_sec;
    tm local{};
    // A time the C library cannot convert counts as offset 0.
    if (localtime_r(&t, &local) == nullptr)
        return 0;
    // tm_gmtoff counts seconds east of UTC, so zones east of UTC give positive offsets.
    return local.tm_gmtoff;
}

std::int64_t LocalOffsetNow()
{
    return LocalOffsetAt(CurrentFileTime());
}

namespace {

constexpr FileTime kTicksPerDay = 86400LL * kTicksPerSecond;

// The UTC moments whose local wall-clock reading is local: one normally, two
// in the hour a clock change repeats (earlier first), none in the hour it
// skips. Offsets change at most once within a day on either side, so the
// offsets a day before and a day after are the only candidates.
struct LocalReadings {
    // The earlier UTC moment among the candidates that matched; it has meaning only when count >
    // 0.
    FileTime first = 0;
    int count = 0;
    // Offset a day before, which LocalFileTimeToFileTime uses for a skipped time.
    std::int64_t offsetBefore = 0;
};

LocalReadings ReadingsOf(FileTime local)
{
    LocalReadings readings;
    readings.offsetBefore = LocalOffsetAt(local - kTicksPerDay);
    const std::int64_t offsets[] = {readings.offsetBefore, LocalOffsetAt(local + kTicksPerDay)};
    // Equal offsets would give the same candidate twice, so only one is tested.
    const int candidates = offsets[0] == offsets[1] ? 1 : 2;
    for (int i = 0; i < candidates; ++i) {
        const FileTime utc = local - offsets[i] * kTicksPerSecond;
        // A candidate counts only if the offset in force at it is the one assumed. With +3600
        // before and +7200 after a change at 01:00 UTC, local 02:30 gives 01:30 UTC (offset there
        // +7200) and 00:30 UTC (offset there +3600), so both fail.
        if (LocalOffsetAt(utc) != offsets[i])
            continue;
        if (readings.count == 0 || utc < readings.first)
            readings.first = utc;
        ++readings.count;
    }
    return readings;
}

} // namespace

FileTime FileTimeToLocalFileTime(FileTime utc)
{
    return utc + LocalOffsetAt(utc) * kTicksPerSecond;
}

FileTime LocalFileTimeToFileTime(FileTime local)
{
    const LocalReadings readings = ReadingsOf(local);
    if (readings.count > 0)
        return readings.first;
    // For a skipped time the offset from before the change carries it past the jump: in the
    // example above 02:30 becomes 01:30 UTC, which reads 03:30 local.
    return local - readings.offsetBefore * kTicksPerSecond;
}

bool LocalFileTimeExists(FileTime local)
{
    return ReadingsOf(local).count > 0;
}

SystemTime FileTimeToLocalSystemTime(FileTime utc)
{
    return FileTimeToSystemTime(FileTimeToLocalFileTime(utc));
}

std::optional<FileTime> LocalSystemTimeToFileTime(const SystemTime& local)
{
    const auto wallClock = SystemTimeToFileTime(local);
    // Checked first because LocalFileTimeToFileTime maps a skipped time instead of rejecting it.
    if (!wallClock || !LocalFileTimeExists(*wallClock))
        return std::nullopt;
    return LocalFileTimeToFileTime(*wallClock);
}

std::optional<DosDateTime> FileTimeToDosDateTime(FileTime ft)
{
    const SystemTime st = FileTimeToSystemTime(ft);
    // The DOS year field has 7 bits counted from 1980.
    if (st.year < 1980 || st.year > 2107)
        return std::nullopt;
    DosDateTime dos;
    dos.date = static_cast<std::uint16_t>(((st.year - 1980) << 9) | (st.month << 5) | st.day);
    // Seconds are stored halved, so an odd second rounds down and milliseconds are lost.
    dos.time = static_cast<std::uint16_t>((st.hour << 11) | (st.minute << 5) | (st.second / 2));
    return dos;
}

FileTime DosDateTimeToFileTime(DosDateTime dos)
{
    SystemTime st;
    st.year = 1980 + (dos.date >> 9);
    st.month = (dos.date >> 5) & 0x0F;
    st.day = dos.date & 0x1F;
    st.hour = dos.time >> 11;
    st.minute = (dos.time >> 5) & 0x3F;
    st.second = (dos.time & 0x1F) * 2;
    // Fields that form no valid date, such as month 0 in a zeroed word, give 0.
    return SystemTimeToFileTime(st).value_or(0);
}

std::uint64_t PerformanceCounter()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000000000ULL + static_cast<std::uint64_t>(ts.tv_nsec);
}

std::uint32_t TickCount()
{
    // The cast keeps the low 32 bits, so the count wraps about every 49.7 days.
    return static_cast<std::uint32_t>(PerformanceCounter() / 1000000ULL);
}

} // namespace dorvane
