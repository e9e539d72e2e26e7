#include "search/engine/ScanTreeSelection.h"

#include "app/engine/FolderEnumerator.h"
#include "platform/engine/FileSystem.h"

namespace dorvane {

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
        // The entries are read as the shared expansion reads them: a folder
        // holding a file named "*" is still the whole folder, a link to a
        // folder is never scanned, and an entry that vanished adds nothing
        // (in particular not its parent folder, which may hold a subfolder
        // the user unticked).
        const TreeEntry item = ClassifyTreeEntry(entry);
        if (item.kind == TreeEntryKind::Folder) {
            scanFolder(item.path, true);
        } else if (item.kind == TreeEntryKind::File) {
            // The whole folder of the file is scanned, not only the file:
            // file entries stand for the files of a partly unticked folder.
            const std::string folder = ParentFolder(item.path);
            if (folder != remembered) {
                scanFolder(folder, false);
                remembered = folder;
            }
        }
    }
}

} // namespace dorvane
