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

// v / kUnitVolume rounded toward zero; without clipping, narrowed to its low 16 bits so that
// the saturating pack keeps them.
template <bool Clip>
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i UnitQuotientAvx2(__m256i v)
{
    constexpr int shift = std::countr_zero(static_cast<unsigned>(kUnitVolume));
    static_assert(kUnitVolume == 1 << shift);
    const __m256i q = voice::DivideTowardZero<shift>(v);
    if constexpr (Clip)
        return q;
    return _mm256_srai_epi32(_mm256_slli_epi32(q, 16), 16);
}

// As ConvertAndClear: v / kUnitVolume rounded toward zero, saturated (Clip) or its low 16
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
        std::int32_t q = Mix[i] / kUnitVolume;
        if constexpr (Clip)
            q = q < -32768 ? -32768 : q > 32767 ? 32767 : q;
        Out[i] = static_cast<std::int16_t>(q);
        Mix[i] = 0;
    }
}

} // namespace mivoxm::frames
#endif
