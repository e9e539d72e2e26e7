#pragma once
// The buffer record: one block of content, compressed by one of the ten
// methods and, with a password, encrypted, behind a 24-byte "AACS" header.
//
//   0  "AACS"              12 checksum (BufferCrc32 or 0)  18 encrypted flag
//   4  payload size        16 method                        19 password flag
//   8  uncompressed size   17 checksum flag                 20 extra size (int32)
//
// All integers little-endian. Total record = 24 + extra size + payload size.

#include "crypto/container/Bytes.h"
#include "crypto/container/CompressionMethod.h"

#include <cstdint>
#include <string_view>

namespace dorvane {

class TPpmModel;

inline constexpr std::size_t kRecordHeaderSize = 24;

struct TBufferHeader {
    std::uint32_t payloadSize = 0;
    std::uint32_t uncompressedSize = 0;
    std::uint32_t checksum = 0;
    std::uint8_t method = 0;
    bool hasChecksum = false;
    bool encrypted = false;
    bool passwordFlag = false;
    std::int32_t extraSize = 0;
};

// Reads the header of a record of `size` bytes; false for fewer than 24 bytes
// or a magic other than "AACS".
bool ReadBufferHeader(const std::uint8_t* data, std::size_t size, TBufferHeader& header);
void WriteBufferHeader(const TBufferHeader& header, std::uint8_t* out);

// Turns the block data[0, size) into a record in output (header included).
// An empty password stores the payload unencrypted; skipChecksum leaves the
// checksum out (the file container always does). False for an empty block, a
// block larger than the 32-bit size field, an unknown method or any failure
// of a compressor or the cipher; output is then empty.
// The result depends on nothing but the arguments, so blocks may be coded on
// several threads at once.
[[nodiscard]] bool CompressAndEncryptBuffer(const std::uint8_t* data, std::int64_t size, Bytes& output,
                                            std::string_view password, int method, bool skipChecksum);
// The same with a PPM model the caller keeps between blocks (one per
// thread), so the PPM methods do not obtain their model memory for every
// block. The record is byte for byte the same.
[[nodiscard]] bool CompressAndEncryptBuffer(const std::uint8_t* data, std::int64_t size, Bytes& output,
                                            std::string_view password, int method, bool skipChecksum, TPpmModel& model);

// Turns a whole record of `size` bytes back into its block. False for a
// damaged record, a missing password for an encrypted one, or a checksum that
// does not match; throws EContainerError "DecompressAndDecryptBuffer error:
// Invalid length of compressed data" when the record's own length fields
// disagree with size. Never produces more than the header's uncompressed size.
[[nodiscard]] bool DecompressAndDecryptBuffer(const std::uint8_t* data, std::int64_t size, Bytes& output,
                                              std::string_view password);
[[nodiscard]] bool DecompressAndDecryptBuffer(const std::uint8_t* data, std::int64_t size, Bytes& output,
                                              std::string_view password, TPpmModel& model);

} // namespace dorvane
