#include "search/engine/ScanTreeSelection.h"

#include "platform/engine/FileSystem.h"

namespace dorvane {

namespace {

// The tree writes a ticked folder as its path followed by "/*". Names may
// contain '*' on Linux, even a file named just "*", so the folder form is
// recognised by its shape first: a file named "*" inside a ticked folder must
// not turn the scan of the whole tree into a scan of that one folder.
bool IsFolderEntry(const std::string& entry)
{
    return entry.size() >= 2 && entry.ends_with("/*");
}

} // namespace

void ScanTreeSelection(const std::vector<std::string>& entries,
                       const std::function<void(const std::string& folder, bool recursive)>& scanFolder,
                       const std::function<bool()>& stop)
{
    // Only file entries update the remembered folder, so a run of file
    // entries of one folder scans it once, even with folder entries between.
    std::string remembered;
    for (const std::string& entry : entries) {
        if (stop && stop())
            return;
        if (IsFolderEntry(entry)) {
            const std::string folder = entry.substr(0, entry.size() - 1);
            if (FolderExists(folder))
                scanFolder(folder, true);
        } else if (FileExists(entry)) {
            // The whole folder of the file is scanned, not only the file:
            // file entries stand for the files of a partly unticked folder.
            const std::string folder = ParentFolder(entry);
            if (folder != remembered) {
                scanFolder(folder, false);
                remembered = folder;
            }
        } else {
            // A file that vanished since the tree listed it: its folder.
            const std::string folder = ParentFolder(entry);
            if (!folder.empty() && FolderExists(folder))
                scanFolder(folder, true);
        }
    }
}

} // namespace dorvane
