#pragma once
// The candidate files of one run, ordered by their size key. Files of equal
// size stand next to each other, the one found last first.
//
// A run may list hundreds of thousands of files, so an entry is small: its
// folder is stored once for all files of that folder and its name in one
// shared buffer; the path is put together when it is needed.

#include "duplicates/engine/DuplicatesData.h"
#include "duplicates/engine/FileIdentity.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace dorvane {

struct TCandidateEntry {
    std::int64_t Size = 0;       // the key: SizeKey(Size) orders as Size does
    std::uint32_t Discovery = 0; // order of addition
    std::uint32_t Folder = 0;    // index of the folder, see TCandidateList::Path
    std::uint32_t NameOffset = 0;
    std::uint32_t NameLength = 0;
};

class TCandidateList final {
public:
    // Adds a file under its size. A file that is already listed (by identity,
    // see FileIdentity.h) is left out and false returned: listing one file
    // twice would group it with itself, and deleting "the duplicate" would
    // delete the only copy.
    bool Add(std::int64_t size, std::string_view folder, std::string_view name, const TFileIdentity& identity);
    // The same for a full path, split after its last '/'.
    bool Add(std::int64_t size, const std::string& path, const TFileIdentity& identity);

    std::size_t Count() const { return m_entries.size(); }

    // The collection is over: the table that leaves out files listed twice
    // is freed. Files added afterwards are no longer checked against it.
    void EndAdding() { m_identities = {}; }

    // The entries in key order; a new key equal to existing keys goes before
    // them. Sorting happens once, on the first access after additions, so a
    // large collection costs n log n rather than one shift per file, and in
    // place: the order (size, then latest addition first) is total.
    std::vector<TCandidateEntry>& Entries();

    // The record of an entry, with the file's full path.
    TDuplicatesData Data(const TCandidateEntry& entry) const { return {Path(entry)}; }
    std::string Path(const TCandidateEntry& entry) const;
    std::string_view Name(const TCandidateEntry& entry) const
    {
        return std::string_view(m_names).substr(entry.NameOffset, entry.NameLength);
    }

private:
    std::vector<TCandidateEntry> m_entries;
    std::vector<std::string> m_folders;
    std::string m_names;
    std::uint32_t m_added = 0;
    bool m_sorted = true;
    std::unordered_set<TFileIdentity, TFileIdentityHash> m_identities;
};

} // namespace dorvane
