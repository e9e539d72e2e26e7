#pragma once
// The part sizes the split tool offers: eight fixed media presets and an own
// size given as a decimal number and a unit.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace dorvane {

// In the order of the radio buttons on the size page.
enum class TSplitPreset { Disc, CD74, CD80, CD90, CD99, ISO, DVD26, DVD47, Own };

// In the order of the unit drop-down list ("Bytes", "KB", "MB", "GB").
enum class TSizeUnit { Bytes, KB, MB, GB };

// Exact byte counts of the presets; they are not derived from the captions.
inline constexpr std::array<std::int64_t, 8> kPresetPartSizes = {
    1457664,    // 3.5" disc (1.44 MB)
    680000000,  // CD-R/RW 74
    730000000,  // CD-R/RW 80
    838000000,  // CD-R/RW 90
    943000000,  // CD-R/RW 99
    2140000000, // ISO9660 2.0
    2400000000, // DVD-RAM 2.6
    4280000000, // DVD-RAM 4.7, beyond 32 signed bits
};

std::int64_t UnitFactor(TSizeUnit unit);

enum class TPartSizeError { None, NotANumber, TooLarge, NotPositive };

struct TPartSizeChoice {
    TSplitPreset preset = TSplitPreset::Disc;
    std::string ownText = "0"; // the own-size field
    TSizeUnit ownUnit = TSizeUnit::Bytes;
};

struct TPartSize {
    std::int64_t bytes = 0;
    TPartSizeError error = TPartSizeError::None;
    bool Valid() const { return error == TPartSizeError::None; }
};

// The part size of a choice in signed 64-bit arithmetic. An own size that is
// not a whole number, does not fit into 64 bits (alone or times its unit), or
// is not above 0 comes back with its error and no usable size.
TPartSize SelectedPartSize(const TPartSizeChoice& choice);

// The German message the size page shows for a refused own size.
std::string PartSizeErrorText(TPartSizeError error);

} // namespace dorvane
