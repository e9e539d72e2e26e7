#include "crypto/container/PayloadCodecs.h"

#include "crypto/container/LibraryStream.h"

#include <algorithm>
#include <zlib.h>

namespace dorvane::codecs {

namespace {

using DeflateStream = TLibraryStream<z_stream, deflateEnd>;
using InflateStream = TLibraryStream<z_stream, inflateEnd>;

} // namespace

std::size_t FirstCompressionRoom(std::size_t size)
{
    return (size / 10 + size + 267) / 256 * 256;
}

bool ZlibCompress(const std::uint8_t* data, std::size_t size, int level, Bytes& out)
{
    DeflateStream deflater([level](z_stream* s) { return deflateInit(s, level) == Z_OK; });
    if (!deflater.Ready())
        return false;
    z_stream& s = *deflater;
    const std::size_t base = out.size();
    std::size_t room = FirstCompressionRoom(size);
    out.resize(base + room);
    s.next_in = const_cast<Bytef*>(data);
    s.avail_in = static_cast<uInt>(size);
    for (;;) {
        s.next_out = out.data() + base + s.total_out;
        s.avail_out = static_cast<uInt>(room - s.total_out);
        const int rc = deflate(&s, Z_FINISH);
        if (rc == Z_STREAM_END)
            break;
        if ((rc != Z_OK && rc != Z_BUF_ERROR) || s.avail_out != 0)
            return false;
        room += 256;
        out.resize(base + room);
    }
    out.resize(base + s.total_out);
    return s.total_out > 0;
}

bool ZlibDecompress(const std::uint8_t* payload, std::size_t size, std::size_t announced, Bytes& out)
{
    if (announced == 0 || size == 0)
        return false;
    InflateStream inflater([](z_stream* s) { return inflateInit(s) == Z_OK; });
    if (!inflater.Ready())
        return false;
    z_stream& s = *inflater;
    // One byte beyond the announced size tells a stream that produces too much.
    const std::size_t limit = announced + 1;
    std::size_t room = std::min(limit, kFirstDecompressionRoom);
    out.resize(room);
    s.next_in = const_cast<Bytef*>(payload);
    s.avail_in = static_cast<uInt>(size);
    for (;;) {
        s.next_out = out.data() + s.total_out;
        s.avail_out = static_cast<uInt>(room - s.total_out);
        const int rc = inflate(&s, Z_NO_FLUSH);
        if (rc == Z_STREAM_END)
            break;
        if (rc != Z_OK)
            return false; // damaged data, or a stream cut short (no progress possible)
        if (s.avail_out == 0) {
            if (room == limit)
                return false;
            room = GrowRoom(room, limit);
            out.resize(room);
        } else if (s.avail_in == 0) {
            return false;
        }
    }
    if (s.total_out == 0 || s.total_out > announced)
        return false;
    out.resize(s.total_out);
    return true;
}

} // namespace dorvane::codecs
