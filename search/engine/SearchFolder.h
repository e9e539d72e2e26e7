#pragma once
// The recursive folder scan of the file search: lists the files of a folder
// that match the criteria, then walks its subfolders depth-first, each in
// listing order. Front ends receive the results through SearchSink and keep
// control through RunControl (pump, cancel); the scan itself holds no state.

#include "platform/engine/RunControl.h"
#include "search/engine/SearchCriteria.h"

#include <functional>
#include <string>
#include <vector>

namespace dorvane {

struct SearchSink {
    std::function<void(const std::string& folder)> folderEntered; // each folder as its scan begins
    std::function<void(const std::string& path)> fileFound;       // full path of each match
};

// Scans folder (with trailing '/'), and every folder below it when recursive.
// A folder's files are tested in the file system's order and reported
// together in listing order. The cancel test runs after every tested file,
// after every reported one and before every subfolder; a cancelled scan
// returns at once and keeps what it reported.
void SearchFolder(const std::string& folder, const SearchCriteria& criteria, bool recursive, const SearchSink& sink,
                  const RunControl& run);

// ScanTreeSelection with SearchFolder as the scanner; stops between entries
// once the run is cancelled.
void SearchTreeSelection(const std::vector<std::string>& entries, const SearchCriteria& criteria,
                         const SearchSink& sink, const RunControl& run);

// Size of a file in bytes, or -1 when the path cannot be read.
double FileSizeOf(const std::string& path);

// A UTC file time as local wall-clock time at DOS resolution: two-second
// steps, seconds rounded down. Uses the offset in force at that moment.
LocalDateTime FileTimeToLocalDateTime(FileTime utc);

// The date filter (DateMode other than dmAny) of a file time in UTC.
bool PassesDateOf(FileTime utc, const SearchCriteria& criteria);

// The filters of one listed file, in the scan's order: extension, size, date.
bool PassesExtensionFilter(const std::string& name, const SearchCriteria& criteria);
bool PassesSizeFilter(const std::string& path, const SearchCriteria& criteria);
bool PassesDateFilter(const std::string& path, const SearchCriteria& criteria);

} // namespace dorvane
