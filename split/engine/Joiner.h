#pragma once
// Rebuilds a file from the parts the splitter wrote. Parts carry no header:
// their names are the only link between them, so the set is found by the
// wildcard pattern folder + source name + ".*.dvp" and checked by its numbers.

#include "platform/engine/RunControl.h"

#include <cstdint>
#include <string>
#include <vector>

namespace dorvane {

// Adds the full path of every file in the part's folder that matches
// source name + ".*.dvp" (hidden files included) to parts, keeping it sorted
// in listing order (letter case ignored); returns how many were added.
std::int64_t FindSiblingParts(const std::string& partPath, std::vector<std::string>& parts, const RunControl& run);

enum class TPartSetProblem {
    None,
    TooFewParts,     // fewer than two parts
    NumberingBroken, // a gap, a repeated number, a number outside 1..n, or mixed widths
};

// Keeps the real parts of a pattern match: names whose number field is a
// run of decimal digits (other matches, such as "Bericht.pdf.alt.dvp" or the
// parts of a file named "Bericht.pdf.1", are not parts of this file). The
// numbers must then be exactly 1 to n, each written with the digit count of
// n, as the splitter writes them. A missing last part leaves a complete-looking
// set and cannot be seen from the names.
TPartSetProblem SelectPartSet(const std::string& sourceName, std::vector<std::string>& parts);

// Joins all parts of the set that partPath belongs to into outputFolder +
// source name (folder ending in '/', created with its parents when missing).
// True when every part was copied. Nothing is written when the set is
// incomplete or mixed (see SelectPartSet) or when the output would replace
// one of the parts. A read-only output of the same name is replaced. On a
// failure or cancel after the output was created, it stays with what was
// copied. The output gets the attribute bits and file times of the last part
// opened. Progress is reported as bytes done of the parts' total size.
bool JoinParts(const std::string& partPath, const std::string& outputFolder, const RunControl& run);

} // namespace dorvane
