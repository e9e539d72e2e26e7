#pragma once
// Carrying out the rename preview: row by row, top to bottom, never
// replacing an existing file.

#include "platform/engine/RunControl.h"
#include "rename/engine/RenameRow.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace dorvane {

// A name this file system can take inside the row's folder: not empty, not
// "." or "..", and without '/' or NUL, so a rule text can never move a file
// into another folder.
bool IsPlainFileName(std::string_view name);

// Renames one row within its folder. False (nothing renamed) when the new
// name equals the current one exactly, is not a plain file name, or the
// platform refuses (target exists, file gone, access denied); problem and
// reason, when given, then tell why ("'b.txt' exists already", the system's
// error text, ...).
bool RenameOne(const TRenameRow& row, TNameProblem* problem = nullptr, std::string* reason = nullptr);

struct TRenameSummary {
    std::size_t Successes = 0;
    std::size_t Total = 0; // every row, also those a cancel left undone
    bool Cancelled = false;
};

// Renames the rows top to bottom while the run is not cancelled and marks
// each; a failed row gets its Problem and Reason. beforeRow(index) runs before a row is touched (the window selects and
// scrolls to it), afterRow(index) once its mark is set; the pump follows.
TRenameSummary ExecuteRename(std::vector<TRenameRow>& rows, const RunControl& run,
                             const std::function<void(std::size_t)>& beforeRow = {},
                             const std::function<void(std::size_t)>& afterRow = {});

} // namespace dorvane
