#pragma once
// Building the new names of the rename preview from its rows and the rules.
// The build covers every row in displayed order and changes no file.

#include "platform/engine/FileTime.h"
#include "platform/engine/RunControl.h"
#include "rename/engine/RenameOptions.h"
#include "rename/engine/RenameRow.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace dorvane {

// Digits of the running numbers: the digits of rowCount (1 for no rows),
// raised to the chosen count when one is chosen (0 = "automatisch").
int NumberWidth(std::size_t rowCount, int chosenDigits);
// n in decimal, padded on the left with zeros to at least width digits.
std::string FormatNumber(std::size_t n, int width);

// Stem and extension of a file name: the extension runs from the last '.'
// to the end (dot included) and is empty when there is no dot.
struct TNameParts {
    std::string Stem;
    std::string Extension;
};
TNameParts SplitFileName(std::string_view name);

// Every occurrence of search replaced left to right, without overlaps, exact
// case. An empty search text leaves the text as it is.
std::string ReplaceAll(std::string_view text, std::string_view search, std::string_view replacement);

// "YYYY-MM-DD" and "hh-mm-ss" as they go into a file name.
std::string DateText(const SystemTime& t);
std::string TimeText(const SystemTime& t);

// The local date and time now.
SystemTime CurrentLocalMoment();

// The new name of one row. number is the row's running number (1-based),
// used only with numbering on. A file date is the local day and time of the
// time stamp; when the file's time stamps cannot be read, the date and time
// parts are left out.
std::string BuildNewName(const TRenameRow& row, const TRenameOptions& options, std::size_t number, int numberWidth,
                         const SystemTime& moment);

// Writes every row's new name, top to bottom, pumping after each row.
// moment is the "Aktuelles Datum" of this build, the same for every row.
void BuildNewNames(std::vector<TRenameRow>& rows, const TRenameOptions& options, const SystemTime& moment,
                   const RunControl& run = {});
// Same, with the moment taken once from the clock when the build starts.
void BuildNewNames(std::vector<TRenameRow>& rows, const TRenameOptions& options, const RunControl& run = {});

} // namespace dorvane
