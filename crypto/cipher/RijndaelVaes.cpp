// cmCTS decoding with VAES on 512-bit registers: sixteen blocks per step in
// four registers. Built with target attributes only; callers check
// CpuHasVaes512() first.

#include "crypto/cipher/RijndaelKernels.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include <cpuid.h>

// GCC 12 reports its own undefined-register idiom inside the AVX-512 headers.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#define DORVANE_VAES __attribute__((target("aes,sse4.1,avx512f,vaes")))

namespace dorvane::rijndael {

// Straight from CPUID and XCR0, as not every compiler's built-in knows VAES:
// the instructions must exist and the system must save the 512-bit state.
bool CpuHasVaes512()
{
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        return false;
    const bool aes = (ecx & (1u << 25)) != 0;
    const bool osxsave = (ecx & (1u << 27)) != 0;
    if (!aes || !osxsave || !__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx))
        return false;
    const bool avx512f = (ebx & (1u << 16)) != 0;
    const bool vaes = (ecx & (1u << 9)) != 0;
    unsigned xcr0Low = 0, xcr0High = 0;
    asm volatile("xgetbv" : "=a"(xcr0Low), "=d"(xcr0High) : "c"(0));
    // SSE, AVX, opmask, upper halves of ZMM0-15, ZMM16-31.
    const unsigned needed = (1u << 1) | (1u << 2) | (1u << 5) | (1u << 6) | (1u << 7);
    return avx512f && vaes && (xcr0Low & needed) == needed;
}

namespace {

// The feedback value in front of each of the four blocks of c: the register
// f (broadcast) XOR all cipher blocks before that lane. Lane shifts bring in
// zeros, so two shift-and-XOR steps give the prefix within the register.
DORVANE_VAES inline __m512i LaneFeedback(__m512i c, __m512i f)
{
    const __m512i zero = _mm512_setzero_si512();
    __m512i d = _mm512_alignr_epi64(c, zero, 6); // [0, c0, c1, c2]
    d = _mm512_xor_si512(d, _mm512_alignr_epi64(d, zero, 6));
    d = _mm512_xor_si512(d, _mm512_alignr_epi64(d, zero, 4));
    return _mm512_xor_si512(d, f);
}

// The register after the four blocks, broadcast: lane 3 of fb XOR c.
DORVANE_VAES inline __m512i NextFeedback(__m512i fb, __m512i c)
{
    const __m512i t = _mm512_xor_si512(fb, c);
    return _mm512_shuffle_i64x2(t, t, 0xFF);
}

template <int R>
DORVANE_VAES void DecodeCts(const std::uint8_t* keys, const std::uint8_t* source, std::uint8_t* dest,
                            std::size_t blocks, std::uint8_t* feedback)
{
    __m512i k[R + 1];
#pragma GCC unroll 16
    for (int r = 0; r <= R; ++r)
        k[r] = _mm512_broadcast_i32x4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(keys + 16 * r)));
    __m512i f = _mm512_broadcast_i32x4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(feedback)));

    std::size_t i = 0;
    for (; i + 16 <= blocks; i += 16) {
        __m512i c[4], x[4], fb[4];
#pragma GCC unroll 16
        for (int j = 0; j < 4; ++j) {
            c[j] = _mm512_loadu_si512(source + 16 * (i + 4 * j));
            x[j] = _mm512_xor_si512(c[j], k[0]);
        }
#pragma GCC unroll 16
        for (int r = 1; r < R; ++r)
#pragma GCC unroll 16
            for (int j = 0; j < 4; ++j)
                x[j] = _mm512_aesdec_epi128(x[j], k[r]);
#pragma GCC unroll 16
        for (int j = 0; j < 4; ++j) {
            fb[j] = LaneFeedback(c[j], f);
            f = NextFeedback(fb[j], c[j]);
        }
#pragma GCC unroll 16
        for (int j = 0; j < 4; ++j)
            _mm512_storeu_si512(dest + 16 * (i + 4 * j), _mm512_aesdeclast_epi128(x[j], _mm512_xor_si512(k[R], fb[j])));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(feedback), _mm512_castsi512_si128(f));
    // The last few blocks go through the 128-bit path.
    if (i < blocks)
        DecodeCtsAesNi(keys, R, source + 16 * i, dest + 16 * i, blocks - i, feedback);
}

} // namespace

void DecodeCtsVaes512(const std::uint8_t* dec, int rounds, const std::uint8_t* source, std::uint8_t* dest,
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

bool CpuHasVaes512()
{
    return false;
}
void DecodeCtsVaes512(const std::uint8_t*, int, const std::uint8_t*, std::uint8_t*, std::size_t, std::uint8_t*)
{
    std::abort();
}

} // namespace dorvane::rijndael

#endif
