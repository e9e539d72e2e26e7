#pragma once
// The ten compression methods of a buffer record, the block size that belongs
// to each, and the method picked from the user's compression settings.

#include <cstdint>

namespace dorvane {

inline constexpr int kMethodCount = 10;

enum class TCompressorFamily { Stored, Zlib, Bzip2, Ppm, Unknown };

struct TMethodParameters {
    TCompressorFamily family = TCompressorFamily::Unknown;
    int level = 0;     // zlib level, bzip2 blockSize100k or PPM model order
    int memoryMb = 0;  // PPM model memory
    int blockSize = 1048576;
};

// The row of the method table; any number outside 0..9 gives the Unknown
// family with the default block size.
TMethodParameters MethodParameters(int method);

// Content bytes per block (and per PPM stream) of a method; 1 MiB for numbers
// outside the table.
int MethodBlockSize(int method);

// The method for CompressionType (0 none, 1 zlib, 2 bzip2, 3 PPM) and
// CompressionPriority (0 time, 1 size, 2 balanced); any other value gives 0.
int MethodFromSettings(int compressionType, int compressionPriority);

} // namespace dorvane
