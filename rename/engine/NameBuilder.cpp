/*
 * Builds each preview row's new name from its old name and the rename options. BuildNewName splits
 * off the extension and picks the base: the old stem, a fixed new name, or the stem with a
 * replacement. It then adds text, a zero-padded running number, and date or time parts, in that
 * order, and puts the extension back. BuildNewNames runs this over all rows with one shared number
 * width and one moment for the current date, pumping after each row.
 */
#include "rename/engine/NameBuilder.h"

#include "platform/engine/FileSystem.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace dorvane {

namespace {

// 0 to 9 give 1, 10 gives 2 and 1000 gives 4.
int DecimalDigits(std::size_t value)
{
    int digits = 1;
    while (value >= 10) {
        value /= 10;
        ++digits;
    }
    return digits;
}

// An empty separator joins directly, and partFirst puts part before base: base "a", part "01",
// separator "_" and partFirst give "01_a".
std::string Joined(const std::string& base, const std::string& part, std::string_view separator, bool partFirst)
{
    std::string out;
    out.reserve(base.size() + separator.size() + part.size());
    if (partFirst)
        out.append(part).append(separator).append(base);
    else
        out.append(base).append(separator).append(part);
    return out;
}

// A date or time text goes behind the base after one blank, or is the whole
// base when there is nothing before it.
void AppendWithBlank(std::string& base, const std::string& text)
{
    if (!base.empty())
        base += ' ';
    base += text;
}

// dtCurrent never touches the file. For the file-based types, times that cannot be read give
// nullopt, and the caller then leaves out date and time.
std::optional<SystemTime> DateSourceOf(const TRenameRow& row, TRenameDateType type, const SystemTime& moment)
{
    if (type == TRenameDateType::dtCurrent)
        return moment;
    const auto times = GetFileTimes(row.OldPath());
    if (!times)
        return std::nullopt;
    switch (type) {
    case TRenameDateType::dtChange:
        return FileTimeToLocalSystemTime(times->lastWrite);
    case TRenameDateType::dtCreation:
        return FileTimeToLocalSystemTime(times->creation);
    case TRenameDateType::dtAccess:
        return FileTimeToLocalSystemTime(times->lastAccess);
    case TRenameDateType::dtCurrent:
        break;
    }
    return moment;
}

// nsReplace works on the stem only, so the replacement never reaches the extension.
std::string BaseOf(const std::string& stem, const TRenameOptions& options)
{
    switch (options.NameSource) {
    case TRenameNameSource::nsNew:
        return options.NewName;
    case TRenameNameSource::nsReplace:
        return ReplaceAll(stem, options.ReplaceOld, options.ReplaceNew);
    case TRenameNameSource::nsOld:
        break;
    }
    return stem;
}

} // namespace

int NumberWidth(std::size_t rowCount, int chosenDigits)
{
    // 120 rows with 2 chosen digits give 3, and 5 rows with 0 give 1.
    return std::max(DecimalDigits(rowCount), chosenDigits);
}

std::string FormatNumber(std::size_t n, int width)
{
    std::string digits = std::to_string(n);
    if (static_cast<int>(digits.size()) < width)
        digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
    return digits;
}

TNameParts SplitFileName(std::string_view name)
{
    // The last dot splits the name, so "a.tar.gz" gives stem "a.tar" and extension ".gz", and
    // ".bashrc" gives an empty stem and extension ".bashrc".
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return {std::string(name), {}};
    return {std::string(name.substr(0, dot)), std::string(name.substr(dot))};
}

std::string ReplaceAll(std::string_view text, std::string_view search, std::string_view replacement)
{
    if (search.empty())
        return std::string(text);
    std::string out;
    std::size_t from = 0;
    // Each search starts after the previous hit, so matches never overlap: replacing "aa" with "b"
    // in "aaa" gives "ba".
    for (auto hit = text.find(search); hit != std::string_view::npos; hit = text.find(search, from)) {
        out.append(text.substr(from, hit - from)).append(replacement);
        from = hit + search.size();
    }
    out.append(text.substr(from));
    return out;
}

std::string DateText(const SystemTime& t)
{
    char text[32];
    // Year, month and day are zero-padded to four, two and two digits, so year 7, month 3, day 5
    // gives "0007-03-05".
    std::snprintf(text, sizeof(text), "%04d-%02d-%02d", t.year, t.month, t.day);
    return text;
}

std::string TimeText(const SystemTime& t)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%02d-%02d-%02d", t.hour, t.minute, t.second);
    return text;
}

SystemTime CurrentLocalMoment()
{
    return FileTimeToLocalSystemTime(CurrentFileTime());
}

std::string BuildNewName(const TRenameRow& row, const TRenameOptions& options, std::size_t number, int numberWidth,
                         const SystemTime& moment)
{
    const TNameParts parts = SplitFileName(row.OldName);
    std::string base = BaseOf(parts.Stem, options);

    if (options.AddText)
        base = Joined(base, options.Text, {}, options.TextInFront);

    if (options.AddNumbers)
        base = Joined(base, FormatNumber(number, numberWidth), options.NumbersSeparator, options.NumbersAtStart);

    if (options.AddDate) {
        // A file's time goes in as the user reads it elsewhere: local time,
        // with the summer or winter offset of that moment.
        if (const auto when = DateSourceOf(row, options.DateType, moment)) {
            if (options.DatePart)
                AppendWithBlank(base, DateText(*when));
            if (options.TimePart)
                AppendWithBlank(base, TimeText(*when));
        }
    }
    // The extension is added last, so text, numbers and date never land behind it.
    return base + parts.Extension;
}

void BuildNewNames(std::vector<TRenameRow>& rows, const TRenameOptions& options, const SystemTime& moment,
                   const RunControl& run)
{
    // The width comes from the row count, so all rows share it: 12 rows with automatic digits give
    // 01 to 12.
    const int width = NumberWidth(rows.size(), options.NumbersDigits);
    // Indexed on purpose: the pump may let the window reorder rows meanwhile,
    // and each index still names a valid row then.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // i + 1 makes the numbering start at 1.
        rows[i].NewName = BuildNewName(rows[i], options, i + 1, width, moment);
        run.Pump();
    }
}

void BuildNewNames(std::vector<TRenameRow>& rows, const TRenameOptions& options, const RunControl& run)
{
    // The moment is read once here, so every row of one build gets the same current date, even if
    // the build runs past midnight.
    BuildNewNames(rows, options, CurrentLocalMoment(), run);
}

} // namespace dorvane
