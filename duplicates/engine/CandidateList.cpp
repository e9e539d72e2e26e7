/*
 * Collects candidate files compactly and hands them out ordered by size. Add refuses a second
 * entry with the same identity, reuses the last folder string when the folder repeats, and appends
 * each name to one shared buffer. Entries sorts lazily on the first access after additions, and
 * Path joins folder and name back together.
 */
#include "duplicates/engine/CandidateList.h"

#include <algorithm>

namespace dorvane {

bool TCandidateList::Add(std::int64_t size, std::string_view folder, std::string_view name,
                         const TFileIdentity& identity)
{
    if (!m_identities.insert(identity).second)
        return false;
    // The files of a folder arrive together, so one look back finds its entry.
    if (m_folders.empty() || m_folders.back() != folder)
        m_folders.emplace_back(folder);
    // A folder that comes back after another one is simply stored again; paths stay right and only
    // memory grows.
    TCandidateEntry entry;
    entry.Size = size;
    // Discovery counts additions and breaks ties between equal sizes when sorting.
    entry.Discovery = m_added++;
    entry.Folder = static_cast<std::uint32_t>(m_folders.size() - 1);
    entry.NameOffset = static_cast<std::uint32_t>(m_names.size());
    entry.NameLength = static_cast<std::uint32_t>(name.size());
    m_names.append(name);
    m_entries.push_back(entry);
    m_sorted = false;
    return true;
}

bool TCandidateList::Add(std::int64_t size, const std::string& path, const TFileIdentity& identity)
{
    const auto slash = path.rfind('/');
    // With no slash, the folder is empty and the whole path is the name. For "/a/b.txt", the
    // folder "/a/" keeps its slash, so Path gives back "/a/b.txt".
    const std::size_t split = slash == std::string::npos ? 0 : slash + 1;
    return Add(size, std::string_view(path).substr(0, split), std::string_view(path).substr(split), identity);
}

std::string TCandidateList::Path(const TCandidateEntry& entry) const
{
    const std::string& folder = m_folders[entry.Folder];
    std::string path;
    path.reserve(folder.size() + entry.NameLength);
    path.append(folder);
    path.append(Name(entry));
    return path;
}

std::vector<TCandidateEntry>& TCandidateList::Entries()
{
    if (!m_sorted) {
        std::sort(m_entries.begin(), m_entries.end(), [](const TCandidateEntry& a, const TCandidateEntry& b) {
            // Among equal sizes, the higher Discovery, the one added later, comes first.
            return a.Size != b.Size ? a.Size < b.Size : a.Discovery > b.Discovery;
        });
        m_sorted = true;
    }
    return m_entries;
}

} // namespace dorvane
