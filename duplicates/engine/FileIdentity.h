#pragma once
// The identity of a file as the candidate collection sees it. Two paths name
// the same file when they lead to the same device and inode: the same path
// reached twice through overlapping selection entries, a symbolic link beside
// its target, or a second hard link. FolderWalk.h takes it with each file's
// size in the one stat the collection makes per file.

#include <cstdint>
#include <functional>

namespace dorvane {

struct TFileIdentity {
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    bool operator==(const TFileIdentity&) const = default;
};

struct TFileIdentityHash {
    std::size_t operator()(const TFileIdentity& id) const noexcept
    {
        return std::hash<std::uint64_t>()(id.Inode * 0x9E3779B97F4A7C15ULL ^ id.Device);
    }
};

} // namespace dorvane
