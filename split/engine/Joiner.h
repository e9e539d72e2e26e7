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
    SizesDoNotFit,   // the sizes cannot come from one split
};

// The English reason for a problem of a part set (empty for None).
std::string PartSetProblemText(TPartSetProblem problem);

// Keeps the real parts of a pattern match: names whose number field is a
// run of decimal digits (other matches, such as "Bericht.pdf.alt.dvp" or the
// parts of a file named "Bericht.pdf.1", are not parts of this file). The
// numbers must then be exactly 1 to n, each written with the digit count of
// n, as the splitter writes them. A missing last part leaves a complete-looking
// set and cannot be seen from the names.
TPartSetProblem SelectPartSet(const std::string& sourceName, std::vector<std::string>& parts);

// The sizes of a set in part order fit one split when every part but the
// last has the same size and the last is not empty and not larger.
TPartSetProblem CheckPartSizes(const std::vector<std::int64_t>& sizes);

// Joins all parts of the set that partPath belongs to into outputFolder +
// source name (folder ending in '/', created with its parents when missing).
// True when every part was copied. The joined file is written under a
// private temporary name and takes the output name only when it is complete:
// a failure, a cancel, a full disk or a killed process leave an existing
// file of that name as it was. Nothing is written when the set is
// incomplete or mixed (see SelectPartSet and CheckPartSizes), when a part
// changes while it is read, when a symbolic link stands at the output name,
// or when the output would replace one of the parts. A read-only output of
// the same name is replaced. The output gets the permission bits of the
// first part and the attribute bits and file times of the last part opened.
// Progress is reported as bytes done of the parts' total size. reason, when
// given, receives why a join failed.
bool JoinParts(const std::string& partPath, const std::string& outputFolder, const RunControl& run,
               std::string* reason = nullptr);

// The join run, for the window and the command line alike: the set of each
// named part into outputFolder, top to bottom while run.Cancelled() is
// false. A part of a set joined earlier in the run succeeds without joining
// again; a set whose output name an earlier set of the run took fails
// without writing anything.
TBatchSummary JoinPartSets(const std::vector<std::string>& partPaths, const std::string& outputFolder,
                           const RunControl& run, const TRowHooks& hooks = {});

} // namespace dorvane
