#pragma once
// The record the duplicate finder keeps for every candidate file, and the
// texts derived from a candidate's size.

#include <cstdint>
#include <string>
#include <string_view>

namespace dorvane {

// A candidate's record. The grouping keeps what it learns about a file
// (its content class) in its own tables, so the record is the path alone.
struct TDuplicatesData {
    std::string DupFileName; // full path of the file
};

// The size written in decimal with leading zeros to exactly 20 digits, so that
// text order equals size order (1048576 -> "00000000000001048576").
std::string SizeKey(std::int64_t size);

// The size column of a group row: whole kilobytes, but "1 KB" for 1 to 1023
// bytes, so only empty files read "0 KB".
std::string GroupSizeText(std::int64_t size);

} // namespace dorvane
