#pragma once
// Splits files of one size into classes of byte-for-byte identical content.
//
// The files are read side by side, block by block, each exactly once: after
// every block a class splits where its members' bytes differ, and a member
// left alone is read no further. So a file whose start differs from every
// other file's costs one small read, and the members of a class are proven
// equal by their bytes, not by their digest. The digest text of a class is
// fed from one member's blocks (see ContentDigest.h).
//
// A class is finished before the next one goes on (depth first), so a stop
// keeps every class whose members were read to their end.

#include "duplicates/engine/ContentDigest.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace dorvane {

struct TContentClass {
    std::vector<std::size_t> Members; // indices into the paths, ascending
    std::string Digest;
};

struct TUnreadableFile {
    std::size_t Member = 0;
    int Error = 0; // errno; 0 when the file changed since it was listed
    std::string Reason;
};

struct TContentClasses {
    std::vector<TContentClass> Classes; // two or more members each, in order of their first member
    std::vector<TUnreadableFile> Unreadable;
    bool Complete = true; // false when stopped before every class was finished
    std::uint64_t FilesOpened = 0;
    std::uint64_t BytesRead = 0;
};

// paths: files listed with the given size. A file that cannot be opened or
// read, that has another size by now, or that another process holds open for
// writing belongs to no class. stop is asked between blocks.
TContentClasses CompareContents(const std::vector<std::string>& paths, std::int64_t size, int method,
                                const TDigestFactory& makeDigest, const std::function<bool()>& stop);

} // namespace dorvane
