#pragma once
// The record the duplicate finder keeps for every candidate file, and the
// texts derived from a candidate's size.

#include <cstdint>
#include <string>
#include <string_view>

namespace dorvane {

// DupHash holds this once the file has been placed in a group as the later
// file of a comparison; such a file is never compared again.
inline constexpr std::string_view kDupAlreadyAdded = "dup_already_added";

struct TDuplicatesData {
    std::string DupFileName; // full path of the file
    std::string DupHash;     // empty, the file's digest text, or kDupAlreadyAdded
};

// The size written in decimal with leading zeros to exactly 20 digits, so that
// text order equals size order (1048576 -> "00000000000001048576").
std::string SizeKey(std::int64_t size);

// The size column of a group row: whole kilobytes, but "1 KB" for 1 to 1023
// bytes, so only empty files read "0 KB".
std::string GroupSizeText(std::int64_t size);

} // namespace dorvane
