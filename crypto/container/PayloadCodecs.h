#pragma once
// The compressors behind the buffer record's payload, one family per source
// file. Compressors append their output to a buffer (which already holds the
// record header's room); decompressors produce at most `announced` bytes and
// fail on anything more, so a damaged or hostile record can never make them
// allocate beyond the size its header announces or write past a buffer.
// Internal to the container library.

#include "crypto/container/Bytes.h"
#include "crypto/container/CompressionMethod.h"

#include <cstddef>
#include <cstdint>

namespace dorvane {
class TPpmModel;
}

namespace dorvane::codecs {

// One compressor family: how a block becomes a payload and back. Compressors
// append their output to out (which already holds the record header's room).
// Decompressors replace out's content with the block, at most `announced`
// bytes. The model is the calling thread's PPM model, or null.
struct TPayloadCoder {
    bool (*compress)(const std::uint8_t* data, std::size_t size, const TMethodParameters& method, Bytes& out,
                     TPpmModel* model);
    bool (*decompress)(const std::uint8_t* payload, std::size_t size, std::size_t announced,
                       const TMethodParameters& method, Bytes& out, TPpmModel* model);
};

// One coder per family, each in its own source file; the method table
// (CompressionMethod.cpp) points at them.
extern const TPayloadCoder kStoredCoder; // the payload is the block itself
extern const TPayloadCoder kZlibCoder;   // one zlib stream (RFC 1950)
extern const TPayloadCoder kBzip2Coder;  // one bzip2 stream
// PPM payload: the block size word, then one length-prefixed stream per piece
// of at most the method's block size. A null model codes each stream with a
// model of its own; the streams are the same either way.
extern const TPayloadCoder kPpmCoder;

// Output area rule of the bzip2 coder: (size / 10 + size + 267) rounded down
// to a multiple of 256, grown in steps of 256 bytes when too small.
std::size_t FirstCompressionRoom(std::size_t size);

// Room for the next step of a decompressor's output: doubled each time, never
// above limit.
inline std::size_t GrowRoom(std::size_t room, std::size_t limit)
{
    return room >= limit / 2 ? limit : room * 2;
}

// First output area of a decompressor that may produce up to `limit` bytes:
// large enough for any block this format writes, so valid records never grow.
inline constexpr std::size_t kFirstDecompressionRoom = 2u * 1024 * 1024;

} // namespace dorvane::codecs
