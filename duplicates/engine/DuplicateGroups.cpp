/*
 * Keeps the groups in creation order, finds a group's index by its key through a hash map, and
 * keeps one flag per file id so that each file row is added at most once. TakeTopFirst hands the
 * groups over newest first and empties every table.
 */
#include "duplicates/engine/DuplicateGroups.h"

#include "duplicates/engine/DuplicatesData.h"

#include <algorithm>

namespace dorvane {

int TDuplicateGroups::Place(const std::string& key, const std::string& digest, std::int64_t size, std::size_t firstId,
                            const std::string& firstPath, std::size_t laterId, const std::string& laterPath)
{
    // try_emplace stores the next index only for a new key. An existing key keeps its group, so a
    // later pair of the same content joins it.
    auto [it, created] = m_groupByKey.try_emplace(key, m_groups.size());
    const std::size_t group = it->second;
    if (created) {
        m_groups.push_back({digest, GroupSizeText(size), {}});
        if (m_events.GroupCreated)
            m_events.GroupCreated(group, digest, m_groups.back().SizeText);
    }
    int added = 0;
    added += AddFile(group, firstId, firstPath) ? 1 : 0;
    added += AddFile(group, laterId, laterPath) ? 1 : 0;
    return added;
}

bool TDuplicateGroups::AddFile(std::size_t group, std::size_t fileId, const std::string& path)
{
    // The vector at least doubles when it grows, which keeps resizes rare as ids climb. For
    // example, id 5 on an empty vector gives size max(6, 0) = 6.
    if (fileId >= m_placed.size())
        m_placed.resize(std::max(fileId + 1, 2 * m_placed.size()), false);
    if (m_placed[fileId])
        return false;
    m_placed[fileId] = true;
    m_groups[group].Files.push_back(path);
    ++m_fileCount;
    if (m_events.FileAdded)
        m_events.FileAdded(group, path);
    return true;
}

std::vector<TDuplicateGroup> TDuplicateGroups::TakeTopFirst()
{
    std::vector<TDuplicateGroup> groups = std::move(m_groups);
    std::reverse(groups.begin(), groups.end());
    m_groups.clear();
    m_groupByKey.clear();
    m_placed.clear();
    return groups;
}

} // namespace dorvane
