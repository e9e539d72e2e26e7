#pragma once
// One fuzzing step for the PPM coder, shared by the libFuzzer target and the
// deterministic replay in the tests.

#include <cstddef>
#include <cstdint>

namespace dorvane::ppmfuzz {

// Feeds data to PpmDecodeBlock as a stream (it must return within its room
// and never touch memory outside its buffers), then encodes data itself with
// parameters taken from its first byte and checks that it decodes back.
// Returns false when that round trip fails.
bool FuzzOne(const std::uint8_t* data, std::size_t size);

} // namespace dorvane::ppmfuzz
