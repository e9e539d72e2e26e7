#include "crypto/container/PayloadCodecs.h"

#include <libdeflate.h>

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

// The method table names the libdeflate level of each zlib method.
bool ZlibCompress(const std::uint8_t* data, std::size_t size, const TMethodParameters& method, Bytes& out,
                  TPpmModel*)
{
    const TCompressor compressor(libdeflate_alloc_compressor(method.deflateLevel));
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
bool ZlibDecompress(const std::uint8_t* payload, std::size_t size, std::size_t announced,
                    const TMethodParameters&, Bytes& out, TPpmModel*)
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
        const libdeflate_result rc = libdeflate_zlib_decompress_ex(decompressor.get(), payload, size, out.data(),
                                                                   room, &consumed, &produced);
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
