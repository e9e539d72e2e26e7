#pragma once
// Byte layout of the sealed container (docs/sealed-format.md), its key
// derivation and its record cipher. Internal to the sealed library; the
// tests, the fuzz target and the worked example use it directly.
//
// Header, 92 bytes, integers little-endian:
//    0  magic "DVSEALED"          16  Argon2id memory (KiB)   28  salt (16)
//    8  version (1)               20  Argon2id passes         44  key check (32)
//    9  KDF (1: Argon2id v1.3)    24  Argon2id lanes          76  first 16 bytes of
//   10  method 0..9                                               SHA-256 of bytes 0..75
//   11  reserved, 0
//   12  block size
// Then records: a 4-byte length L, then L bytes of AES-256-GCM ciphertext
// and its 16-byte tag. The plaintext of a record is the block's size (4
// bytes) and the block compressed by the method.

#include "crypto/sealed/SealedContainer.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct evp_cipher_st; // OpenSSL's EVP_CIPHER

namespace dorvane::sealed {

inline constexpr std::uint8_t kMagic[8] = {'D', 'V', 'S', 'E', 'A', 'L', 'E', 'D'};
inline constexpr std::uint8_t kVersion = 1;
inline constexpr std::uint8_t kKdfArgon2id = 1;
inline constexpr std::size_t kHeaderSize = 92;
inline constexpr std::size_t kBoundPrefixSize = 44; // magic to salt: what the keys are derived for
inline constexpr std::size_t kSaltSize = 16;
inline constexpr std::size_t kKeyCheckOffset = 44;
inline constexpr std::size_t kKeyCheckSize = 32;
inline constexpr std::size_t kDigestOffset = 76;
inline constexpr std::size_t kDigestSize = 16;
inline constexpr std::size_t kKeySize = 32;
inline constexpr std::size_t kNonceSize = 12;
inline constexpr std::size_t kTagSize = 16;
inline constexpr std::size_t kLengthSize = 4;
inline constexpr std::size_t kBlockSizeFieldSize = 4;
// The smallest record: length, the sealed block size and the tag.
inline constexpr std::size_t kMinRecordSize = kLengthSize + kBlockSizeFieldSize + kTagSize;
// Blocks larger than this are refused (the writer's largest is 1.5 MiB).
inline constexpr std::uint32_t kMaxBlockSize = 4u * 1024 * 1024;

// The most payload a block of blockSize bytes may take: room for the worst
// expansion of every compressor on incompressible data.
constexpr std::size_t MaxPayloadSize(std::uint32_t blockSize)
{
    return static_cast<std::size_t>(blockSize) + blockSize / 8 + 4096;
}

struct THeader {
    std::uint8_t method = 0;
    std::uint32_t blockSize = 0;
    TSealParams params;
    std::array<std::uint8_t, kSaltSize> salt{};
    std::array<std::uint8_t, kKeyCheckSize> keyCheck{};
};

using THeaderBytes = std::array<std::uint8_t, kHeaderSize>;

// The header's bytes, digest included.
THeaderBytes EncodeHeader(const THeader& header);

enum class THeaderVerdict {
    Ok,
    NotSealed,      // no magic, or too short for a header
    UnknownVersion, // a version this reader does not know
    Damaged,        // the digest does not match
    Invalid,        // a field out of its range (KDF, method, reserved, block size)
    BeyondLimits,   // Argon2id parameters beyond what this program takes
};

// Checks in this order: magic, version, digest, fields, limits.
THeaderVerdict DecodeHeader(const std::uint8_t* data, std::size_t size, THeader& header);

// Empty when the parameters may be written and read, else why not.
std::string ParamsProblem(const TSealParams& params);

// The two keys of a container, wiped when the object goes.
struct TKeys {
    std::array<std::uint8_t, kKeyCheckSize> keyCheck{};
    std::array<std::uint8_t, kKeySize> recordKey{};
    TKeys() = default;
    ~TKeys();
    TKeys(const TKeys&) = delete;
    TKeys& operator=(const TKeys&) = delete;
};

// Argon2id of the password with the header's salt and parameters, then
// HKDF-SHA-256 twice with the header's first 44 bytes in the info. False with
// a reason when the key derivation fails (memory, above all).
bool DeriveKeys(std::string_view password, const THeaderBytes& header, TKeys& keys, std::string& reason);

// Constant-time comparison of the stored key check with the derived one.
bool KeyCheckMatches(const THeaderBytes& header, const TKeys& keys);

// The 12-byte nonce of record `index`: 11 bytes of index, big-endian, then 1
// for the final record and 0 for every other.
std::array<std::uint8_t, kNonceSize> RecordNonce(std::uint64_t index, bool final);

// AES-256-GCM under the record key, with the whole header as associated data.
// The cipher is fetched once and shared by every thread; each call uses a
// context of its own.
class TRecordCipher final {
public:
    TRecordCipher(const TKeys& keys, const THeaderBytes& header);
    ~TRecordCipher();
    TRecordCipher(const TRecordCipher&) = delete;
    TRecordCipher& operator=(const TRecordCipher&) = delete;

    // Encrypts the two pieces (the size field and the payload) into out and
    // writes the tag after them: out needs first + second + 16 bytes. out may
    // equal first when the pieces are contiguous.
    [[nodiscard]] bool Seal(std::uint64_t index, bool final, const std::uint8_t* first, std::size_t firstSize,
                            const std::uint8_t* second, std::size_t secondSize, std::uint8_t* out) const;
    // Decrypts data[0, size - 16) in place and checks the tag in its last 16
    // bytes; false when it does not match (then the data is garbage).
    [[nodiscard]] bool Open(std::uint64_t index, bool final, std::uint8_t* data, std::size_t size) const;

private:
    ::evp_cipher_st* m_cipher = nullptr;
    std::array<std::uint8_t, kKeySize> m_key{};
    THeaderBytes m_header{};
};

} // namespace dorvane::sealed
