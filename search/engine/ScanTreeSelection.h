#pragma once
// Walks the selection entries of a folder tree ("path" of a ticked file,
// "path/*" of a ticked folder) and hands each folder to a scanner. Shared by
// the file search and the duplicate finder, which scan with their own rules.

#include <functional>
#include <string>
#include <vector>

namespace dorvane {

// scanFolder(folder with trailing '/', recursive). A run of file entries of
// the same folder scans that folder once, without its subfolders. Links to
// folders and entries that no longer exist scan nothing (ClassifyTreeEntry).
// stop() is consulted before each entry; a true result ends the walk.
void ScanTreeSelection(const std::vector<std::string>& entries,
                       const std::function<void(const std::string& folder, bool recursive)>& scanFolder,
                       const std::function<bool()>& stop = {});

} // namespace dorvane
