#include "shredder/engine/StorageKind.h"

#include <algorithm>
#include <array>
#include <sys/vfs.h>

namespace dorvane {

namespace {

// File-system magic numbers (see statfs(2)); listed here rather than taken
// from <linux/magic.h>, which does not name all of them.
constexpr std::array<unsigned long, 10> kUnreliableTypes = {
    0x9123683EUL, // btrfs
    0x2FC12FC1UL, // zfs
    0xCA451A4EUL, // bcachefs
    0x01021994UL, // tmpfs
    0x858458F6UL, // ramfs
    0x794C7630UL, // overlayfs
    0xF2F52010UL, // f2fs (log-structured, made for flash)
    0x00003434UL, // nilfs2
    0x24051905UL, // ubifs
    0x000072B6UL, // jffs2
};

} // namespace

bool IsOverwriteUnreliableStorage(const std::string& path)
{
    struct statfs info {};
    if (statfs(path.c_str(), &info) != 0)
        return false;
    const auto type = static_cast<unsigned long>(info.f_type);
    return std::find(kUnreliableTypes.begin(), kUnreliableTypes.end(), type) != kUnreliableTypes.end();
}

} // namespace dorvane
