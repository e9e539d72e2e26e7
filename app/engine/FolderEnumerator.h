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

// Folder-tree selection entries and what each stands for. The tree writes
// a ticked file as its path and a ticked folder as its path followed by "/*".
// Names may contain '*' on Linux, so the shape decides before the disk does:
//  - "folder/*" is the ticked folder, even when the folder holds a file
//    literally named "*" (and whatever '*' the folder's own name holds);
//    written for a link to a folder it is that folder (the tree never
//    writes a link so; a command-line operand may name one);
//  - "folder//*" (a doubled separator, which no other entry has) is the file
//    literally named "*" inside folder, ticked on its own;
//  - any other entry is the file, link or folder at that path.
// The last component is looked at without following a link: a symbolic link
// to a folder is a link entry, never walked into and never read as its
// parent folder. An entry whose item no longer exists stands for nothing.
enum class TreeEntryKind {
    File,   // a file, or a link to a file: the path itself
    Folder, // a real folder: everything below it
    Link,   // a link to a folder, or a dangling link: the link itself
    Gone,   // nothing there any more: adds nothing
};

struct TreeEntry {
    TreeEntryKind kind = TreeEntryKind::Gone;
    std::string path; // File and Link: the item; Folder: the folder with a trailing '/'
};

TreeEntry ClassifyTreeEntry(const std::string& entry);

// The entry the tree writes for a ticked file (see above: a file named "*"
// gets the doubled separator) and for a ticked folder.
std::string TreeEntryOfFile(const std::string& path);
std::string TreeEntryOfFolder(const std::string& folder);

// Expands tree selection entries into items, in entry order: a file (or a
// link to one) gives itself; a folder gives CollectFolderFiles of it; a link
// to a folder gives the link itself, one item, never followed; an entry that
// vanished gives nothing. A path is given once per run, however often the
// entries name it. Stops before the next entry once the run is cancelled.
void ExpandTreeSelection(const std::vector<std::string>& entries, std::string_view mask, bool recursive,
                         const RunControl& run, const AddItem& addItem);

} // namespace dorvane
