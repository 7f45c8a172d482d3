// The frame path's AVX2 routines (click removal's resting offsets, the conversion to 16-bit
// samples), beside the portable ones in BlockRendering.cpp and computing the same values;
// used where the voice mixers' AVX2 set is (TMivoXM::FMixers == &SimdMixers).
#pragma once

#include "xm/mixer/VoiceMixerAvx2.h"

#if MIVOXM_HAVE_AVX2
#include <bit>

namespace mivoxm::frames {

// Adds Left (and Right, for two channels) to every frame of Out, wrapping.
[[gnu::target("avx2")]] inline void AddRestingOffsetsAvx2(std::int32_t* Out, std::int32_t Frames, std::int32_t Channels,
                                                         std::int32_t Left, std::int32_t Right)
{
    const std::size_t count = static_cast<std::size_t>(Frames) * static_cast<std::size_t>(Channels);
    const __m256i offsets = Channels == 2 ? _mm256_setr_epi32(Left, Right, Left, Right, Left, Right, Left, Right)
                                          : _mm256_set1_epi32(Left);
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        auto* out = reinterpret_cast<__m256i*>(Out + i);
        _mm256_storeu_si256(out, _mm256_add_epi32(_mm256_loadu_si256(out), offsets));
    }
    for (; i < count; ++i)
        Out[i] = WrapAdd(Out[i], Channels == 2 && i % 2 == 1 ? Right : Left);
}

// x - x / 2^Shift for every lane, the quotient rounded toward zero (Shift and 32 - Shift as
// shift counts).
[[gnu::target("avx2"), gnu::always_inline]] inline __m128i DecayStep(__m128i x, __m128i Shift, __m128i BiasShift)
{
    const __m128i bias = _mm_srl_epi32(_mm_srai_epi32(x, 31), BiasShift); // 2^Shift - 1 for negatives
    return _mm_sub_epi32(x, _mm_sra_epi32(_mm_add_epi32(x, bias), Shift));
}

// Click removal's decaying offsets of a stereo stretch, four frames a pass: each frame gets
// (Left, Right) added, then each offset loses its 2^Shift-th, rounded toward zero, as the
// portable loop's x -= x / d. Stops after the pass in which both have come to rest (a
// magnitude below 2^Shift, where that step changes nothing) or before fewer than four
// frames remain; answers the frames done and leaves the offsets as they are after them.
[[gnu::target("avx2")]] inline std::int32_t DecayOffsetsAvx2(std::int32_t* Out, std::int32_t Frames, int Shift,
                                                           std::int32_t& Left, std::int32_t& Right)
{
    const __m128i shift = _mm_cvtsi32_si128(Shift);
    const __m128i biasShift = _mm_cvtsi32_si128(32 - Shift);
    const __m128i highest = _mm_set1_epi32((1 << Shift) - 1); // the largest magnitude at rest
    const __m128i lowest = _mm_set1_epi32(-((1 << Shift) - 1));
    __m128i x = _mm_setr_epi32(Left, Right, 0, 0);
    std::int32_t i = 0;
    while (i + 4 <= Frames) {
        const __m128i x1 = DecayStep(x, shift, biasShift);
        const __m128i x2 = DecayStep(x1, shift, biasShift);
        const __m128i x3 = DecayStep(x2, shift, biasShift);
        const __m256i offsets = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_unpacklo_epi64(x, x1)),
                                                        _mm_unpacklo_epi64(x2, x3), 1);
        auto* out = reinterpret_cast<__m256i*>(Out + 2 * i);
        _mm256_storeu_si256(out, _mm256_add_epi32(_mm256_loadu_si256(out), offsets));
        x = DecayStep(x3, shift, biasShift);
        i += 4;
        const __m128i moving = _mm_or_si128(_mm_cmpgt_epi32(x, highest), _mm_cmplt_epi32(x, lowest));
        if (_mm_movemask_epi8(moving) == 0)
            break;
    }
    Left = _mm_cvtsi128_si32(x);
    Right = _mm_extract_epi32(x, 1);
    return i;
}

// OutputValue(v): v x 3/8 / kUnitVolume rounded toward zero, in 32 bits as the SSE2 conversion
// does it; without clipping, narrowed to its low 16 bits so that the saturating pack keeps them.
template <bool Clip>
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i UnitQuotientAvx2(__m256i v)
{
    static_assert(kOutputLevelNumerator == 3);
    constexpr int s = kOutputShift;
    const __m256i high = _mm256_srai_epi32(v, s);
    const __m256i low = _mm256_and_si256(v, _mm256_set1_epi32((1 << s) - 1));
    const __m256i floor = _mm256_add_epi32(_mm256_add_epi32(high, _mm256_slli_epi32(high, 1)),
                                           _mm256_srli_epi32(_mm256_add_epi32(low, _mm256_slli_epi32(low, 1)), s));
    const __m256i up = _mm256_andnot_si256(_mm256_cmpeq_epi32(low, _mm256_setzero_si256()), _mm256_srai_epi32(v, 31));
    const __m256i q = _mm256_sub_epi32(floor, up);
    if constexpr (Clip)
        return q;
    return _mm256_srai_epi32(_mm256_slli_epi32(q, 16), 16);
}

// As ConvertAndClear: OutputValue(v), saturated (Clip) or its low 16
// bits, sixteen values a pass; the mixing buffer is left cleared.
template <bool Clip>
[[gnu::target("avx2")]] inline void ConvertAndClearAvx2(std::int32_t* __restrict Mix, std::int16_t* __restrict Out,
                                                       std::size_t Count)
{
    const __m256i zero = _mm256_setzero_si256();
    std::size_t i = 0;
    for (; i + 16 <= Count; i += 16) {
        auto* in = reinterpret_cast<__m256i*>(Mix + i);
        const __m256i low = UnitQuotientAvx2<Clip>(_mm256_loadu_si256(in));
        const __m256i high = UnitQuotientAvx2<Clip>(_mm256_loadu_si256(in + 1));
        // The packing works in 128-bit lanes: low 0..3, high 0..3, low 4..7, high 4..7.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packs_epi32(low, high), _MM_SHUFFLE(3, 1, 2, 0));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(Out + i), packed);
        _mm256_storeu_si256(in, zero);
        _mm256_storeu_si256(in + 1, zero);
    }
    for (; i < Count; ++i) {
        std::int32_t q = OutputValue(Mix[i]);
        if constexpr (Clip)
            q = q < -32768 ? -32768 : q > 32767 ? 32767 : q;
        Out[i] = static_cast<std::int16_t>(q);
        Mix[i] = 0;
    }
}

} // namespace mivoxm::frames
#endif
