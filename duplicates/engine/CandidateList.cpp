#include "duplicates/engine/CandidateList.h"

#include <algorithm>

namespace dorvane {

bool TCandidateList::Add(std::int64_t size, std::string path, const TFileIdentity& identity)
{
    if (!m_identities.insert(identity).second)
        return false;
    m_entries.push_back({size, {std::move(path), {}}});
    return true;
}

std::vector<TCandidateEntry>& TCandidateList::Entries()
{
    if (m_sortedCount != m_entries.size()) {
        // Entries added since the last sort are newer than every sorted one:
        // they go before the sorted ones of their size, newest first. A stable
        // sort by size of (new entries reversed, then the sorted ones) gives
        // exactly that order.
        std::reverse(m_entries.begin() + static_cast<std::ptrdiff_t>(m_sortedCount), m_entries.end());
        std::rotate(m_entries.begin(), m_entries.begin() + static_cast<std::ptrdiff_t>(m_sortedCount), m_entries.end());
        std::stable_sort(m_entries.begin(), m_entries.end(),
                         [](const TCandidateEntry& a, const TCandidateEntry& b) { return a.Size < b.Size; });
        m_sortedCount = m_entries.size();
    }
    return m_entries;
}

} // namespace dorvane
