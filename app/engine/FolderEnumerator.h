#pragma once
// The folder enumerator behind every file list the tools build: the files of
// a folder first (listing order, hidden files included), then its subfolders
// depth-first. Also the expansion of folder-tree selection entries.

#include "platform/engine/RunControl.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace dorvane {

using AddItem = std::function<void(const std::string& fullPath)>;

// Adds every file of folder (trailing '/') whose name matches mask, then, when
// recursive, the files of each subfolder. Links to folders are not followed.
// Pumps after every file; stops at once when run.Cancelled() after an entry.
// Returns false when it stopped because of the cancel flag.
bool CollectFolderFiles(const std::string& folder, std::string_view mask, bool recursive, const RunControl& run,
                        const AddItem& addItem);

// Expands tree selection entries ("path" of a file, "path/*" of a folder) into
// files: an existing file gives itself; "folder/*" gives CollectFolderFiles of
// the folder; any other entry (a file that vanished) lists its parent folder
// without subfolders. Stops before the next entry once the run is cancelled.
void ExpandTreeSelection(const std::vector<std::string>& entries, std::string_view mask, bool recursive,
                         const RunControl& run, const AddItem& addItem);

} // namespace dorvane
