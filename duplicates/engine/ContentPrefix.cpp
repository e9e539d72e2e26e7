#include "duplicates/engine/ContentPrefix.h"

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <string_view>
#include <unistd.h>

namespace dorvane {

std::optional<std::uint64_t> ContentPrefixKey(const std::string& path)
{
    // O_NONBLOCK keeps a fifo that replaced the file from blocking the open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    char buffer[kContentPrefixSize];
    std::size_t filled = 0;
    bool ok = true;
    while (filled < sizeof(buffer)) {
        const ssize_t got = ::read(fd, buffer + filled, sizeof(buffer) - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            ok = false;
        if (got <= 0)
            break;
        filled += static_cast<std::size_t>(got);
    }
    ::close(fd);
    if (!ok)
        return std::nullopt;
    // A word-at-a-time hash: a collision only keeps two files together for
    // the full digest, which then tells them apart.
    return std::hash<std::string_view>()(std::string_view(buffer, filled));
}

} // namespace dorvane
