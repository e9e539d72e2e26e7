#pragma once
// Writes the search results to a text file: every path's bytes as stored,
// each followed by CR LF, no byte-order mark.

#include <string>
#include <vector>

namespace dorvane {

// Creates target or replaces its content through TSafeOutputFile: the lines
// go to a private temporary file in the same folder first, which then
// replaces target, so a failed export leaves an existing file untouched; a
// symbolic link at target (the name the user picked) is written through. An existing read-only target is
// refused, as opening it for writing would be. Throws std::runtime_error
// naming the file and the system's reason when the file cannot be written.
void ExportFileList(const std::string& target, const std::vector<std::string>& lines);

} // namespace dorvane
