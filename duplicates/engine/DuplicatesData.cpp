/*
 * Formats a size as a sortable key and as the kilobyte text of a group row.
 */
#include "duplicates/engine/DuplicatesData.h"

#include <cstdio>

namespace dorvane {

std::string SizeKey(std::int64_t size)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%020lld", static_cast<long long>(size));
    return text;
}

std::string GroupSizeText(std::int64_t size)
{
    // 512 bytes give "1 KB", 2047 bytes give "1 KB" and 0 bytes give "0 KB".
    const std::int64_t kilobytes = (size > 0 && size < 1024) ? 1 : size / 1024;
    return std::to_string(kilobytes) + " KB";
}

} // namespace dorvane
