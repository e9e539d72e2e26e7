#pragma once
// Foreseeing, before anything is renamed, which rows of the rename preview
// cannot get their new name, so the preview can show it instead of the run
// failing without a word.

#include "rename/engine/RenameRow.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace dorvane {

// The longest file name, in bytes, the usual Linux file systems take.
inline constexpr std::size_t kMaxFileNameBytes = 255;

// What is wrong with a new name on its own, whatever else is in the folder:
// unchanged, empty, only the extension left of a name that had one before
// it, holding '/' or NUL or being "." or "..", too long.
TNameProblem NameProblemOf(std::string_view oldName, std::string_view newName);

// The problem of a row in words, for the command line and the engines'
// reasons: "'b.txt' exists already", "the new name is the old name", ...
// Row numbers count from 1, as the preview shows them.
std::string NameProblemText(const TRenameRow& row);

// Plays the run through on the names alone, top to bottom as it will go,
// and writes into every row its Problem, OtherRow and Reason (npNone and
// empty when its rename can work). A name held by a file of the run counts
// as free once the row of that file has been renamed away above it. The
// files are only looked at. Returns how many rows cannot get their name.
std::size_t CheckNewNames(std::vector<TRenameRow>& rows);

} // namespace dorvane
