#pragma once
// Size and identity of a file as the candidate collection sees it. Two paths
// name the same file when they lead to the same device and inode: the same
// path reached twice through overlapping selection entries, a symbolic link
// beside its target, or a second hard link.
//
// The platform's file services give the size but not the inode, so the one
// stat the collection needs per file lives here.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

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

struct TCandidateStat {
    std::int64_t Size = 0;
    TFileIdentity Identity;
};

// Follows symbolic links, so a link to a file reports the file it leads to.
// Empty when the path cannot be examined or is not a regular file.
std::optional<TCandidateStat> StatCandidate(const std::string& path);

} // namespace dorvane
