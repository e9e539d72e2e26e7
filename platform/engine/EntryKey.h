#pragma once
// Names a folder entry whatever the spelling of its path: the device and
// inode of its folder, and its name. "a/./b", "a//b" and "link-to-a/b" are
// the same entry; two hard links of one file are two entries, as they are
// two names a tool works on. A folder that cannot be read names its entries
// by the absolute path text instead. Batches use it to work on a file listed
// twice only once.

#include <map>
#include <string>
#include <vector>

namespace dorvane {

class TEntryKeys final {
public:
    std::string KeyOf(const std::string& path);

private:
    std::map<std::string, std::string> m_folders; // folder text -> "dev:ino"
};

// Why a batch passes over a row whose entry it has had earlier in the list.
inline constexpr const char* kListedEarlier = "the same file is listed earlier in this run";

// For every path of the list: true when an earlier path names the same entry.
std::vector<bool> RepeatedEntries(const std::vector<std::string>& paths);

} // namespace dorvane
