#include "app/engine/FolderEnumerator.h"

#include "platform/engine/FileSystem.h"

namespace dorvane {

bool CollectFolderFiles(const std::string& folder, std::string_view mask, bool recursive, const RunControl& run,
                        const AddItem& addItem)
{
    run.Pump();
    for (const DirEntry& entry : ListDirectory(folder, mask, ListWhat::FilesOnly)) {
        addItem(folder + entry.name);
        run.Pump();
        if (run.Cancelled())
            return false;
    }
    if (!recursive)
        return true;
    for (const DirEntry& entry : ListDirectory(folder, "*", ListWhat::FoldersOnly)) {
        if (run.Cancelled())
            return false;
        if (!CollectFolderFiles(folder + entry.name + "/", mask, recursive, run, addItem))
            return false;
    }
    return true;
}

void ExpandTreeSelection(const std::vector<std::string>& entries, std::string_view mask, bool recursive,
                         const RunControl& run, const AddItem& addItem)
{
    for (const std::string& entry : entries) {
        if (run.Cancelled())
            return;
        if (FileExists(entry)) {
            addItem(entry);
        } else if (!entry.empty() && entry.find('*') == entry.size() - 1) {
            const std::string folder = WithTrailingSeparator(entry.substr(0, entry.size() - 1));
            if (FolderExists(folder))
                CollectFolderFiles(folder, mask, recursive, run, addItem);
        } else {
            const std::string folder = ParentFolder(entry);
            if (FolderExists(folder))
                CollectFolderFiles(folder, mask, false, run, addItem);
        }
        run.Pump();
    }
}

} // namespace dorvane
