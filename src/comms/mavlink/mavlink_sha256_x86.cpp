// SHA-256 block compression with the x86 SHA extensions (SHA-NI), chosen at run time where the
// processor has them. Four rounds take a handful of instructions instead of some three hundred,
// which is most of the cost of checking a signed frame.

#include "mavlink_sha256.h"

#if defined(__x86_64__) || defined(_M_X64)
#define KVX_SHA256_X86 1
#include <immintrin.h>
#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#define KVX_SHA_TARGET
#define KVX_SHA_INLINE __forceinline
#else
#include <cpuid.h>
#define KVX_SHA_TARGET __attribute__((target("sha,sse4.1,ssse3")))
#define KVX_SHA_INLINE inline __attribute__((always_inline, target("sha,sse4.1,ssse3")))
#endif
#endif

#if defined(KVX_SHA256_X86)

namespace {

bool processorHasShaExtensions()
{
    // SSSE3 and SSE4.1 (leaf 1, ecx bits 9 and 19) for the shuffles and blends, SHA (leaf 7, ebx bit 29).
#if defined(_MSC_VER) && !defined(__clang__)
    int regs[4];
    __cpuid(regs, 0);
    if (regs[0] < 7) {
        return false;
    }
    __cpuid(regs, 1);
    const unsigned ecx1 = unsigned(regs[2]);
    __cpuidex(regs, 7, 0);
    const unsigned ebx7 = unsigned(regs[1]);
#else
    unsigned eax, ebx, ecx, edx;
    if (__get_cpuid_max(0, nullptr) < 7 || !__get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
        return false;
    }
    const unsigned ecx1 = ecx;
    __cpuid_count(7, 0, eax, ebx, ecx, edx);
    const unsigned ebx7 = ebx;
#endif
    return (ecx1 & (1u << 9)) && (ecx1 & (1u << 19)) && (ebx7 & (1u << 29));
}

const bool g_hasShaExtensions = processorHasShaExtensions();

// Rounds 4g to 4g + 3 on the state halves ABEF and CDGH, with the message schedule in four
// registers: w holds the words of this group; the group's step also advances the schedule, adding
// sigma1 terms into `next` (the following group's words) and sigma0 terms into `prev` (the words
// three groups on).
template <int G>
KVX_SHA_INLINE void fourRounds(__m128i& abef, __m128i& cdgh, __m128i w, __m128i prev, __m128i& next, __m128i& prevOut)
{
    __m128i msg
        = _mm_add_epi32(w, _mm_loadu_si128(reinterpret_cast<const __m128i*>(&mavlink_sha256_round_constants[4 * G])));
    cdgh = _mm_sha256rnds2_epu32(cdgh, abef, msg);
    if constexpr (G >= 3 && G <= 14) {
        next = _mm_sha256msg2_epu32(_mm_add_epi32(next, _mm_alignr_epi8(w, prev, 4)), w);
    }
    msg = _mm_shuffle_epi32(msg, 0x0E);
    abef = _mm_sha256rnds2_epu32(abef, cdgh, msg);
    if constexpr (G >= 1 && G <= 12) {
        prevOut = _mm_sha256msg1_epu32(prev, w);
    }
}

KVX_SHA_TARGET void compress(uint32_t state[8], const uint8_t* data, size_t count)
{
    const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);
    // The instructions keep the state as ABEF and CDGH.
    __m128i dcba = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[0])), 0xB1);
    __m128i efgh = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[4])), 0x1B);
    __m128i abef = _mm_alignr_epi8(dcba, efgh, 8);
    __m128i cdgh = _mm_blend_epi16(efgh, dcba, 0xF0);

    for (; count; --count, data += 64) {
        const __m128i abefSaved = abef;
        const __m128i cdghSaved = cdgh;
        const __m128i* in = reinterpret_cast<const __m128i*>(data);
        __m128i m0 = _mm_shuffle_epi8(_mm_loadu_si128(in + 0), byteSwap);
        __m128i m1 = _mm_shuffle_epi8(_mm_loadu_si128(in + 1), byteSwap);
        __m128i m2 = _mm_shuffle_epi8(_mm_loadu_si128(in + 2), byteSwap);
        __m128i m3 = _mm_shuffle_epi8(_mm_loadu_si128(in + 3), byteSwap);

        // Group g uses m[g % 4]; its previous words are m[(g + 3) % 4] and its next m[(g + 1) % 4].
        fourRounds<0>(abef, cdgh, m0, m3, m1, m3);
        fourRounds<1>(abef, cdgh, m1, m0, m2, m0);
        fourRounds<2>(abef, cdgh, m2, m1, m3, m1);
        fourRounds<3>(abef, cdgh, m3, m2, m0, m2);
        fourRounds<4>(abef, cdgh, m0, m3, m1, m3);
        fourRounds<5>(abef, cdgh, m1, m0, m2, m0);
        fourRounds<6>(abef, cdgh, m2, m1, m3, m1);
        fourRounds<7>(abef, cdgh, m3, m2, m0, m2);
        fourRounds<8>(abef, cdgh, m0, m3, m1, m3);
        fourRounds<9>(abef, cdgh, m1, m0, m2, m0);
        fourRounds<10>(abef, cdgh, m2, m1, m3, m1);
        fourRounds<11>(abef, cdgh, m3, m2, m0, m2);
        fourRounds<12>(abef, cdgh, m0, m3, m1, m3);
        fourRounds<13>(abef, cdgh, m1, m0, m2, m0);
        fourRounds<14>(abef, cdgh, m2, m1, m3, m1);
        fourRounds<15>(abef, cdgh, m3, m2, m0, m2);

        abef = _mm_add_epi32(abef, abefSaved);
        cdgh = _mm_add_epi32(cdgh, cdghSaved);
    }

    const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
    const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[0]), _mm_blend_epi16(feba, dchg, 0xF0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[4]), _mm_alignr_epi8(dchg, feba, 8));
}

} // namespace

bool mavlink_sha256_compress_hardware(uint32_t state[8], const uint8_t* blocks, size_t count)
{
    if (!g_hasShaExtensions) {
        return false;
    }
    compress(state, blocks, count);
    return true;
}

#else

bool mavlink_sha256_compress_hardware(uint32_t*, const uint8_t*, size_t)
{
    return false;
}

#endif
