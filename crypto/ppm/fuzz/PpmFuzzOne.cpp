#include "crypto/ppm/fuzz/PpmFuzzOne.h"

#include "crypto/ppm/Ppm.h"

#include <cstring>
#include <memory>
#include <vector>

namespace dorvane::ppmfuzz {
namespace {

constexpr std::size_t DecodeRoom = 1 << 14;

// Copies into a block of exactly the given size, so that any read or write
// past it lands outside the allocation where a sanitizer sees it.
std::unique_ptr<std::uint8_t[]> ExactCopy(const std::uint8_t* data, std::size_t size)
{
    auto copy = std::make_unique<std::uint8_t[]>(size ? size : 1);
    if (size)
        std::memcpy(copy.get(), data, size);
    return copy;
}

} // namespace

bool FuzzOne(const std::uint8_t* data, std::size_t size)
{
    // Models per thread keep their heaps between inputs of the same memory size.
    thread_local TPpmModel decoder;
    thread_local TPpmModel encoder;

    // The memory field only decides when the model restarts; heaps of up to
    // 256 MB obtained anew for every input would make the run crawl, so the
    // field is folded into 1 to 8 MB.
    const auto stream = ExactCopy(data, size);
    if (size >= 2) {
        stream[0] &= 0x7F; // memory bits 0-2 stay, bit 3 goes
        stream[1] &= 0xF0; // memory bits 4-7 go, the variant stays
    }
    const auto output = std::make_unique_for_overwrite<std::uint8_t[]>(DecodeRoom);
    const std::size_t produced = PpmDecodeBlock(stream.get(), size, output.get(), DecodeRoom, decoder);
    if (produced > DecodeRoom)
        return false;

    if (size == 0)
        return true;
    const int order = 1 + (data[0] & 15);
    const int memoryMb = 1 + (data[0] >> 6);
    const std::size_t room = size + size / 20 + 50;
    const auto encoded = std::make_unique<std::uint8_t[]>(room);
    const std::size_t written = PpmEncodeBlock(data, size, encoded.get(), room, order, memoryMb, encoder);
    if (written == 0 || written > room)
        return false;
    const auto decoded = std::make_unique<std::uint8_t[]>(size);
    const auto exactStream = ExactCopy(encoded.get(), written);
    return PpmDecodeBlock(exactStream.get(), written, decoded.get(), size, encoder) == size &&
           std::memcmp(decoded.get(), data, size) == 0;
}

} // namespace dorvane::ppmfuzz
