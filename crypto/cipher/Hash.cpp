/*
 * Implements the hash classes used for password keys and for chained actions. THash adds the
 * action behaviour on top of a subclass's Init, Calc, Done and DigestKey: hashing the data,
 * overwriting it with running digests, or XORing it with a key stream of repeated digests.
 * THash_MD4 and THash_RipeMD128 share one buffering scheme of 64-byte blocks, differing only in
 * CompressBlock and ReferenceDigest. Init must come before Calc, and DigestKey is read after Done;
 * TestReference runs that sequence on ReferenceInput.
 */
#include "crypto/cipher/Hash.h"

#include "crypto/cipher/SecureWipe.h"
#include "crypto/cipher/StringFormat.h"

#include <bit>
#include <cstring>

namespace dorvane {

// The digest words are exposed through DigestKey as raw bytes, and message words are loaded with
// memcpy, so both assume a little-endian host.
static_assert(std::endian::native == std::endian::little, "digest words are read as little-endian bytes");

const std::array<std::uint8_t, 32> ReferenceInput = {0x30, 0x44, 0xed, 0x6e, 0x45, 0xa4, 0x96, 0xf5, 0xf6, 0x35, 0xa2,
                                                     0xeb, 0x3d, 0x1a, 0x5d, 0xd6, 0xcb, 0x1d, 0x09, 0x82, 0x2d, 0xbd,
                                                     0xf5, 0x60, 0xc2, 0xb8, 0x58, 0xa1, 0x91, 0xf9, 0x81, 0xb1};

namespace {

inline std::uint32_t Load32(const std::uint8_t* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

} // namespace

// ---- THash ----

THash::~THash()
{
    // The key-stream block is wiped, since it is derived from the digest.
    WipeZero(m_stream.data(), m_stream.size());
}

std::string THash::DigestStr(int format)
{
    const auto* key = reinterpret_cast<const char*>(DigestKey());
    return BytesToFormat(std::string_view(key, static_cast<std::size_t>(DigestKeySize())), format);
}

bool THash::TestReference()
{
    Init();
    Calc(ReferenceInput.data(), ReferenceInput.size());
    Done();
    const auto expected = ReferenceDigest();
    // A digest size that differs from the reference length counts as a failure before any byte is
    // compared.
    return static_cast<int>(expected.size()) == DigestKeySize() &&
           std::memcmp(DigestKey(), expected.data(), expected.size()) == 0;
}

void THash::StartAction(TPAction action)
{
    // Starts a fresh hash and key stream for each action. For paWipe the digest bytes are then
    // filled with wipe bytes.
    Init();
    m_streamUsed = 0;
    m_streamStarted = false;
    if (action == paWipe)
        FillWipeBytes(DigestKey(), static_cast<std::size_t>(DigestKeySize()));
    TProtection::StartAction(action);
}

void THash::FinishAction(TPAction action)
{
    TProtection::FinishAction(action);
    // Only paCalc finishes the hash, so the digest can be read afterwards; other actions leave the
    // object reset by Init.
    if (action == paCalc)
        Done();
    else
        Init();
}

void THash::ProcessChunk(std::uint8_t* buffer, std::size_t size, TPAction action)
{
    // Decoding undoes the chain in reverse: own step first, then the chained object.
    if (action == paDecode) {
        ApplyOwnAction(buffer, size, action);
        ChainedProcessChunk(buffer, size, action);
    } else {
        ChainedProcessChunk(buffer, size, action);
        ApplyOwnAction(buffer, size, action);
    }
}

void THash::ApplyOwnAction(std::uint8_t* buffer, std::size_t size, TPAction action)
{
    if (!Actions().Contains(action))
        return;
    switch (action) {
    case paCalc:
        Calc(buffer, size);
        break;
    case paScramble:
    case paWipe:
        ReplaceWithDigests(buffer, size);
        break;
    case paEncode:
    case paDecode:
        XorKeyStream(buffer, size);
        break;
    }
}

// Each piece of DigestKeySize bytes is hashed and then replaced by the
// digest of everything hashed so far.
void THash::ReplaceWithDigests(std::uint8_t* buffer, std::size_t size)
{
    // With a 16-byte digest and 40 bytes, the pieces are 16, 16 and 8, and the last piece gets the
    // first 8 digest bytes.
    const auto piece = static_cast<std::size_t>(DigestKeySize());
    for (std::size_t at = 0; at < size; at += piece) {
        const std::size_t n = std::min(piece, size - at);
        Calc(buffer + at, n);
        // A clone is finished instead of this object, so the running hash keeps going across
        // pieces and chunks.
        auto snapshot = Clone();
        snapshot->Done();
        std::memcpy(buffer + at, snapshot->DigestKey(), n);
    }
}

// The key stream is the digest of the digest, again and again, starting
// from this object's digest at the start of the action.
void THash::XorKeyStream(std::uint8_t* buffer, std::size_t size)
{
    const auto blockSize = static_cast<std::size_t>(DigestKeySize());
    // The seed is the digest as it stands at the first chunk of the action. Setting m_streamUsed
    // to blockSize makes the very first byte trigger a rehash, so the seed itself never touches
    // the data: the first key block is H(seed).
    if (!m_streamStarted) {
        std::memcpy(m_stream.data(), DigestKey(), blockSize);
        m_streamUsed = blockSize;
        m_streamStarted = true;
    }
    for (std::size_t i = 0; i < size; ++i) {
        if (m_streamUsed == blockSize) {
            // A fresh clone hashes the previous block, leaving this object's own state alone. The
            // position carries over between chunks of one action.
            auto next = Clone();
            next->Init();
            next->Calc(m_stream.data(), blockSize);
            next->Done();
            std::memcpy(m_stream.data(), next->DigestKey(), blockSize);
            m_streamUsed = 0;
        }
        buffer[i] ^= m_stream[m_streamUsed++];
    }
}

// ---- THash_MD4 ----

THash_MD4::THash_MD4(const THash_MD4& other)
    : THash(other), FCount(other.FCount), FBuffer(other.FBuffer), FDigest(other.FDigest)
{
}

THash_MD4::~THash_MD4()
{
    WipeZero(FDigest.data(), sizeof FDigest);
    WipeZero(FBuffer.data(), sizeof FBuffer);
}

void THash_MD4::Init()
{
    FCount = 0;
    WipeZero(FBuffer.data(), FBuffer.size());
    // Initial state of MD4's four chaining words.
    FDigest = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u};
}

void THash_MD4::Calc(const void* data, std::size_t size)
{
    if (data == nullptr || size == 0)
        return;
    const auto* p = static_cast<const std::uint8_t*>(data);
    // FCount is the running total of bytes, and its value modulo 64 is how many wait in FBuffer.
    // For example, with 60 buffered bytes and 10 new ones, 4 complete the block and 6 are left
    // buffered.
    std::size_t filled = static_cast<std::size_t>(FCount % 64);
    FCount += size;
    if (filled > 0) {
        const std::size_t n = std::min(size, 64 - filled);
        std::memcpy(FBuffer.data() + filled, p, n);
        p += n;
        size -= n;
        filled += n;
        if (filled < 64)
            return;
        CompressBlock(FBuffer.data());
    }
    for (; size >= 64; p += 64, size -= 64)
        CompressBlock(p);
    std::memcpy(FBuffer.data(), p, size);
}

void THash_MD4::Done()
{
    const std::uint64_t bits = FCount * 8;
    std::size_t filled = static_cast<std::size_t>(FCount % 64);
    FBuffer[filled++] = 0x80;
    // After the 0x80 marker, 8 bytes must remain for the length. With 56 bytes buffered, filled
    // becomes 57, so the padding needs one more block.
    if (filled > 56) {
        std::memset(FBuffer.data() + filled, 0, 64 - filled);
        CompressBlock(FBuffer.data());
        filled = 0;
    }
    std::memset(FBuffer.data() + filled, 0, 56 - filled);
    // The message length in bits, stored little-endian in the last 8 bytes.
    for (int i = 0; i < 8; ++i)
        FBuffer[56 + i] = static_cast<std::uint8_t>(bits >> (8 * i));
    CompressBlock(FBuffer.data());
    WipeZero(FBuffer.data(), FBuffer.size());
    // Done clears the count and buffer but keeps the digest words. Further Calc calls need Init
    // first.
    FCount = 0;
}

std::uint8_t* THash_MD4::DigestKey()
{
    return reinterpret_cast<std::uint8_t*>(FDigest.data());
}

std::span<const std::uint8_t> THash_MD4::ReferenceDigest() const
{
    static constexpr std::uint8_t kDigest[16] = {0x25, 0xea, 0xbf, 0xcc, 0x8c, 0xc9, 0x6f, 0xd9,
                                                 0x2d, 0xcf, 0x7e, 0xbd, 0x7f, 0x87, 0x7c, 0x7c};
    return kDigest;
}

void THash_MD4::CompressBlock(const std::uint8_t* block)
{
    std::uint32_t x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = Load32(block + 4 * i);
    std::uint32_t a = FDigest[0], b = FDigest[1], c = FDigest[2], d = FDigest[3];

    auto f = [](std::uint32_t x, std::uint32_t y, std::uint32_t z) { return (x & y) | (~x & z); };
    auto g = [](std::uint32_t x, std::uint32_t y, std::uint32_t z) { return (x & y) | (x & z) | (y & z); };
    auto h = [](std::uint32_t x, std::uint32_t y, std::uint32_t z) { return x ^ y ^ z; };

    static constexpr int kOrder2[16] = {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15};
    static constexpr int kOrder3[16] = {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15};
    static constexpr int kShift1[4] = {3, 7, 11, 19};
    static constexpr int kShift2[4] = {3, 5, 9, 13};
    static constexpr int kShift3[4] = {3, 9, 11, 15};

    // Each step updates one of a, d, c, b in turn and rotates the roles.
    auto step = [&](auto fn, std::uint32_t word, std::uint32_t k, int s) {
        // Each step computes a new word and rotates the roles: the old d becomes a, c becomes d, b
        // becomes c, and the new word becomes b.
        const std::uint32_t t = std::rotl(a + fn(b, c, d) + word + k, s);
        a = d;
        d = c;
        c = b;
        b = t;
    };
    // Three rounds of 16 steps, each with its own function, word order, added constant and
    // rotation pattern.
    for (int i = 0; i < 16; ++i)
        step(f, x[i], 0, kShift1[i % 4]);
    for (int i = 0; i < 16; ++i)
        step(g, x[kOrder2[i]], 0x5A827999u, kShift2[i % 4]);
    for (int i = 0; i < 16; ++i)
        step(h, x[kOrder3[i]], 0x6ED9EBA1u, kShift3[i % 4]);

    // The round result is added onto the previous chaining value.
    FDigest[0] += a;
    FDigest[1] += b;
    FDigest[2] += c;
    FDigest[3] += d;
    WipeZero(x, sizeof x);
}

// ---- THash_RipeMD128 ----

std::span<const std::uint8_t> THash_RipeMD128::ReferenceDigest() const
{
    static constexpr std::uint8_t kDigest[16] = {0xcf, 0xa0, 0x32, 0xcf, 0xd0, 0x8f, 0x87, 0x3a,
                                                 0x78, 0xdf, 0x13, 0xe7, 0xeb, 0xcd, 0x98, 0x0f};
    return kDigest;
}

void THash_RipeMD128::CompressBlock(const std::uint8_t* block)
{
    static constexpr int kWordL[64] = {0,  1,  2,  3,  4, 5, 6,  7,  8,  9, 10, 11, 12, 13, 14, 15, 7,  4, 13, 1, 10, 6,
                                       15, 3,  12, 0,  9, 5, 2,  14, 11, 8, 3,  10, 14, 4,  9,  15, 8,  1, 2,  7, 0,  6,
                                       13, 11, 5,  12, 1, 9, 11, 10, 0,  8, 12, 4,  13, 3,  7,  15, 14, 5, 6,  2};
    static constexpr int kWordR[64] = {5,  14, 7,  0,  9, 2,  11, 4, 13, 6,  15, 8, 1, 10, 3, 12, 6, 11, 3,  7, 0,  13,
                                       5,  10, 14, 15, 8, 12, 4,  9, 1,  2,  15, 5, 1, 3,  7, 14, 6, 9,  11, 8, 12, 2,
                                       10, 0,  4,  13, 8, 6,  4,  1, 3,  11, 15, 0, 5, 12, 2, 13, 9, 7,  10, 14};
    static constexpr int kShiftL[64] = {11, 14, 15, 12, 5,  8,  7,  9,  11, 13, 14, 15, 6,  7,  9,  8,
                                        7,  6,  8,  13, 11, 9,  7,  15, 7,  12, 15, 9,  11, 7,  13, 12,
                                        11, 13, 6,  7,  14, 9,  13, 15, 14, 8,  13, 6,  5,  12, 7,  5,
                                        11, 12, 14, 15, 14, 15, 9,  8,  9,  14, 5,  6,  8,  6,  5,  12};
    static constexpr int kShiftR[64] = {8,  9,  9,  11, 13, 15, 15, 5,  7,  7,  8,  11, 14, 14, 12, 6,
                                        9,  13, 15, 7,  12, 8,  9,  11, 7,  7,  12, 7,  6,  15, 13, 11,
                                        9,  7,  15, 11, 8,  6,  6,  14, 12, 13, 5,  14, 13, 13, 7,  5,
                                        15, 5,  8,  11, 14, 14, 6,  14, 6,  9,  12, 9,  12, 5,  15, 8};
    static constexpr std::uint32_t kConstL[4] = {0x00000000u, 0x5A827999u, 0x6ED9EBA1u, 0x8F1BBCDCu};
    static constexpr std::uint32_t kConstR[4] = {0x50A28BE6u, 0x5C4DD124u, 0x6D703EF3u, 0x00000000u};

    // The four boolean functions; the left line uses them in order 0..3,
    // the right line in order 3..0.
    auto fn = [](int which, std::uint32_t x, std::uint32_t y, std::uint32_t z) -> std::uint32_t {
        switch (which) {
        case 0:
            return x ^ y ^ z;
        case 1:
            return (x & y) | (~x & z);
        case 2:
            return (x | ~y) ^ z;
        default:
            return (x & z) | (y & ~z);
        }
    };

    std::uint32_t x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = Load32(block + 4 * i);
    std::uint32_t al = FDigest[0], bl = FDigest[1], cl = FDigest[2], dl = FDigest[3];
    std::uint32_t ar = al, br = bl, cr = cl, dr = dl;
    // Two independent lines run 64 steps over the same message words, each with its own word
    // order, rotations and constants.
    for (int j = 0; j < 64; ++j) {
        const int round = j / 16;
        std::uint32_t t = std::rotl(al + fn(round, bl, cl, dl) + x[kWordL[j]] + kConstL[round], kShiftL[j]);
        al = dl;
        dl = cl;
        cl = bl;
        bl = t;
        t = std::rotl(ar + fn(3 - round, br, cr, dr) + x[kWordR[j]] + kConstR[round], kShiftR[j]);
        ar = dr;
        dr = cr;
        cr = br;
        br = t;
    }
    // The two lines are combined with their words offset by one position, going through a
    // temporary because FDigest[0] is still needed for FDigest[3].
    const std::uint32_t t = FDigest[1] + cl + dr;
    FDigest[1] = FDigest[2] + dl + ar;
    FDigest[2] = FDigest[3] + al + br;
    FDigest[3] = FDigest[0] + bl + cr;
    FDigest[0] = t;
    WipeZero(x, sizeof x);
}

} // namespace dorvane
