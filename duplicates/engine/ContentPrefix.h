#pragma once
// A cheap look at the start of a file before its full digest: files of equal
// size whose first bytes differ cannot hold the same content, so only files
// whose starts agree need to be read to their end.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace dorvane {

inline constexpr std::size_t kContentPrefixSize = 4096;

// A 64-bit hash of the file's first kContentPrefixSize bytes (all of a
// smaller file). Files with equal starts always get equal keys; unequal
// starts almost always get unequal ones. Empty when the file cannot be read.
std::optional<std::uint64_t> ContentPrefixKey(const std::string& path);

} // namespace dorvane
