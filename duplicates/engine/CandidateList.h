#pragma once
// The candidate files of one run, ordered by their size key. Files of equal
// size stand next to each other, the one found last first.

#include "duplicates/engine/DuplicatesData.h"
#include "duplicates/engine/FileIdentity.h"

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

namespace dorvane {

struct TCandidateEntry {
    std::int64_t Size = 0; // the key: SizeKey(Size) orders as Size does
    TDuplicatesData Data;
};

class TCandidateList final {
public:
    // Adds a file under its size. A file that is already listed (by identity,
    // see FileIdentity.h) is left out and false returned: listing one file
    // twice would group it with itself, and deleting "the duplicate" would
    // delete the only copy.
    bool Add(std::int64_t size, std::string path, const TFileIdentity& identity);

    std::size_t Count() const { return m_entries.size(); }

    // The entries in key order; a new key equal to existing keys goes before
    // them. Sorting happens once, on the first access after additions, so a
    // large collection costs n log n rather than one shift per file.
    std::vector<TCandidateEntry>& Entries();

private:
    std::vector<TCandidateEntry> m_entries; // discovery order until sorted
    std::size_t m_sortedCount = 0;
    std::unordered_set<TFileIdentity, TFileIdentityHash> m_identities;
};

} // namespace dorvane
