// AES-NI path of TCipher_Rijndael. The functions carry target attributes, so
// the rest of the program builds for the baseline processor; callers check
// CpuHasAesNi() first.

#include "crypto/cipher/RijndaelKernels.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#define DORVANE_AESNI __attribute__((target("aes,sse4.1")))

namespace dorvane::rijndael {

bool CpuHasAesNi()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("aes") && __builtin_cpu_supports("sse4.1");
}

namespace {

template <int R>
struct Schedule {
    __m128i k[R + 1];
    DORVANE_AESNI explicit Schedule(const std::uint8_t* keys)
    {
#pragma GCC unroll 16
        for (int i = 0; i <= R; ++i)
            k[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(keys + 16 * i));
    }
};

inline __m128i Load(const std::uint8_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void Store(std::uint8_t* p, __m128i v)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

template <int R>
DORVANE_AESNI inline __m128i EncryptRounds(const Schedule<R>& s, __m128i x)
{
    x = _mm_xor_si128(x, s.k[0]);
#pragma GCC unroll 16
    for (int r = 1; r < R; ++r)
        x = _mm_aesenc_si128(x, s.k[r]);
    return _mm_aesenclast_si128(x, s.k[R]);
}

template <int R>
DORVANE_AESNI inline __m128i DecryptRounds(const Schedule<R>& s, __m128i x)
{
    x = _mm_xor_si128(x, s.k[0]);
#pragma GCC unroll 16
    for (int r = 1; r < R; ++r)
        x = _mm_aesdec_si128(x, s.k[r]);
    return _mm_aesdeclast_si128(x, s.k[R]);
}

// cmCTS encoding is a chain: each block needs the previous cipher block.
// The chain is kept to the AES instructions alone: the next block's input
// P' xor F' xor K0 equals C xor A with A = P' xor F xor K0 known early, and
// C = SubShift(s) xor Klast, so the last round is run with the key
// Klast xor A and yields the next round-0 state directly; C itself is
// recovered from it off the critical path.
template <int R>
DORVANE_AESNI void EncodeCts(const std::uint8_t* keys, const std::uint8_t* source, std::uint8_t* dest,
                             std::size_t blocks, std::uint8_t* feedback)
{
    if (blocks == 0)
        return;
    const Schedule<R> s(keys);
    __m128i f = Load(feedback);
    __m128i state = _mm_xor_si128(_mm_xor_si128(Load(source), f), s.k[0]);
    for (std::size_t i = 0;; ++i) {
#pragma GCC unroll 16
        for (int r = 1; r < R; ++r)
            state = _mm_aesenc_si128(state, s.k[r]);
        if (i + 1 == blocks) {
            const __m128i c = _mm_aesenclast_si128(state, s.k[R]);
            Store(dest + 16 * i, c);
            f = _mm_xor_si128(f, c);
            break;
        }
        const __m128i a = _mm_xor_si128(_mm_xor_si128(Load(source + 16 * (i + 1)), f), s.k[0]);
        state = _mm_aesenclast_si128(state, _mm_xor_si128(s.k[R], a));
        const __m128i c = _mm_xor_si128(state, a);
        Store(dest + 16 * i, c);
        f = _mm_xor_si128(f, c);
    }
    Store(feedback, f);
}

// cmCTS decoding: every feedback value is the XOR of the initial register
// and the cipher blocks before it, all known in advance, so eight blocks go
// through the rounds side by side. The final XOR with the register is folded
// into the last round key.
template <int R>
DORVANE_AESNI void DecodeCts(const std::uint8_t* keys, const std::uint8_t* source, std::uint8_t* dest,
                             std::size_t blocks, std::uint8_t* feedback)
{
    const Schedule<R> s(keys);
    __m128i f = Load(feedback);
    std::size_t i = 0;
    for (; i + 8 <= blocks; i += 8) {
        __m128i c[8], x[8], fb[8];
#pragma GCC unroll 16
        for (int j = 0; j < 8; ++j) {
            c[j] = Load(source + 16 * (i + j));
            x[j] = _mm_xor_si128(c[j], s.k[0]);
        }
#pragma GCC unroll 16
        for (int r = 1; r < R; ++r)
#pragma GCC unroll 16
            for (int j = 0; j < 8; ++j)
                x[j] = _mm_aesdec_si128(x[j], s.k[r]);
#pragma GCC unroll 16
        for (int j = 0; j < 8; ++j) {
            fb[j] = f;
            f = _mm_xor_si128(f, c[j]);
        }
#pragma GCC unroll 16
        for (int j = 0; j < 8; ++j)
            Store(dest + 16 * (i + j), _mm_aesdeclast_si128(x[j], _mm_xor_si128(s.k[R], fb[j])));
    }
    for (; i < blocks; ++i) {
        const __m128i c = Load(source + 16 * i);
        const __m128i p = _mm_xor_si128(DecryptRounds(s, c), f);
        f = _mm_xor_si128(f, c);
        Store(dest + 16 * i, p);
    }
    Store(feedback, f);
}

template <int R>
DORVANE_AESNI void EncryptOne(const std::uint8_t* keys, std::uint8_t* block)
{
    const Schedule<R> s(keys);
    Store(block, EncryptRounds(s, Load(block)));
}

template <int R>
DORVANE_AESNI void DecryptOne(const std::uint8_t* keys, std::uint8_t* block)
{
    const Schedule<R> s(keys);
    Store(block, DecryptRounds(s, Load(block)));
}

} // namespace

void EncryptAesNi(const std::uint8_t* enc, int rounds, std::uint8_t* block)
{
    switch (rounds) {
    case 10:
        EncryptOne<10>(enc, block);
        break;
    case 12:
        EncryptOne<12>(enc, block);
        break;
    default:
        EncryptOne<14>(enc, block);
        break;
    }
}

void DecryptAesNi(const std::uint8_t* dec, int rounds, std::uint8_t* block)
{
    switch (rounds) {
    case 10:
        DecryptOne<10>(dec, block);
        break;
    case 12:
        DecryptOne<12>(dec, block);
        break;
    default:
        DecryptOne<14>(dec, block);
        break;
    }
}

void EncodeCtsAesNi(const std::uint8_t* enc, int rounds, const std::uint8_t* source, std::uint8_t* dest,
                    std::size_t blocks, std::uint8_t* feedback)
{
    switch (rounds) {
    case 10:
        EncodeCts<10>(enc, source, dest, blocks, feedback);
        break;
    case 12:
        EncodeCts<12>(enc, source, dest, blocks, feedback);
        break;
    default:
        EncodeCts<14>(enc, source, dest, blocks, feedback);
        break;
    }
}

void DecodeCtsAesNi(const std::uint8_t* dec, int rounds, const std::uint8_t* source, std::uint8_t* dest,
                    std::size_t blocks, std::uint8_t* feedback)
{
    switch (rounds) {
    case 10:
        DecodeCts<10>(dec, source, dest, blocks, feedback);
        break;
    case 12:
        DecodeCts<12>(dec, source, dest, blocks, feedback);
        break;
    default:
        DecodeCts<14>(dec, source, dest, blocks, feedback);
        break;
    }
}

} // namespace dorvane::rijndael

#else // other processors: only the portable path, never these entry points

#include <cstdlib>

namespace dorvane::rijndael {

bool CpuHasAesNi()
{
    return false;
}
void EncryptAesNi(const std::uint8_t*, int, std::uint8_t*)
{
    std::abort();
}
void DecryptAesNi(const std::uint8_t*, int, std::uint8_t*)
{
    std::abort();
}
void EncodeCtsAesNi(const std::uint8_t*, int, const std::uint8_t*, std::uint8_t*, std::size_t, std::uint8_t*)
{
    std::abort();
}
void DecodeCtsAesNi(const std::uint8_t*, int, const std::uint8_t*, std::uint8_t*, std::size_t, std::uint8_t*)
{
    std::abort();
}

} // namespace dorvane::rijndael

#endif
