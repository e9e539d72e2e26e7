#include "crypto/container/PayloadCodecs.h"
#include "crypto/ppm/Ppm.h"

#include <algorithm>

namespace dorvane::codecs {

namespace {

// Room for one stream when the payload's reserve turned out too small (data
// that does not compress): generous enough for any PPM expansion.
std::size_t FallbackStreamRoom(std::size_t pieceLength)
{
    return pieceLength * 2 + 1024;
}

std::size_t EncodeStream(const std::uint8_t* input, std::size_t length, std::uint8_t* output, std::size_t room,
                         const TMethodParameters& method, TPpmModel* model)
{
    return model != nullptr ? PpmEncodeBlock(input, length, output, room, method.level, method.memoryMb, *model)
                            : PpmEncodeBlock(input, length, output, room, method.level, method.memoryMb);
}

std::size_t DecodeStream(const std::uint8_t* stream, std::size_t length, std::uint8_t* output, std::size_t room,
                         TPpmModel* model)
{
    return model != nullptr ? PpmDecodeBlock(stream, length, output, room, *model)
                            : PpmDecodeBlock(stream, length, output, room);
}

bool PpmCompress(const std::uint8_t* data, std::size_t size, const TMethodParameters& method, Bytes& out,
                 TPpmModel* model)
{
    const std::size_t base = out.size();
    const std::size_t reserve = size / 20 + size + 50;
    const std::size_t pieceSize = static_cast<std::size_t>(method.blockSize);
    out.resize(base + reserve);
    StoreLe32(out.data() + base, static_cast<std::uint32_t>(size));
    std::size_t written = 4;
    for (std::size_t consumed = 0; consumed < size;) {
        const std::size_t pieceLength = std::min(pieceSize, size - consumed);
        if (out.size() < base + written + 4 + 8)
            out.resize(base + written + 4 + 8);
        std::size_t room = out.size() - base - written - 4;
        std::size_t streamLength =
            EncodeStream(data + consumed, pieceLength, out.data() + base + written + 4, room, method, model);
        if (streamLength == 0 && room < FallbackStreamRoom(pieceLength)) {
            // The reserve was too small for this piece: grow it and code the piece again.
            out.resize(base + written + 4 + FallbackStreamRoom(pieceLength));
            room = out.size() - base - written - 4;
            streamLength =
                EncodeStream(data + consumed, pieceLength, out.data() + base + written + 4, room, method, model);
        }
        if (streamLength == 0)
            return false;
        StoreLe32(out.data() + base + written, static_cast<std::uint32_t>(streamLength));
        written += 4 + streamLength;
        consumed += pieceLength;
    }
    out.resize(base + written);
    return written > 4;
}

bool PpmDecompress(const std::uint8_t* payload, std::size_t size, std::size_t announced,
                   const TMethodParameters& method, Bytes& out, TPpmModel* model)
{
    if (size < 4 || announced == 0)
        return false;
    // The payload repeats the block size; a disagreement with the record
    // header can only come from damage.
    if (LoadLe32(payload) != announced)
        return false;
    const std::size_t pieceSize = static_cast<std::size_t>(method.blockSize);
    std::size_t produced = 0;
    std::size_t offset = 4;
    out.clear();
    while (offset < size) {
        if (size - offset < 4)
            return false;
        const std::size_t streamLength = LoadLe32(payload + offset);
        offset += 4;
        if (streamLength > size - offset)
            return false;
        // Each stream covers at most one piece, so the output grows one piece
        // at a time and a stream that decodes to more fails instead of writing on.
        const std::size_t room = std::min(pieceSize, announced - produced);
        if (room == 0)
            return false;
        out.resize(produced + room);
        const std::size_t n = DecodeStream(payload + offset, streamLength, out.data() + produced, room, model);
        if (n == 0 || n > room)
            return false;
        produced += n;
        out.resize(produced);
        offset += streamLength;
    }
    return produced == announced;
}

} // namespace

const TPayloadCoder kPpmCoder = {PpmCompress, PpmDecompress};

} // namespace dorvane::codecs
