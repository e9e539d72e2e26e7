#include "duplicates/engine/DuplicateGroups.h"

#include "duplicates/engine/DuplicatesData.h"

namespace dorvane {

int TDuplicateGroups::Place(const std::string& key, const std::string& digest, std::int64_t size,
                            std::size_t firstId, const std::string& firstPath,
                            std::size_t laterId, const std::string& laterPath)
{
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
    const auto [it, inserted] = m_groupOfFile.try_emplace(fileId, group);
    if (!inserted)
        return false;
    m_groups[group].Files.push_back(path);
    ++m_fileCount;
    if (m_events.FileAdded)
        m_events.FileAdded(group, path);
    return true;
}

std::vector<TDuplicateGroup> TDuplicateGroups::TopFirst() const
{
    return {m_groups.rbegin(), m_groups.rend()};
}

} // namespace dorvane
