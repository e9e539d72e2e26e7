/*
 * Stats a path, following links, and returns its size, device and inode only for a regular file. A
 * failed stat or any other kind of file gives nullopt.
 */
#include "duplicates/engine/FileIdentity.h"

#include <sys/stat.h>

namespace dorvane {

std::optional<TCandidateStat> StatCandidate(const std::string& path)
{
    struct stat st{};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    TCandidateStat result;
    result.Size = static_cast<std::int64_t>(st.st_size);
    result.Identity.Device = static_cast<std::uint64_t>(st.st_dev);
    result.Identity.Inode = static_cast<std::uint64_t>(st.st_ino);
    return result;
}

} // namespace dorvane
