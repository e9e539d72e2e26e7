/*
 * Keys a path by its folder's device and inode plus its name, caching each folder text's identity
 * in m_folders so a list stats each folder once.
 */
#include "platform/engine/EntryKey.h"

#include "platform/engine/FileSystem.h"

#include <set>
#include <sys/stat.h>

namespace dorvane {

std::string TEntryKeys::KeyOf(const std::string& path)
{
    const std::string folder = ParentFolder(path);
    auto known = m_folders.find(folder);
    if (known == m_folders.end()) {
        struct stat info {};
        // An empty folder text means the current folder, and stat follows links, so a linked
        // folder gets its target's identity.
        if (stat(folder.empty() ? "." : folder.c_str(), &info) != 0)
            return "path:" + ExpandFileName(path);
        // Only found folders are kept: one made later gets its identity then.
        known = m_folders.emplace(folder, std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino)).first;
    }
    return known->second + "/" + FileNameOf(path);
}

std::vector<bool> RepeatedEntries(const std::vector<std::string>& paths)
{
    TEntryKeys keys;
    std::set<std::string> seen;
    std::vector<bool> repeated;
    repeated.reserve(paths.size());
    for (const std::string& path : paths)
        repeated.push_back(!seen.insert(keys.KeyOf(path)).second);
    return repeated;
}

} // namespace dorvane
