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

// FileDigest with the read-ahead thread of FileChunkReader on or off for files
// above its threshold. FileDigest itself reads on the calling thread: on the
// two-core virtual machines measured so far the copy and the digest slowed
// each other down when run side by side, so the second thread brought no gain
// in wall time and cost up to half as much CPU again. The benchmark compares
// both so the choice can be revisited on other hardware.
std::optional<std::string> FileDigestWithReadAhead(int code, const std::string& path, bool readAhead);

// True while another process has the file behind fd open for writing, as far
// as a read lease can tell (false where leases are not available).
bool OpenedForWritingElsewhere(int fd);

} // namespace dorvane
