#include "app/engine/FolderEnumerator.h"

#include "platform/engine/FileSystem.h"

#include <sys/stat.h>

#include <unordered_set>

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

namespace {

enum class OnDisk { Missing, File, Folder, LinkToFile, OtherLink, Other };

// What lies at path, without following a link at its last component.
OnDisk LookAt(const std::string& path)
{
    struct stat own {};
    if (lstat(path.c_str(), &own) != 0)
        return OnDisk::Missing;
    if (S_ISLNK(own.st_mode)) {
        struct stat target {};
        return stat(path.c_str(), &target) == 0 && S_ISREG(target.st_mode) ? OnDisk::LinkToFile : OnDisk::OtherLink;
    }
    if (S_ISDIR(own.st_mode))
        return OnDisk::Folder;
    return S_ISREG(own.st_mode) ? OnDisk::File : OnDisk::Other;
}

std::string WithoutTrailingSeparators(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

TreeEntry ItemEntry(const std::string& path)
{
    switch (LookAt(path)) {
    case OnDisk::File:
    case OnDisk::LinkToFile:
        return {TreeEntryKind::File, path};
    case OnDisk::Folder:
        return {TreeEntryKind::Folder, WithTrailingSeparator(path)};
    case OnDisk::OtherLink:
        return {TreeEntryKind::Link, path};
    default:
        return {TreeEntryKind::Gone, path};
    }
}

} // namespace

TreeEntry ClassifyTreeEntry(const std::string& entry)
{
    if (entry.size() >= 3 && entry.ends_with("//*")) {
        // The file named "*" itself; the doubled separator only marks it.
        const std::string file = entry.substr(0, entry.size() - 3) + "/*";
        TreeEntry item = ItemEntry(file);
        return item.kind == TreeEntryKind::Folder ? TreeEntry{TreeEntryKind::Gone, file} : item;
    }
    if (entry.size() >= 2 && entry.ends_with("/*")) {
        const std::string folder = WithoutTrailingSeparators(entry.substr(0, entry.size() - 1));
        TreeEntry item = ItemEntry(folder);
        // "folder/*" of a file that replaced the folder is not that file.
        if (item.kind == TreeEntryKind::File)
            return {TreeEntryKind::Gone, folder};
        // The folder form is the caller's explicit word for a link to a
        // folder (the tree writes a ticked link without it; a command line
        // operand may be one): that one folder, whose walk follows no link.
        if (item.kind == TreeEntryKind::Link && FolderExists(folder))
            return {TreeEntryKind::Folder, WithTrailingSeparator(folder)};
        return item;
    }
    return ItemEntry(WithoutTrailingSeparators(entry));
}

std::string TreeEntryOfFile(const std::string& path)
{
    if (path.size() >= 2 && path.ends_with("/*"))
        return path.substr(0, path.size() - 1) + "/*";
    return path;
}

std::string TreeEntryOfFolder(const std::string& folder)
{
    return WithTrailingSeparator(WithoutTrailingSeparators(folder)) + "*";
}

void ExpandTreeSelection(const std::vector<std::string>& entries, std::string_view mask, bool recursive,
                         const RunControl& run, const AddItem& addItem)
{
    // A file named twice (a file entry and its folder, or an entry given
    // twice) is one item: a run must not act on it a second time.
    std::unordered_set<std::string> added;
    const AddItem addOnce = [&](const std::string& path) {
        if (added.insert(path).second)
            addItem(path);
    };
    for (const std::string& entry : entries) {
        if (run.Cancelled())
            return;
        const TreeEntry item = ClassifyTreeEntry(entry);
        switch (item.kind) {
        case TreeEntryKind::File:
        case TreeEntryKind::Link:
            addOnce(item.path);
            break;
        case TreeEntryKind::Folder:
            CollectFolderFiles(item.path, mask, recursive, run, addOnce);
            break;
        case TreeEntryKind::Gone:
            break; // never the files of its parent folder
        }
        run.Pump();
    }
}

} // namespace dorvane
