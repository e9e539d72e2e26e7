#pragma once
// The compression methods of a buffer record in one table: the number stored
// in a record, the compressor family and its setting, the block size, the
// settings' choice that picks the method, and the coder that does the work.
// The families carry the names the settings panel and the command line show.
// Adding a method is one row of the method table (and kMethodCount); adding a
// family is one row of the family table plus its coder.

#include <cstdint>
#include <span>

namespace dorvane {

namespace codecs {
struct TPayloadCoder;
}

// The compressor families. Each one's number is the settings' CompressionType
// (stored in the settings file, so the numbers never change).
enum class TCompressorFamily { Stored = 0, Zlib = 1, Bzip2 = 2, Ppm = 3, Unknown = 4 };
inline constexpr int kCompressionTypeCount = 4;

// The settings' CompressionPriority: what a family's method is picked for.
enum class TCompressionPriority { Time = 0, Size = 1, Balanced = 2, Any = 3 };
inline constexpr int kCompressionPriorityCount = 3;

inline constexpr int kMethodCount = 10;
inline constexpr int kDefaultBlockSize = 1048576;

struct TMethodParameters {
    int number = -1;
    TCompressorFamily family = TCompressorFamily::Unknown;
    TCompressionPriority priority = TCompressionPriority::Any; // picked by this CompressionPriority
    int level = 0;                                             // zlib level, bzip2 blockSize100k or PPM model order
    int memoryMb = 0;                                          // PPM model memory
    // zlib family: the libdeflate level that writes the stream; chosen to
    // compress at least as well as zlib at `level` on text, binaries and mixed data.
    int deflateLevel = 0;
    int blockSize = kDefaultBlockSize;
    const codecs::TPayloadCoder* coder = nullptr; // null for an unknown method
};

struct TCompressionFamilyRow {
    TCompressorFamily family;
    const char* settingsLabel; // the settings panel's choice (UTF-8)
    const char* commandName;   // dorvane-cli --method=NAME[:PRIORITY]
};

// The row of the method table; any number outside 0..9 gives the Unknown
// family with the default block size and no coder.
TMethodParameters MethodParameters(int method);

// Content bytes per block (and per PPM stream) of a method; 1 MiB for numbers
// outside the table.
int MethodBlockSize(int method);

// The method for CompressionType (a TCompressorFamily number) and
// CompressionPriority (a TCompressionPriority number); any other value gives 0.
int MethodFromSettings(int compressionType, int compressionPriority);

// The families in CompressionType order, and the priorities' command-line
// names in CompressionPriority order ("speed", "size", "balanced").
std::span<const TCompressionFamilyRow> CompressionFamilies();
std::span<const char* const> CompressionPriorityNames();

} // namespace dorvane
