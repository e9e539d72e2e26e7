/*
 * Builds part names and reads them back. PartFileName pads the part number with zeros to the width
 * of the count. SourceNameOfPart drops ".dvp" and the number field. PartNumberOf checks that a
 * name found by the wildcard pattern really has this source name, a digit field and the extension,
 * and returns that field's value and width.
 */
#include "split/engine/PartNames.h"

#include "platform/engine/FileSystem.h"

#include <charconv>

namespace dorvane {

// Any n below 10, including 0 or a negative value, gives 1; 12 gives 2.
int DigitCount(std::int64_t n)
{
    int digits = 1;
    while (n >= 10) {
        n /= 10;
        ++digits;
    }
    return digits;
}

std::string PartFileName(const std::string& outputFolder, const std::string& sourceName, std::int64_t number,
                         std::int64_t count)
{
    std::string digits = std::to_string(number);
    // The width comes from the count, not the number: part 7 of 12 gives "07", and part 7 of 7
    // gives "7".
    const auto width = static_cast<std::size_t>(DigitCount(count));
    if (digits.size() < width)
        digits.insert(0, width - digits.size(), '0');
    return outputFolder + sourceName + "." + digits + std::string(kPartExtension);
}

std::string SourceNameOfPart(const std::string& partPath)
{
    // A path shorter than four characters leaves an empty string here.
    const std::string withoutExtension = partPath.substr(0, partPath.size() >= 4 ? partPath.size() - 4 : 0);
    const std::string name = FileNameOf(withoutExtension);
    const auto dot = name.rfind('.');
    // A name with no dot is returned whole.
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::optional<TPartNumber> PartNumberOf(std::string_view fileName, std::string_view sourceName)
{
    const std::size_t head = sourceName.size() + 1;
    // head counts the dot after the source name. At least one character must stand between it and
    // the extension: with source "a", the name "a.1.dvp" (7 characters) passes because 2 + 4 < 7,
    // but "a..dvp" is refused.
    if (fileName.size() <= head + kPartExtension.size() || fileName[sourceName.size()] != '.')
        return std::nullopt;
    // The wildcard match that found the name ignores letter case; wildcard
    // characters inside the source name itself must stand for themselves.
    const std::string_view prefix = fileName.substr(0, sourceName.size());
    if (sourceName.find_first_of("*?") != std::string_view::npos ? prefix != sourceName
                                                                 : !MatchesMask(prefix, sourceName))
        return std::nullopt;
    if (!MatchesMask(fileName.substr(fileName.size() - kPartExtension.size()), kPartExtension))
        return std::nullopt;
    const std::string_view digits = fileName.substr(head, fileName.size() - head - kPartExtension.size());
    for (const char c : digits)
        if (c < '0' || c > '9')
            return std::nullopt;
    TPartNumber number;
    number.width = static_cast<int>(digits.size());
    // A digit run too long for 64 bits fails here, so such a name is no part.
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number.value);
    if (ec != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return number;
}

} // namespace dorvane
