/*
 * Turns a size choice into a byte count. A preset is read from the table by its enum position. An
 * own size is trimmed, read as a signed 64-bit decimal, checked for range and sign, and multiplied
 * by its unit with an overflow check. A refused own size has its German message.
 */
#include "split/engine/PartSize.h"

#include <charconv>

namespace dorvane {

// Binary factors: KB is 2^10, MB 2^20, GB 2^30; Bytes and any other value give 1.
std::int64_t UnitFactor(TSizeUnit unit)
{
    switch (unit) {
    case TSizeUnit::KB:
        return 1024;
    case TSizeUnit::MB:
        return 1048576;
    case TSizeUnit::GB:
        return 1073741824;
    case TSizeUnit::Bytes:
        break;
    }
    return 1;
}

namespace {

// Only spaces and tabs are trimmed, not other white space.
std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

TPartSize OwnPartSize(std::string_view text, TSizeUnit unit)
{
    text = TrimBlanks(text);
    std::int64_t number = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    // An empty text, or trailing non-digits as in "12abc", is NotANumber; from_chars takes no
    // leading '+', so "+5" is NotANumber too.
    if (text.empty() || end != text.data() + text.size()) {
        // A run of digits too long for 64 bits is still a number, only too large.
        if (ec == std::errc::result_out_of_range && end == text.data() + text.size())
            return {0, TPartSizeError::TooLarge};
        return {0, TPartSizeError::NotANumber};
    }
    if (ec == std::errc::result_out_of_range)
        return {0, TPartSizeError::TooLarge};
    // "0" and "-5" are read as numbers and refused here.
    if (number <= 0)
        return {0, TPartSizeError::NotPositive};
    std::int64_t bytes = 0;
    // 9000000000 GB fits 64 bits alone, but times 1073741824 it exceeds the signed range and is
    // refused as TooLarge.
    if (__builtin_mul_overflow(number, UnitFactor(unit), &bytes))
        return {0, TPartSizeError::TooLarge};
    return {bytes, TPartSizeError::None};
}

} // namespace

TPartSize SelectedPartSize(const TPartSizeChoice& choice)
{
    if (choice.preset == TSplitPreset::Own)
        return OwnPartSize(choice.ownText, choice.ownUnit);
    // Own returned above, so the index is one of the eight presets.
    return {kPresetPartSizes[static_cast<std::size_t>(choice.preset)], TPartSizeError::None};
}

std::string PartSizeErrorText(TPartSizeError error)
{
    switch (error) {
    case TPartSizeError::NotANumber:
        return "Bitte geben Sie als eigene Größe eine ganze Zahl ein.";
    case TPartSizeError::TooLarge:
        return "Die eigene Größe ist zu groß. Bitte geben Sie einen kleineren Wert ein.";
    case TPartSizeError::NotPositive:
        return "Die eigene Größe muss größer als 0 sein.";
    case TPartSizeError::None:
        break;
    }
    // None, and any other value, gives an empty message.
    return {};
}

} // namespace dorvane
