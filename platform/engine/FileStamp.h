#pragma once
// What makes a file "the very file that was read": its device and inode, its
// size and its modification and change times. A step that reads a file takes
// a stamp first and compares again before it acts on the result (deleting an
// original, replacing a file, trusting a digest): a file renamed, replaced,
// appended to or edited in place in between no longer matches.

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

namespace dorvane {

struct TFileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::uint64_t links = 0;
    timespec modified{};
    timespec changed{};

    // Same file (device and inode) with the same size and times.
    bool SameFileUnchanged(const TFileStamp& other) const;
    // Same file (device and inode), whatever happened to its content.
    bool SameFile(const TFileStamp& other) const { return device == other.device && inode == other.inode; }
};

// The stamp of the entry at path itself (a symbolic link is not followed).
std::optional<TFileStamp> StampOf(const std::string& path);
// The stamp of an open file.
std::optional<TFileStamp> StampOfDescriptor(int fd);

} // namespace dorvane
