#pragma once
// Decoding of a buffer record that the caller owns and lets us change: the
// payload is decrypted where it lies, and a stored block is handed back as a
// view into the record, so the file container reads a block with no copy of
// its own. Internal to the container library; DecompressAndDecryptBuffer is
// the public form.

#include "crypto/container/Bytes.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace dorvane {

class TPpmModel;

struct TDecodedBlock {
    const std::uint8_t* data = nullptr; // into the record (stored) or into scratch
    std::size_t size = 0;
};

// Same results and the same one exception as DecompressAndDecryptBuffer.
// The record's payload is left decrypted; scratch receives decompressed data.
// A PPM payload is decoded with model when one is given (one per thread),
// else with a model of its own per stream.
[[nodiscard]] bool DecodeRecordInPlace(std::uint8_t* record, std::size_t size, std::string_view password,
                                       Bytes& scratch, TDecodedBlock& block, TPpmModel* model = nullptr);

} // namespace dorvane
