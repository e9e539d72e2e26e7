/*
 * Compresses and decompresses one record payload with libbzip2, and hands both directions to the
 * method table as kBzip2Coder. Each direction wraps its bz_stream so the library's end function
 * runs on every return. The whole input goes in as one piece, and the output vector grows whenever
 * the library fills it. Compression appends after whatever out already holds, while decompression
 * replaces out and may not produce more than the announced size.
 */
#include "crypto/container/PayloadCodecs.h"

#include "crypto/container/LibraryStream.h"

#include <algorithm>
#include <bzlib.h>

namespace dorvane::codecs {

namespace {

using Bzip2Compressor = TLibraryStream<bz_stream, BZ2_bzCompressEnd>;
using Bzip2Decompressor = TLibraryStream<bz_stream, BZ2_bzDecompressEnd>;

bool Bzip2Compress(const std::uint8_t* data, std::size_t size, const TMethodParameters& method, Bytes& out, TPpmModel*)
{
    // level is the bzip2 blockSize100k of the method's row; verbosity and workFactor are passed as
    // 0.
    const int blockSize100k = method.level;
    Bzip2Compressor compressor(
        [blockSize100k](bz_stream* s) { return BZ2_bzCompressInit(s, blockSize100k, 0, 0) == BZ_OK; });
    if (!compressor.Ready())
        return false;
    bz_stream& s = *compressor;
    const std::size_t base = out.size();
    std::size_t room = FirstCompressionRoom(size);
    std::size_t produced = 0;
    out.resize(base + room);
    s.next_in = reinterpret_cast<char*>(const_cast<std::uint8_t*>(data));
    s.avail_in = static_cast<unsigned>(size);
    for (;;) {
        s.next_out = reinterpret_cast<char*>(out.data() + base + produced);
        s.avail_out = static_cast<unsigned>(room - produced);
        const int rc = BZ2_bzCompress(&s, BZ_FINISH);
        // avail_out counted from produced to room, so room minus what is left is the total written
        // so far, not just this call's share.
        produced = room - s.avail_out;
        if (rc == BZ_STREAM_END)
            break;
        if (rc != BZ_FINISH_OK)
            return false;
        // A full buffer with the stream not yet finished gets 256 more bytes before the next call.
        if (s.avail_out == 0) {
            room += 256;
            out.resize(base + room);
        }
    }
    out.resize(base + produced);
    // An empty compressed stream counts as a failure.
    return produced > 0;
}

bool Bzip2Decompress(const std::uint8_t* payload, std::size_t size, std::size_t announced, const TMethodParameters&,
                     Bytes& out, TPpmModel*)
{
    if (announced == 0 || size == 0)
        return false;
    Bzip2Decompressor decompressor([](bz_stream* s) { return BZ2_bzDecompressInit(s, 0, 0) == BZ_OK; });
    if (!decompressor.Ready())
        return false;
    bz_stream& s = *decompressor;
    // One byte of room beyond the announced size lets an over-long stream be caught instead of
    // cut. With announced 1000, room stops at 1001; filling it fails below, and 1001 produced
    // bytes fail the size check.
    const std::size_t limit = announced + 1;
    std::size_t room = std::min(limit, kFirstDecompressionRoom);
    std::size_t produced = 0;
    out.resize(room);
    s.next_in = reinterpret_cast<char*>(const_cast<std::uint8_t*>(payload));
    s.avail_in = static_cast<unsigned>(size);
    for (;;) {
        s.next_out = reinterpret_cast<char*>(out.data() + produced);
        s.avail_out = static_cast<unsigned>(room - produced);
        const int rc = BZ2_bzDecompress(&s);
        produced = room - s.avail_out;
        if (rc == BZ_STREAM_END)
            break;
        if (rc != BZ_OK)
            return false;
        if (s.avail_out == 0) {
            if (room == limit)
                return false;
            room = GrowRoom(room, limit);
            out.resize(room);
        } else if (s.avail_in == 0) {
            // The library would wait for more input forever: the stream is cut short.
            return false;
        }
    }
    if (produced == 0 || produced > announced)
        return false;
    out.resize(produced);
    return true;
}

} // namespace

std::size_t FirstCompressionRoom(std::size_t size)
{
    // Rounds size plus a tenth plus 267 down to a multiple of 256. Size 1000 gives 1367, which
    // becomes 1280; size 0 gives 256.
    return (size / 10 + size + 267) / 256 * 256;
}

const TPayloadCoder kBzip2Coder = {Bzip2Compress, Bzip2Decompress};

} // namespace dorvane::codecs
