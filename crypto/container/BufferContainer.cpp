/*
 * Builds and parses self-contained records laid out as a fixed header, optional extra bytes, and a
 * payload that is compressed first and then optionally encrypted with a password. The public
 * wrappers, with or without a PPM model, call internal functions that reject bad sizes, turn any
 * exception into a false result and clear the output on failure. DecodeRecordInPlace decrypts
 * inside the caller's buffer. It hands back a view either into that buffer, for a stored payload,
 * or into a scratch buffer, and checks the CRC of the decoded bytes when the header holds one.
 */
#include "crypto/container/BufferContainer.h"

#include "crypto/cipher/BufferCrc32.h"
#include "crypto/container/ContainerError.h"
#include "crypto/container/PayloadCipher.h"
#include "crypto/container/PayloadCodecs.h"
#include "crypto/container/RecordDecoder.h"

#include <cstring>
#include <limits>

namespace dorvane {

namespace {

// Every record begins with these four bytes; ReadBufferHeader rejects a buffer that does not.
constexpr std::uint8_t kRecordMagic[4] = {'A', 'A', 'C', 'S'};

bool CompressAndEncrypt(const std::uint8_t* data, std::size_t size, Bytes& output, std::string_view password,
                        int method, bool skipChecksum, TPpmModel* model)
{
    TBufferHeader header;
    // The cast cannot cut the value, because the caller only passes sizes up to the int32 maximum.
    header.uncompressedSize = static_cast<std::uint32_t>(size);
    header.method = static_cast<std::uint8_t>(method);
    header.encrypted = !password.empty();
    header.passwordFlag = header.encrypted;
    if (!skipChecksum) {
        header.hasChecksum = true;
        // The CRC covers the uncompressed input, so decoding checks it only after decompression.
        header.checksum = BufferCrc32(0, data, static_cast<std::int64_t>(size));
    }

    // The payload is built right behind the header's room, so the record
    // needs no second copy.
    output.assign(kRecordHeaderSize, 0);
    // An unknown method yields no coder, and the buffer fails.
    const TMethodParameters parameters = MethodParameters(method);
    if (parameters.coder == nullptr || !parameters.coder->compress(data, size, parameters, output, model))
        return false;
    const std::size_t payloadSize = output.size() - kRecordHeaderSize;
    // An empty payload, or one beyond the int32 maximum, fails the record.
    if (payloadSize == 0 || payloadSize > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        return false;
    // The payload is encrypted in place right after compression, behind the header's room.
    if (header.encrypted)
        EncodeWithPassword(password, output.data() + kRecordHeaderSize, payloadSize);
    header.payloadSize = static_cast<std::uint32_t>(payloadSize);
    // The header is filled in last, once the payload size is known.
    WriteBufferHeader(header, output.data());
    return true;
}

} // namespace

// Fields are little-endian at fixed offsets: sizes and CRC at 4, 8 and 12, method and three flags
// at 16 to 19, and a signed extra size at 20. Only null input, a short buffer and a wrong magic
// are rejected here; the caller checks that the sizes agree.
bool ReadBufferHeader(const std::uint8_t* data, std::size_t size, TBufferHeader& header)
{
    if (data == nullptr || size < kRecordHeaderSize || std::memcmp(data, kRecordMagic, 4) != 0)
        return false;
    header.payloadSize = LoadLe32(data + 4);
    header.uncompressedSize = LoadLe32(data + 8);
    header.checksum = LoadLe32(data + 12);
    header.method = data[16];
    header.hasChecksum = data[17] != 0;
    header.encrypted = data[18] != 0;
    header.passwordFlag = data[19] != 0;
    // The extra size is signed, so a negative value can be detected and rejected by the decoder.
    header.extraSize = LoadLeInt32(data + 20);
    return true;
}

void WriteBufferHeader(const TBufferHeader& header, std::uint8_t* out)
{
    std::memcpy(out, kRecordMagic, 4);
    StoreLe32(out + 4, header.payloadSize);
    StoreLe32(out + 8, header.uncompressedSize);
    StoreLe32(out + 12, header.checksum);
    out[16] = header.method;
    out[17] = header.hasChecksum ? 1 : 0;
    out[18] = header.encrypted ? 1 : 0;
    out[19] = header.passwordFlag ? 1 : 0;
    StoreLe32(out + 20, static_cast<std::uint32_t>(header.extraSize));
}

namespace {

// Rejects null data, a size of zero or less, and sizes above the int32 maximum before any work. A
// failure never leaves a partial record in output.
bool CompressAndEncryptRecord(const std::uint8_t* data, std::int64_t size, Bytes& output, std::string_view password,
                              int method, bool skipChecksum, TPpmModel* model)
{
    output.clear();
    if (size <= 0 || data == nullptr || size > std::numeric_limits<std::int32_t>::max())
        return false;
    bool ok = false;
    try {
        ok = CompressAndEncrypt(data, static_cast<std::size_t>(size), output, password, method, skipChecksum, model);
    } catch (...) {
        // A compressor or the cipher giving up (memory included) fails the buffer.
        ok = false;
    }
    if (!ok)
        output.clear();
    return ok;
}

} // namespace

bool CompressAndEncryptBuffer(const std::uint8_t* data, std::int64_t size, Bytes& output, std::string_view password,
                              int method, bool skipChecksum)
{
    // Without a model, the coder is handed null.
    return CompressAndEncryptRecord(data, size, output, password, method, skipChecksum, nullptr);
}

bool CompressAndEncryptBuffer(const std::uint8_t* data, std::int64_t size, Bytes& output, std::string_view password,
                              int method, bool skipChecksum, TPpmModel& model)
{
    return CompressAndEncryptRecord(data, size, output, password, method, skipChecksum, &model);
}

// The record buffer is changed: the payload is decrypted where it lies. block may then point into
// record or into scratch, so both must outlive its use.
bool DecodeRecordInPlace(std::uint8_t* record, std::size_t size, std::string_view password, Bytes& scratch,
                         TDecodedBlock& block, TPpmModel* model)
{
    // Cleared first, so every failure leaves an empty view.
    block = {};
    TBufferHeader header;
    if (size == 0 || !ReadBufferHeader(record, size, header))
        return false;
    // The total is computed in 64 bits: hostile fields must not wrap around.
    const std::int64_t total =
        static_cast<std::int64_t>(kRecordHeaderSize) + header.extraSize + static_cast<std::int64_t>(header.payloadSize);
    // A length mismatch throws, while every later failure only returns false.
    if (total != static_cast<std::int64_t>(size) || header.extraSize < 0)
        throw EContainerError(TContainerErrorKind::InvalidLength,
                              "DecompressAndDecryptBuffer error: Invalid length of compressed data");
    // An encrypted record without a password is refused without decrypting anything.
    if (header.encrypted && password.empty())
        return false;

    bool ok = false;
    try {
        // The extra bytes between the header and the payload are skipped.
        std::uint8_t* payload = record + kRecordHeaderSize + header.extraSize;
        if (header.encrypted)
            DecodeWithPassword(password, payload, header.payloadSize);
        const TMethodParameters method = MethodParameters(header.method);
        if (method.family == TCompressorFamily::Stored) {
            // A stored payload is the block, handed back where it lies; it
            // may not claim more than announced.
            ok = header.payloadSize <= header.uncompressedSize;
            block = {payload, header.payloadSize};
        } else if (method.coder != nullptr) {
            ok = method.coder->decompress(payload, header.payloadSize, header.uncompressedSize, method, scratch, model);
            // Decompressed data lives in scratch, and the view points there.
            block = {scratch.data(), scratch.size()};
        }
        if (ok && header.hasChecksum)
            ok = BufferCrc32(0, block.data, static_cast<std::int64_t>(block.size)) == header.checksum;
    } catch (...) {
        // A decompressor or the cipher giving up is a damaged record, not an error of the caller.
        ok = false;
    }
    if (!ok)
        block = {};
    return ok;
}

namespace {

bool DecompressAndDecryptRecord(const std::uint8_t* data, std::int64_t size, Bytes& output, std::string_view password,
                                TPpmModel* model)
{
    output.clear();
    if (size <= 0 || data == nullptr)
        return false;
    // The caller's record stays as it is: decode a copy.
    Bytes record(data, data + size);
    TDecodedBlock block;
    // output serves as the scratch buffer, so decompressed data lands in it directly.
    if (!DecodeRecordInPlace(record.data(), record.size(), password, output, block, model)) {
        output.clear();
        return false;
    }
    // Only a stored payload points into the copy, and it must then be copied out before the copy
    // is freed.
    if (block.data != output.data())
        output.assign(block.data, block.data + block.size);
    return true;
}

} // namespace

bool DecompressAndDecryptBuffer(const std::uint8_t* data, std::int64_t size, Bytes& output, std::string_view password)
{
    // Without a model, the decompressor is handed null.
    return DecompressAndDecryptRecord(data, size, output, password, nullptr);
}

bool DecompressAndDecryptBuffer(const std::uint8_t* data, std::int64_t size, Bytes& output, std::string_view password,
                                TPpmModel& model)
{
    return DecompressAndDecryptRecord(data, size, output, password, &model);
}

} // namespace dorvane
