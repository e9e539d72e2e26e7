/*
 * Encodes, checks and decodes the sealed header, turns a password into keys, and seals or opens
 * records with AES-256-GCM. EncodeHeader writes the fields and then a truncated SHA-256 digest of
 * everything before kDigestOffset; DecodeHeader checks magic, version and digest before it trusts
 * any field. DeriveKeys runs Argon2id with the header's salt and costs, then HKDF splits the
 * master secret into a key check and a record key, both bound to the header's prefix.
 * TRecordCipher keeps the record key and the whole encoded header, which every record
 * authenticates, with a nonce made from the record's index and final flag.
 */
#include "crypto/sealed/SealedFormat.h"

#include "crypto/container/Bytes.h"
#include "crypto/container/CompressionMethod.h"
#include "crypto/container/FileContainer.h"

#include <argon2.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/params.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace dorvane::sealed {

namespace {

// Distinct labels make the key check and the record key independent outputs of one master secret;
// changing either text changes every derived key, so existing containers could no longer be
// opened.
constexpr char kKeyCheckLabel[] = "DVSEALED v1 key check";
constexpr char kRecordKeyLabel[] = "DVSEALED v1 record key";

// A secret buffer that is wiped when it goes.
template <std::size_t N>
struct TSecret {
    std::array<std::uint8_t, N> bytes{};
    // OPENSSL_cleanse is used because a plain memset of memory about to die may be dropped as a
    // dead store.
    ~TSecret() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
};

// Covers every byte before the digest field, the key check included, and keeps only the first
// kDigestSize bytes of the SHA-256 result.
std::array<std::uint8_t, kDigestSize> HeaderDigest(const std::uint8_t* header)
{
    std::array<std::uint8_t, SHA256_DIGEST_LENGTH> full{};
    SHA256(header, kDigestOffset, full.data());
    std::array<std::uint8_t, kDigestSize> digest{};
    std::memcpy(digest.data(), full.data(), digest.size());
    return digest;
}

// HKDF-SHA-256 (RFC 5869) without salt: info = label || the header's bound prefix.
bool Hkdf(const std::uint8_t* ikm, std::size_t ikmSize, const char* label, const THeaderBytes& header,
          std::uint8_t* out, std::size_t outSize)
{
    // The writer derives keys from a header whose key check is still zero and fills it in
    // afterwards, so kBoundPrefixSize must end before the key check and the digest, or sealing and
    // opening would derive different keys.
    std::string info(label);
    info.append(reinterpret_cast<const char*>(header.data()), kBoundPrefixSize);
    std::unique_ptr<EVP_KDF, decltype(&EVP_KDF_free)> kdf(EVP_KDF_fetch(nullptr, "HKDF", nullptr), &EVP_KDF_free);
    if (!kdf)
        return false;
    std::unique_ptr<EVP_KDF_CTX, decltype(&EVP_KDF_CTX_free)> context(EVP_KDF_CTX_new(kdf.get()), &EVP_KDF_CTX_free);
    if (!context)
        return false;
    // Not const because OSSL_PARAM_construct_utf8_string takes a char pointer; the size 0 lets
    // OpenSSL take the length from the string.
    char digest[] = "SHA256";
    const OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, const_cast<std::uint8_t*>(ikm), ikmSize),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, info.data(), info.size()),
        OSSL_PARAM_construct_end(),
    };
    const bool ok = EVP_KDF_derive(context.get(), out, outSize, params) == 1;
    OPENSSL_cleanse(info.data(), info.size());
    return ok;
}

} // namespace

THeaderBytes EncodeHeader(const THeader& header)
{
    THeaderBytes out{};
    std::memcpy(out.data(), kMagic, sizeof kMagic);
    out[8] = kVersion;
    out[9] = kKdfArgon2id;
    out[10] = header.method;
    // Reserved byte: DecodeHeader answers Invalid when it is not zero.
    out[11] = 0;
    StoreLe32(out.data() + 12, header.blockSize);
    StoreLe32(out.data() + 16, header.params.memoryKiB);
    StoreLe32(out.data() + 20, header.params.passes);
    StoreLe32(out.data() + 24, header.params.lanes);
    std::memcpy(out.data() + 28, header.salt.data(), kSaltSize);
    std::memcpy(out.data() + kKeyCheckOffset, header.keyCheck.data(), kKeyCheckSize);
    // Computed last, after the key check is in place, so the second EncodeHeader in sealing yields
    // a digest that differs from the first.
    const auto digest = HeaderDigest(out.data());
    std::memcpy(out.data() + kDigestOffset, digest.data(), digest.size());
    return out;
}

// Returns an empty string when all three costs are acceptable. Lanes are checked first because the
// memory floor depends on them: 4 lanes need at least 32 KiB, and the defaults of 65536 KiB, 3
// passes and 4 lanes pass.
std::string ParamsProblem(const TSealParams& params)
{
    if (params.lanes < 1 || params.lanes > kSealedMaxLanes)
        return "lanes must be 1 to " + std::to_string(kSealedMaxLanes);
    if (params.passes < 1 || params.passes > kSealedMaxPasses)
        return "passes must be 1 to " + std::to_string(kSealedMaxPasses);
    // Argon2 needs 8 KiB per lane at least.
    if (params.memoryKiB < 8 * params.lanes || params.memoryKiB > kSealedMaxMemoryKiB)
        return "memory must be " + std::to_string(8 * params.lanes) + " to " + std::to_string(kSealedMaxMemoryKiB) +
               " KiB";
    return {};
}

// The order matters: a foreign file is NotSealed, a newer version is reported before its digest is
// checked, and no field is read until the digest matches.
THeaderVerdict DecodeHeader(const std::uint8_t* data, std::size_t size, THeader& header)
{
    if (data == nullptr || size < kHeaderSize || std::memcmp(data, kMagic, sizeof kMagic) != 0)
        return THeaderVerdict::NotSealed;
    if (data[8] != kVersion)
        return THeaderVerdict::UnknownVersion;
    if (HeaderDigest(data) != [&] {
            std::array<std::uint8_t, kDigestSize> stored{};
            std::memcpy(stored.data(), data + kDigestOffset, stored.size());
            return stored;
        }())
        return THeaderVerdict::Damaged;
    // Fields are filled before they are validated, so a header judged Invalid or BeyondLimits
    // still carries the costs that the refusal message quotes.
    header.method = data[10];
    header.blockSize = LoadLe32(data + 12);
    header.params.memoryKiB = LoadLe32(data + 16);
    header.params.passes = LoadLe32(data + 20);
    header.params.lanes = LoadLe32(data + 24);
    std::memcpy(header.salt.data(), data + 28, kSaltSize);
    std::memcpy(header.keyCheck.data(), data + kKeyCheckOffset, kKeyCheckSize);
    if (data[9] != kKdfArgon2id || data[11] != 0 || header.method >= kMethodCount || header.blockSize == 0 ||
        header.blockSize > kMaxBlockSize)
        return THeaderVerdict::Invalid;
    if (!ParamsProblem(header.params).empty())
        return THeaderVerdict::BeyondLimits;
    return THeaderVerdict::Ok;
}

TKeys::~TKeys()
{
    OPENSSL_cleanse(keyCheck.data(), keyCheck.size());
    OPENSSL_cleanse(recordKey.data(), recordKey.size());
}

bool DeriveKeys(std::string_view password, const THeaderBytes& header, TKeys& keys, std::string& reason)
{
    // Reads the costs straight from the encoded bytes, the same bytes whose prefix HKDF binds,
    // instead of from a decoded THeader.
    const TSealParams params{LoadLe32(header.data() + 16), LoadLe32(header.data() + 20), LoadLe32(header.data() + 24)};
    if (const std::string problem = ParamsProblem(params); !problem.empty()) {
        reason = problem; // never reached with a decoded header; guards the allocation all the same
        return false;
    }
    // Within the limits, but not within this machine: a clear refusal rather
    // than a process the system kills for its memory.
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    // Refuses a cost above half the physical memory: on an 8 GiB machine the limit is 4 GiB, and
    // on a 2 GiB machine a 2 GiB container is refused. When sysconf reports nothing usable, this
    // check is skipped.
    if (pages > 0 && pageSize > 0 &&
        static_cast<std::uint64_t>(params.memoryKiB) * 1024 >
            static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize) / 2) {
        reason =
            "it needs " + std::to_string(params.memoryKiB / 1024) + " MiB of memory, more than half of this machine's";
        return false;
    }
    TSecret<32> master;
    // Checked before the length is narrowed to 32 bits for pwdlen; master is already declared, so
    // it is wiped on this return too.
    if (password.size() > ARGON2_MAX_PWD_LENGTH) {
        reason = "password too long";
        return false;
    }
    argon2_context context{};
    context.out = master.bytes.data();
    context.outlen = static_cast<std::uint32_t>(master.bytes.size());
    // The casts only satisfy argon2_context's non-const fields; the default flags do not ask the
    // library to clear the password, whose memory belongs to the caller.
    context.pwd = reinterpret_cast<std::uint8_t*>(const_cast<char*>(password.data()));
    context.pwdlen = static_cast<std::uint32_t>(password.size());
    context.salt = const_cast<std::uint8_t*>(header.data() + 28);
    context.saltlen = kSaltSize;
    context.t_cost = params.passes;
    context.m_cost = params.memoryKiB;
    context.lanes = params.lanes;
    // The lanes fix the result; the threads only how it is computed. More
    // threads than processors make each pass wait on the slowest lane
    // (64 MiB, 4 lanes on 2 processors: 0.14 s with 4 threads, 0.10 s with 2).
    context.threads = std::min(params.lanes, ContainerThreadCount(0));
    context.version = ARGON2_VERSION_13;
    context.flags = ARGON2_DEFAULT_FLAGS;
    const int result = argon2_ctx(&context, Argon2_id);
    if (result != ARGON2_OK) {
        reason = argon2_error_message(result);
        return false;
    }
    // Either HKDF failing fails the whole derivation; keys may then hold partial output and must
    // not be used.
    if (!Hkdf(master.bytes.data(), master.bytes.size(), kKeyCheckLabel, header, keys.keyCheck.data(),
              keys.keyCheck.size()) ||
        !Hkdf(master.bytes.data(), master.bytes.size(), kRecordKeyLabel, header, keys.recordKey.data(),
              keys.recordKey.size())) {
        reason = "HKDF failed";
        return false;
    }
    return true;
}

bool KeyCheckMatches(const THeaderBytes& header, const TKeys& keys)
{
    // CRYPTO_memcmp takes the same time wherever the bytes differ.
    return CRYPTO_memcmp(header.data() + kKeyCheckOffset, keys.keyCheck.data(), kKeyCheckSize) == 0;
}

// Bytes 3 to 10 hold the index, most significant first, byte 11 the final flag, and the rest stay
// zero. Index 1 as the last record gives byte 10 = 1 and byte 11 = 1, so a record that was not
// sealed as final fails when presented as the end.
std::array<std::uint8_t, kNonceSize> RecordNonce(std::uint64_t index, bool final)
{
    std::array<std::uint8_t, kNonceSize> nonce{};
    for (int i = 0; i < 8; ++i)
        nonce[10 - i] = static_cast<std::uint8_t>(index >> (8 * i));
    nonce[11] = final ? 1 : 0;
    return nonce;
}

// m_cipher is null when the fetch fails; Seal and Open then return false instead of touching it.
TRecordCipher::TRecordCipher(const TKeys& keys, const THeaderBytes& header)
    : m_cipher(EVP_CIPHER_fetch(nullptr, "AES-256-GCM", nullptr)), m_key(keys.recordKey), m_header(header)
{
}

TRecordCipher::~TRecordCipher()
{
    EVP_CIPHER_free(m_cipher);
    OPENSSL_cleanse(m_key.data(), m_key.size());
}

namespace {

using TContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Feeds the data in steps of at most 2^30 bytes so each length fits EVP's int; GCM writes exactly
// what it reads, so any other count is treated as failure.
bool UpdateAll(EVP_CIPHER_CTX* context, bool encrypt, std::uint8_t* out, const std::uint8_t* in, std::size_t size)
{
    // EVP takes int lengths; records stay far below, but a loop costs nothing.
    constexpr std::size_t kStep = std::size_t(1) << 30;
    for (std::size_t done = 0; done < size;) {
        const int step = static_cast<int>(std::min(kStep, size - done));
        int written = 0;
        const int ok = encrypt ? EVP_EncryptUpdate(context, out + done, &written, in + done, step)
                               : EVP_DecryptUpdate(context, out + done, &written, in + done, step);
        if (ok != 1 || written != step)
            return false;
        done += static_cast<std::size_t>(step);
    }
    return true;
}

} // namespace

// Encrypts first and then second into one contiguous run at out, which may equal first, and
// appends the tag; out needs firstSize + secondSize + kTagSize bytes. A null second with size 0
// adds nothing.
bool TRecordCipher::Seal(std::uint64_t index, bool final, const std::uint8_t* first, std::size_t firstSize,
                         const std::uint8_t* second, std::size_t secondSize, std::uint8_t* out) const
{
    if (m_cipher == nullptr)
        return false;
    TContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    const auto nonce = RecordNonce(index, final);
    int ignored = 0;
    // The whole encoded header goes in as additional data (null output), so a record only opens
    // under the exact header it was sealed with.
    if (!context || EVP_EncryptInit_ex2(context.get(), m_cipher, m_key.data(), nonce.data(), nullptr) != 1 ||
        EVP_EncryptUpdate(context.get(), nullptr, &ignored, m_header.data(), static_cast<int>(m_header.size())) != 1 ||
        !UpdateAll(context.get(), true, out, first, firstSize) ||
        !UpdateAll(context.get(), true, out + firstSize, second, secondSize) ||
        EVP_EncryptFinal_ex(context.get(), out + firstSize + secondSize, &ignored) != 1)
        return false;
    return EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagSize),
                               out + firstSize + secondSize) == 1;
}

// Decrypts in place; data ends with the tag. On a false result the bytes may already hold
// plaintext that failed authentication, so callers must discard them.
bool TRecordCipher::Open(std::uint64_t index, bool final, std::uint8_t* data, std::size_t size) const
{
    if (m_cipher == nullptr || size < kTagSize)
        return false;
    const std::size_t textSize = size - kTagSize;
    TContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    const auto nonce = RecordNonce(index, final);
    int ignored = 0;
    std::array<std::uint8_t, kTagSize> tag{};
    // Only the textSize bytes before the tag are decrypted; the tag is set before the final call,
    // which fails on any mismatch.
    std::memcpy(tag.data(), data + textSize, kTagSize);
    return context && EVP_DecryptInit_ex2(context.get(), m_cipher, m_key.data(), nonce.data(), nullptr) == 1 &&
           EVP_DecryptUpdate(context.get(), nullptr, &ignored, m_header.data(), static_cast<int>(m_header.size())) ==
               1 &&
           UpdateAll(context.get(), false, data, data, textSize) &&
           EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagSize), tag.data()) == 1 &&
           EVP_DecryptFinal_ex(context.get(), data + textSize, &ignored) == 1;
}

} // namespace dorvane::sealed
