#include "crypto/container/PayloadCodecs.h"

#include <libdeflate.h>

#include <array>
#include <cmath>
#include <memory>

namespace dorvane::codecs {

namespace {

// libdeflate codes a whole block in one call, two to three times as fast as
// zlib's stream interface, and writes and reads the same RFC 1950 streams:
// any zlib reader inflates what this writes, and this reads what zlib wrote.
struct TCompressorFree {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};
struct TDecompressorFree {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};
using TCompressor = std::unique_ptr<libdeflate_compressor, TCompressorFree>;
using TDecompressor = std::unique_ptr<libdeflate_decompressor, TDecompressorFree>;

// Order-0 entropy in bits per byte. At 7.99 and above the byte frequencies
// are so flat that Huffman codes of whole bits give every byte 8 bits: no gain.
double ByteEntropy(const std::uint8_t* data, std::size_t size)
{
    // Four tables, so that runs of one byte value do not wait on one counter.
    std::array<std::array<std::uint32_t, 256>, 4> counts{};
    std::size_t i = 0;
    for (; i + 4 <= size; i += 4) {
        ++counts[0][data[i]];
        ++counts[1][data[i + 1]];
        ++counts[2][data[i + 2]];
        ++counts[3][data[i + 3]];
    }
    for (; i < size; ++i)
        ++counts[0][data[i]];
    double entropy = 0;
    for (std::size_t b = 0; b < 256; ++b) {
        const std::size_t n = counts[0][b] + counts[1][b] + counts[2][b] + counts[3][b];
        if (n != 0) {
            const double p = static_cast<double>(n) / static_cast<double>(size);
            entropy -= p * std::log2(p);
        }
    }
    return entropy;
}

constexpr double kFlatEntropy = 7.99;
constexpr std::size_t kSampleSize = 16 * 1024;
constexpr std::size_t kSamples = 4;

// Random-looking blocks (encrypted or already compressed data) gain nothing
// from deflate, and coding them at level 0 (stored deflate blocks) gives the
// same size in a fraction of the time. A block counts as such when its byte
// frequencies are flat and none of a few samples spread over it compresses
// by a single byte: deflate's matches reach back 32 KiB at most, so a sample
// finds the repeats around it.
bool LooksIncompressible(const std::uint8_t* data, std::size_t size)
{
    if (size < kSamples * kSampleSize * 2 || ByteEntropy(data, size) < kFlatEntropy)
        return false;
    const TCompressor probe(libdeflate_alloc_compressor(1));
    if (!probe)
        return false;
    std::array<std::uint8_t, kSampleSize> scratch;
    const std::size_t stride = (size - kSampleSize) / (kSamples - 1);
    for (std::size_t k = 0; k < kSamples; ++k) {
        // Output room one byte short of the sample: 0 means "did not get smaller".
        if (libdeflate_deflate_compress(probe.get(), data + k * stride, kSampleSize, scratch.data(), kSampleSize - 1) !=
            0)
            return false;
    }
    return true;
}

// The method table names the libdeflate level of each zlib method.
bool ZlibCompress(const std::uint8_t* data, std::size_t size, const TMethodParameters& method, Bytes& out, TPpmModel*)
{
    const int level = LooksIncompressible(data, size) ? 0 : method.deflateLevel;
    const TCompressor compressor(libdeflate_alloc_compressor(level));
    if (!compressor)
        return false;
    const std::size_t base = out.size();
    out.resize(base + libdeflate_zlib_compress_bound(compressor.get(), size));
    const std::size_t written =
        libdeflate_zlib_compress(compressor.get(), data, size, out.data() + base, out.size() - base);
    out.resize(base + written);
    return written > 0;
}

// The reading rules of the zlib payload: the first zlib stream of the payload
// counts and bytes after it are ignored; the stream may produce less than the
// header announces but never more, and never nothing. A damaged or cut stream
// fails.
bool ZlibDecompress(const std::uint8_t* payload, std::size_t size, std::size_t announced, const TMethodParameters&,
                    Bytes& out, TPpmModel*)
{
    if (announced == 0 || size == 0)
        return false;
    const TDecompressor decompressor(libdeflate_alloc_decompressor());
    if (!decompressor)
        return false;
    // Every block this format writes fits the first area; a header announcing
    // more is only believed as far as the stream really produces: the area
    // doubles, and the block is decoded again, until it fits or reaches the
    // announced size. A stream that needs more than announced fails.
    std::size_t room = announced < kFirstDecompressionRoom ? announced : kFirstDecompressionRoom;
    for (;;) {
        if (out.size() < room)
            out.resize(room);
        std::size_t consumed = 0;
        std::size_t produced = 0;
        const libdeflate_result rc =
            libdeflate_zlib_decompress_ex(decompressor.get(), payload, size, out.data(), room, &consumed, &produced);
        if (rc == LIBDEFLATE_SUCCESS) {
            out.resize(produced);
            return produced > 0;
        }
        if (rc != LIBDEFLATE_INSUFFICIENT_SPACE || room == announced)
            return false;
        room = GrowRoom(room, announced);
    }
}

} // namespace

const TPayloadCoder kZlibCoder = {ZlibCompress, ZlibDecompress};

} // namespace dorvane::codecs
