/*
 * Implements Rijndael with a 128-bit block in plain C++. Field arithmetic builds the S-boxes and
 * the four-byte round tables at compile time. ExpandKey fills the encryption schedule and the
 * equivalent-inverse decryption schedule, and EncryptPortable and DecryptPortable run one block
 * through them in place. State is four big-endian column words, so byte 0 of each column is the
 * top byte of its word.
 */
#include "crypto/cipher/RijndaelKernels.h"

#include <array>
#include <bit>
#include <cstring>

namespace dorvane::rijndael {

namespace {

constexpr std::uint8_t XTime(std::uint8_t x)
{
    // Multiplies by x in GF(2^8): shift left, and reduce by the AES field polynomial when the top
    // bit falls out; XTime(0x57) = 0xAE, XTime(0xAE) = 0x47.
    return static_cast<std::uint8_t>((x << 1) ^ ((x & 0x80) ? 0x1B : 0));
}

constexpr std::uint8_t Mul(std::uint8_t a, std::uint8_t b)
{
    // Shift-and-add: for each set bit of b, XOR in a times the matching power of x, so Mul(s, 3)
    // is s ^ XTime(s).
    std::uint8_t p = 0;
    while (b) {
        if (b & 1)
            p ^= a;
        a = XTime(a);
        b >>= 1;
    }
    return p;
}

// S-box from its definition: multiplicative inverse in GF(2^8), then the affine map.
constexpr std::array<std::uint8_t, 256> MakeSBox()
{
    std::array<std::uint8_t, 256> s{};
    for (int x = 0; x < 256; ++x) {
        std::uint8_t inv = 0;
        if (x != 0) {
            // x^254 = x^-1
            std::uint8_t result = 1, base = static_cast<std::uint8_t>(x);
            // Square-and-multiply over the bits of 254; the nonzero field elements form a group of
            // order 255, so x^254 is the inverse, and zero keeps inv = 0.
            for (int e = 254; e; e >>= 1) {
                if (e & 1)
                    result = Mul(result, base);
                base = Mul(base, base);
            }
            inv = result;
        }
        const auto rot = [](std::uint8_t v, int n) { return static_cast<std::uint8_t>((v << n) | (v >> (8 - n))); };
        s[x] = static_cast<std::uint8_t>(inv ^ rot(inv, 1) ^ rot(inv, 2) ^ rot(inv, 3) ^ rot(inv, 4) ^ 0x63);
    }
    return s;
}

constexpr std::array<std::uint8_t, 256> kSBox = MakeSBox();

constexpr std::array<std::uint8_t, 256> MakeInvSBox()
{
    std::array<std::uint8_t, 256> inv{};
    for (int x = 0; x < 256; ++x)
        inv[kSBox[x]] = static_cast<std::uint8_t>(x);
    return inv;
}

constexpr std::array<std::uint8_t, 256> kInvSBox = MakeInvSBox();

constexpr std::uint32_t Word(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d)
{
    return std::uint32_t(a) << 24 | std::uint32_t(b) << 16 | std::uint32_t(c) << 8 | d;
}

// Round tables: kTe[x] is the MixColumns column of S(x), kTd[x] the
// InvMixColumns column of InvS(x); the other three tables are rotations.
constexpr std::array<std::uint32_t, 256> MakeTe()
{
    std::array<std::uint32_t, 256> t{};
    for (int x = 0; x < 256; ++x) {
        const std::uint8_t s = kSBox[x];
        t[x] = Word(Mul(s, 2), s, s, Mul(s, 3));
    }
    return t;
}

constexpr std::array<std::uint32_t, 256> MakeTd()
{
    std::array<std::uint32_t, 256> t{};
    for (int x = 0; x < 256; ++x) {
        const std::uint8_t s = kInvSBox[x];
        t[x] = Word(Mul(s, 14), Mul(s, 9), Mul(s, 13), Mul(s, 11));
    }
    return t;
}

constexpr std::array<std::uint32_t, 256> kTe = MakeTe();
constexpr std::array<std::uint32_t, 256> kTd = MakeTd();

inline std::uint32_t Te(int k, std::uint32_t x)
{
    // Rotating right by 8 * k moves the column so it starts at row k, letting one table serve a
    // byte from any row; only the low byte of x is used, so callers pass unmasked shifts such as
    // s1 >> 16.
    return std::rotr(kTe[x & 0xFF], 8 * k);
}
inline std::uint32_t Td(int k, std::uint32_t x)
{
    return std::rotr(kTd[x & 0xFF], 8 * k);
}

inline std::uint32_t LoadBE(const std::uint8_t* p)
{
    return Word(p[0], p[1], p[2], p[3]);
}

inline void StoreBE(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v >> 24);
    p[1] = static_cast<std::uint8_t>(v >> 16);
    p[2] = static_cast<std::uint8_t>(v >> 8);
    p[3] = static_cast<std::uint8_t>(v);
}

std::uint32_t SubWord(std::uint32_t w)
{
    return Word(kSBox[w >> 24], kSBox[(w >> 16) & 0xFF], kSBox[(w >> 8) & 0xFF], kSBox[w & 0xFF]);
}

void InvMixColumns(const std::uint8_t* in, std::uint8_t* out)
{
    for (int c = 0; c < 4; ++c) {
        const std::uint8_t* b = in + 4 * c;
        out[4 * c + 0] = Mul(b[0], 14) ^ Mul(b[1], 11) ^ Mul(b[2], 13) ^ Mul(b[3], 9);
        out[4 * c + 1] = Mul(b[0], 9) ^ Mul(b[1], 14) ^ Mul(b[2], 11) ^ Mul(b[3], 13);
        out[4 * c + 2] = Mul(b[0], 13) ^ Mul(b[1], 9) ^ Mul(b[2], 14) ^ Mul(b[3], 11);
        out[4 * c + 3] = Mul(b[0], 11) ^ Mul(b[1], 13) ^ Mul(b[2], 9) ^ Mul(b[3], 14);
    }
}

} // namespace

void ExpandKey(const std::uint8_t* key, int keyWords, int rounds, std::uint8_t* enc, std::uint8_t* dec)
{
    // total counts 32-bit words: a 4-word key with 10 rounds gives 44, an 8-word key with 14
    // rounds gives 60, the size of w.
    const int total = 4 * (rounds + 1);
    std::uint32_t w[60];
    for (int i = 0; i < keyWords; ++i)
        w[i] = LoadBE(key + 4 * i);
    // The round constant sits in the top byte and is doubled in GF(2^8) after each use: 0x01, 0x02
    // ... 0x80, then 0x1B, 0x36.
    std::uint8_t rcon = 1;
    for (int i = keyWords; i < total; ++i) {
        std::uint32_t t = w[i - 1];
        if (i % keyWords == 0) {
            // rotl by 8 turns the big-endian bytes [a, b, c, d] into [b, c, d, a] before
            // substitution.
            t = SubWord(std::rotl(t, 8)) ^ (std::uint32_t(rcon) << 24);
            rcon = XTime(rcon);
        } else if (keyWords > 6 && i % keyWords == 4) {
            t = SubWord(t);
        }
        w[i] = w[i - keyWords] ^ t;
    }
    for (int i = 0; i < total; ++i)
        StoreBE(enc + 4 * i, w[i]);

    // dec round 0 is the last enc key, inner dec round r is InvMixColumns of enc round rounds - r,
    // and the last dec key is enc round 0, so decryption runs the same round shape as encryption.
    std::memcpy(dec, enc + 16 * rounds, 16);
    for (int r = 1; r < rounds; ++r)
        InvMixColumns(enc + 16 * (rounds - r), dec + 16 * r);
    std::memcpy(dec + 16 * rounds, enc, 16);

    // The empty asm that takes w and clobbers memory keeps this clearing of the stack words from
    // being dropped as a dead store.
    std::memset(w, 0, sizeof w);
    asm volatile("" : : "r"(w) : "memory");
}

void EncryptPortable(const std::uint8_t* enc, int rounds, std::uint8_t* block)
{
    std::uint32_t s0 = LoadBE(block) ^ LoadBE(enc), s1 = LoadBE(block + 4) ^ LoadBE(enc + 4),
                  s2 = LoadBE(block + 8) ^ LoadBE(enc + 8), s3 = LoadBE(block + 12) ^ LoadBE(enc + 12);
    for (int r = 1; r < rounds; ++r) {
        const std::uint8_t* k = enc + 16 * r;
        // Output column c takes row r from input column (c + r) mod 4, which is ShiftRows; the
        // rotated Te lookups add SubBytes and MixColumns.
        const std::uint32_t t0 = Te(0, s0 >> 24) ^ Te(1, s1 >> 16) ^ Te(2, s2 >> 8) ^ Te(3, s3) ^ LoadBE(k);
        const std::uint32_t t1 = Te(0, s1 >> 24) ^ Te(1, s2 >> 16) ^ Te(2, s3 >> 8) ^ Te(3, s0) ^ LoadBE(k + 4);
        const std::uint32_t t2 = Te(0, s2 >> 24) ^ Te(1, s3 >> 16) ^ Te(2, s0 >> 8) ^ Te(3, s1) ^ LoadBE(k + 8);
        const std::uint32_t t3 = Te(0, s3 >> 24) ^ Te(1, s0 >> 16) ^ Te(2, s1 >> 8) ^ Te(3, s2) ^ LoadBE(k + 12);
        s0 = t0;
        s1 = t1;
        s2 = t2;
        s3 = t3;
    }
    const std::uint8_t* k = enc + 16 * rounds;
    auto last = [](std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        return Word(kSBox[a >> 24], kSBox[(b >> 16) & 0xFF], kSBox[(c >> 8) & 0xFF], kSBox[d & 0xFF]);
    };
    StoreBE(block, last(s0, s1, s2, s3) ^ LoadBE(k));
    StoreBE(block + 4, last(s1, s2, s3, s0) ^ LoadBE(k + 4));
    StoreBE(block + 8, last(s2, s3, s0, s1) ^ LoadBE(k + 8));
    StoreBE(block + 12, last(s3, s0, s1, s2) ^ LoadBE(k + 12));
}

void DecryptPortable(const std::uint8_t* dec, int rounds, std::uint8_t* block)
{
    std::uint32_t s0 = LoadBE(block) ^ LoadBE(dec), s1 = LoadBE(block + 4) ^ LoadBE(dec + 4),
                  s2 = LoadBE(block + 8) ^ LoadBE(dec + 8), s3 = LoadBE(block + 12) ^ LoadBE(dec + 12);
    for (int r = 1; r < rounds; ++r) {
        const std::uint8_t* k = dec + 16 * r;
        // Rows come from columns c - r, the inverse shift; since InvMixColumns is linear, adding
        // the inner dec key after Td matches inverting state and key together.
        const std::uint32_t t0 = Td(0, s0 >> 24) ^ Td(1, s3 >> 16) ^ Td(2, s2 >> 8) ^ Td(3, s1) ^ LoadBE(k);
        const std::uint32_t t1 = Td(0, s1 >> 24) ^ Td(1, s0 >> 16) ^ Td(2, s3 >> 8) ^ Td(3, s2) ^ LoadBE(k + 4);
        const std::uint32_t t2 = Td(0, s2 >> 24) ^ Td(1, s1 >> 16) ^ Td(2, s0 >> 8) ^ Td(3, s3) ^ LoadBE(k + 8);
        const std::uint32_t t3 = Td(0, s3 >> 24) ^ Td(1, s2 >> 16) ^ Td(2, s1 >> 8) ^ Td(3, s0) ^ LoadBE(k + 12);
        s0 = t0;
        s1 = t1;
        s2 = t2;
        s3 = t3;
    }
    const std::uint8_t* k = dec + 16 * rounds;
    auto last = [](std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        return Word(kInvSBox[a >> 24], kInvSBox[(b >> 16) & 0xFF], kInvSBox[(c >> 8) & 0xFF], kInvSBox[d & 0xFF]);
    };
    // The last inverse round has no InvMixColumns: only the inverse S-box, the inverse shift and
    // enc's round 0 key.
    StoreBE(block, last(s0, s3, s2, s1) ^ LoadBE(k));
    StoreBE(block + 4, last(s1, s0, s3, s2) ^ LoadBE(k + 4));
    StoreBE(block + 8, last(s2, s1, s0, s3) ^ LoadBE(k + 8));
    StoreBE(block + 12, last(s3, s2, s1, s0) ^ LoadBE(k + 12));
}

} // namespace dorvane::rijndael
