/*
 * Turns the typed name, ticked extensions and size unit into search criteria. It also compares
 * file times with the user's local calendar days, and builds local wall-clock values from picker
 * fields.
 */
#include "search/engine/SearchCriteria.h"

#include <cmath>
#include <tuple>

namespace dorvane {

void ApplyNameAndExtensions(SearchCriteria& criteria, const std::string& nameText, const ExtensionChoice& choice)
{
    // Example: name "foo" with only .mp3 ticked gives Pattern "foo.mp3"; with All off and nothing
    // ticked, Extensions stays empty and Pattern is "foo.*".
    const std::string namePart = nameText.empty() ? std::string("*") : nameText;
    criteria.Extensions.clear();
    if (!choice.All) {
        for (std::size_t i = 0; i < kStandardExtensions.size(); ++i)
            if (choice.Standard[i])
                criteria.Extensions.emplace_back(kStandardExtensions[i]);
        // An "other" box that is ticked but has an empty field adds nothing; typed text gets a
        // leading ".".
        for (std::size_t i = 0; i < choice.OtherChecked.size(); ++i)
            if (choice.OtherChecked[i] && !choice.OtherText[i].empty())
                criteria.Extensions.push_back("." + choice.OtherText[i]);
    }
    // A single extension goes into the listing mask itself; several are
    // matched during the scan against a mask that lists every file.
    if (criteria.Extensions.size() == 1)
        criteria.Pattern = namePart + criteria.Extensions.front();
    else
        criteria.Pattern = namePart + ".*";
}

double SizeLimitInBytes(double number, int unitIndex)
{
    // Example: 3 with unit index 2 gives 3 × 1024² = 3145728 bytes.
    return number * std::pow(1024.0, unitIndex);
}

CalendarDate LocalCalendarDateOf(FileTime utc)
{
    const SystemTime local = FileTimeToLocalSystemTime(utc);
    return {local.year, local.month, local.day};
}

bool PassesCalendarDay(FileTime utc, const SearchCriteria& criteria)
{
    const CalendarDate day = LocalCalendarDateOf(utc);
    // std::tie compares year first, then month, then day, so the comparisons run in calendar
    // order.
    const auto file = std::tie(day.Year, day.Month, day.Day);
    const auto chosen = std::tie(criteria.Date.Year, criteria.Date.Month, criteria.Date.Day);
    switch (criteria.DateMode) {
    case dmExactly:
        return file == chosen;
    case dmNewer:
        return file > chosen;
    case dmOlder:
        return file < chosen;
    // dmAny, dmBetween and any unknown mode pass this test.
    default:
        return true;
    }
}

LocalDateTime LocalDateTimeOf(int year, int month, int day, int hour, int minute, int second)
{
    SystemTime fields;
    fields.year = year;
    fields.month = month;
    fields.day = day;
    fields.hour = hour;
    fields.minute = minute;
    fields.second = second;
    // A failed conversion of the fields yields 0.
    return SystemTimeToFileTime(fields).value_or(0);
}

} // namespace dorvane
