#pragma once
// Names of part files: source name + "." + part number padded with zeros to
// the digit count of the part count + ".dvp" (Bericht.pdf.01.dvp ...
// Bericht.pdf.12.dvp).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dorvane {

inline constexpr std::string_view kPartExtension = ".dvp";

// Decimal digits of a positive count (9 -> 1, 10 -> 2).
int DigitCount(std::int64_t n);

// outputFolder must end in '/'; number counts from 1.
std::string PartFileName(const std::string& outputFolder, const std::string& sourceName, std::int64_t number,
                         std::int64_t count);

// The name of the file a part came from: the part path without its last four
// characters (the ".dvp"), its file-name portion, without its last extension
// (the part number). ".../Bericht.pdf.07.dvp" gives "Bericht.pdf".
std::string SourceNameOfPart(const std::string& partPath);

// The number field of a part's file name. fileName must be one of the
// matches of sourceName + ".*.dvp"; anything between "sourceName." and
// ".dvp" other than a run of decimal digits is not a part number.
struct TPartNumber {
    std::int64_t value = 0;
    int width = 0; // digits as written, leading zeros included
};
std::optional<TPartNumber> PartNumberOf(std::string_view fileName, std::string_view sourceName);

} // namespace dorvane
