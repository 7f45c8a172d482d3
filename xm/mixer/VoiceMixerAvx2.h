// Windowed-FIR routines for mono samples with AVX2: the eight taps in one multiply.
//
// Exactness: sample values lie in -32768..32767 and the coefficients in -32768..32768, so
// each product fits 31 bits and each half-sum of four products (the a and b of the
// formula) stays below 2^31 as well: the 32-bit lanes compute the same numbers as the
// portable routine's 64-bit ones.
#pragma once

#include "xm/mixer/VoiceMixer.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define MIVOXM_HAVE_AVX2 1
#include <immintrin.h>
#else
#define MIVOXM_HAVE_AVX2 0
#endif

#if MIVOXM_HAVE_AVX2
namespace mivoxm::voice {

// x / 2^Shift for every lane, the quotient rounded toward zero.
template <int Shift>
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i DivideTowardZero(__m256i x)
{
    if constexpr (Shift == 1) // the sign bit itself is the bias
        return _mm256_srai_epi32(_mm256_add_epi32(x, _mm256_srli_epi32(x, 31)), 1);
    const __m256i bias = _mm256_srli_epi32(_mm256_srai_epi32(x, 31), 32 - Shift); // 2^Shift - 1 for negatives
    return _mm256_srai_epi32(_mm256_add_epi32(x, bias), Shift);
}

// The eight products of the taps with the samples around frame d at fraction F.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i WeightedTaps(const std::int32_t* d, std::uint32_t F,
                                                                      const std::int32_t* Table)
{
    const __m256i samples = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d - 3));
    using T = TMivoXMWindowedFIR;
    const __m256i weights = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Table + (F >> T::kRowShift) * T::kTaps));
    return _mm256_mullo_epi32(samples, weights);
}

// The frame a 32.32 position is in, and its fraction.
[[gnu::always_inline]] inline const std::int32_t* FrameAt(const std::int32_t* data, std::int64_t p)
{
    return data + static_cast<std::ptrdiff_t>(static_cast<std::int32_t>(p >> kFractionBits));
}

[[gnu::target("avx2"), gnu::always_inline]] inline std::int32_t ReadFirAvx2(const std::int32_t* d, std::uint32_t F,
                                                                          const std::int32_t* Table)
{
    __m256i sums = WeightedTaps(d, F, Table);
    sums = _mm256_hadd_epi32(sums, sums);
    sums = _mm256_hadd_epi32(sums, sums);          // a in the low half, b in the high half
    const __m256i halves = DivideTowardZero<1>(sums); // a / 2, b / 2
    const __m256i sum = _mm256_add_epi32(halves, _mm256_permute2x128_si256(halves, halves, 1));
    return _mm_cvtsi128_si32(_mm256_castsi256_si128(DivideTowardZero<14>(sum)));
}

#define MIVOXM_LOOP_NAME MixWithAvx2
#define MIVOXM_LOOP_ATTRIBUTES [[gnu::target("avx2")]]
#include "xm/mixer/VoiceMixerLoop.inc"
#undef MIVOXM_LOOP_NAME
#undef MIVOXM_LOOP_ATTRIBUTES

struct TReadFirAvx2 {
    [[gnu::target("avx2"), gnu::always_inline]] std::int32_t operator()(const std::int32_t* d, std::uint32_t F,
                                                                      const std::int32_t* Table) const
    {
        return ReadFirAvx2(d, F, Table);
    }
};

// The commonest voice of all (a mono sample at constant volume without filter) two output
// frames at a time: the two frames' sums share the horizontal adds, the divisions and the
// volume multiply.
template <int Output>
[[gnu::target("avx2")]] void MixFirAvx2Pairs(std::int32_t* Out, std::int32_t Count, TMivoXMVoice& ch,
                                             const std::int32_t* Table)
{
    const std::int32_t* data = ch.FSample->FData;
    std::int64_t position = ch.FPosition;
    const std::int64_t step = ch.FStep;
    const std::int32_t left = ch.FTargetVolumeLeft;
    const std::int32_t right = Output == 2 ? ch.FTargetVolumeRight : ch.FTargetVolumeLeft;
    const __m256i volumes = Output == 0 ? _mm256_set_epi32(0, 0, 0, 0, 0, 0, left, left)
                                        : _mm256_set_epi32(0, 0, 0, 0, right, left, right, left);
    std::int32_t i = 0;
    for (; i + 2 <= Count; i += 2) {
        const std::int64_t next = position + step;
        const __m256i first = WeightedTaps(FrameAt(data, position), static_cast<std::uint32_t>(position), Table);
        const __m256i second = WeightedTaps(FrameAt(data, next), static_cast<std::uint32_t>(next), Table);
        position += 2 * step;
        __m256i sums = _mm256_hadd_epi32(first, second);
        sums = _mm256_hadd_epi32(sums, sums); // low half: a1, a2, a1, a2; high half: b1, b2, b1, b2
        const __m256i halves = DivideTowardZero<1>(sums);
        const __m128i values = _mm256_castsi256_si128(
            DivideTowardZero<14>(_mm256_add_epi32(halves, _mm256_permute2x128_si256(halves, halves, 1)))); // v1, v2, v1, v2
        if constexpr (Output == 0) {
            const __m128i products = _mm_mullo_epi32(values, _mm256_castsi256_si128(volumes));
            auto* out = reinterpret_cast<__m128i*>(Out + i);
            _mm_storel_epi64(out, _mm_add_epi32(_mm_loadl_epi64(out), products));
        } else {
            const __m128i pairs = _mm_shuffle_epi32(values, _MM_SHUFFLE(1, 1, 0, 0)); // v1, v1, v2, v2
            const __m128i products = _mm_mullo_epi32(pairs, _mm256_castsi256_si128(volumes));
            auto* out = reinterpret_cast<__m128i*>(Out + 2 * i);
            _mm_storeu_si128(out, _mm_add_epi32(_mm_loadu_si128(out), products));
        }
    }
    ch.FPosition = position;
    if (i < Count)
        MixWithAvx2<3, 0, 0, 0, Output>(Out + (Output == 0 ? i : 2 * i), Count - i, ch, Table, TReadFirAvx2{});
}

template <int Ramp, int Filter, int Output>
[[gnu::target("avx2")]] void MixFirAvx2(std::int32_t* Out, std::int32_t Count, TMivoXMVoice& ch, const std::int32_t* Table)
{
    if constexpr (Ramp == 0 && Filter == 0)
        MixFirAvx2Pairs<Output>(Out, Count, ch, Table);
    else
        MixWithAvx2<3, 0, Ramp, Filter, Output>(Out, Count, ch, Table, TReadFirAvx2{});
}

} // namespace mivoxm::voice
#endif
