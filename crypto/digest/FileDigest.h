#pragma once
// Content digests of whole files for the duplicate finder, as lowercase hex.

#include <optional>
#include <string>

namespace dorvane {

// Method codes as the duplicate finder's drop-down stores them.
inline constexpr int kDigestCrc32 = 260;
inline constexpr int kDigestMd5 = 259;
inline constexpr int kDigestSha1 = 269;
inline constexpr int kDigestSha256 = 270;

// Digest text of the file's content, or nullopt when the code is unknown or
// the file cannot be opened or read to its end.
std::optional<std::string> FileDigest(int code, const std::string& path);

} // namespace dorvane
