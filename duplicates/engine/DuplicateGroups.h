#pragma once
// The groups of identical files as the result tree shows them. A group is
// known by its key: files of one size whose bytes were found equal share a
// key, so two contents that happen to share a digest never share a group.
// The newest group stands on top.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace dorvane {

struct TDuplicateGroup {
    std::string Digest;             // text of the group row
    std::string SizeText;           // second column, e.g. "1 KB"
    std::vector<std::string> Files; // file rows in the order they were added
};

// Live reports for a front end that shows the tree while it grows. Group ids
// count from 0 in order of creation; each new group belongs on top.
struct TDuplicateGroupEvents {
    std::function<void(std::size_t group, const std::string& digest, const std::string& sizeText)> GroupCreated;
    std::function<void(std::size_t group, const std::string& path)> FileAdded;
};

class TDuplicateGroups final {
public:
    explicit TDuplicateGroups(TDuplicateGroupEvents events = {}) : m_events(std::move(events)) {}

    // Puts the file pair (first, later) of equal content into the group of
    // that key, creating it on top (with the digest as its text) when there is
    // none. A file already in the group is not added again. Returns the number
    // of file rows added.
    int Place(const std::string& key, const std::string& digest, std::int64_t size, std::size_t firstId,
              const std::string& firstPath, std::size_t laterId, const std::string& laterPath);

    std::size_t FileCount() const { return m_fileCount; }
    std::size_t GroupCount() const { return m_groups.size(); }

    // Groups top first, as the tree shows them: newest group first. Hands
    // the groups over; this object holds none afterwards.
    std::vector<TDuplicateGroup> TakeTopFirst();

private:
    bool AddFile(std::size_t group, std::size_t fileId, const std::string& path);

    TDuplicateGroupEvents m_events;
    std::vector<TDuplicateGroup> m_groups; // in order of creation
    std::unordered_map<std::string, std::size_t> m_groupByKey;
    // Every placement of a file goes to the group of its own content, so a file
    // belongs to at most one group and one flag per file id tells whether it
    // is there.
    std::vector<bool> m_placed;
    std::size_t m_fileCount = 0;
};

} // namespace dorvane
