// Voice mixing eight output frames at a time with AVX2, for every interpolation, mono and
// stereo samples, steady and ramping volume (the resonant filter's recursion stays frame by
// frame, in the portable routines). The frames of the eight positions are fetched with
// gathers, the interpolation's coefficients as well, so one pass of the loop serves any step,
// forward or backward, and reads exactly the values the portable routine reads.
//
// Exactness: sample values lie in -32768..32767. Linear: |next - this| is below 2^16 and the
// 16-bit fraction too, so their product fits 32 unsigned bits and its quotient by 2^16,
// with the difference's sign put back, is the portable routine's 64-bit quotient (rounded
// toward zero). Cubic: the four coefficients' magnitudes add up to at most 1.25 × 16384, so
// the sum of products stays below 2^30. Windowed FIR: as in VoiceMixerAvx2.h. Volumes and
// ramps wrap in 32 bits as the portable routine's do.
#pragma once

#include "xm/mixer/VoiceMixerAvx2.h"

#if MIVOXM_HAVE_AVX2
namespace mivoxm::voice {

// The frames (the integer parts) and the fractions of eight 32.32 positions, the first four
// in First and the next four in Next.
struct TEightPositions {
    __m256i Frames;
    __m256i Fractions;
};
[[gnu::target("avx2"), gnu::always_inline]] inline TEightPositions SplitPositions(__m256i First, __m256i Next)
{
    const __m256i order = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
    const __m256i a = _mm256_permutevar8x32_epi32(First, order); // fractions 0..3, frames 0..3
    const __m256i b = _mm256_permutevar8x32_epi32(Next, order);  // fractions 4..7, frames 4..7
    return {_mm256_permute2x128_si256(a, b, 0x31), _mm256_permute2x128_si256(a, b, 0x20)};
}

// Base[Offset + Index] in the lanes Mask selects (0 in the others, whose addresses are not read).
template <int Offset>
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i Gather(const std::int32_t* Base, __m256i Index, __m256i Mask)
{
    return _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), reinterpret_cast<const int*>(Base + Offset), Index, Mask, 4);
}

// The values of one side at eight positions: At holds the positions' frames times C (the
// value index of each frame's side in Data), F their fractions; the lanes Mask leaves out
// read nothing.
template <int Kind, int C>
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i ReadEight(const std::int32_t* Data, __m256i At, __m256i F,
                                                                   const std::int32_t* Table, __m256i Mask)
{
    if constexpr (Kind == 0) {
        return Gather<0>(Data, At, Mask);
    } else if constexpr (Kind == 1) {
        const __m256i here = Gather<0>(Data, At, Mask);
        const __m256i difference = _mm256_sub_epi32(Gather<C>(Data, At, Mask), here);
        const __m256i magnitude =
            _mm256_srli_epi32(_mm256_mullo_epi32(_mm256_abs_epi32(difference), _mm256_srli_epi32(F, 16)), 16);
        return _mm256_add_epi32(here, _mm256_sign_epi32(magnitude, difference));
    } else if constexpr (Kind == 2) {
        using T = TMivoXMCubicSpline;
        const __m256i row = _mm256_slli_epi32(_mm256_srli_epi32(F, T::kRowShift), 2); // row * kTaps
        __m256i s = _mm256_mullo_epi32(Gather<0>(Table, row, Mask), Gather<-C>(Data, At, Mask));
        s = _mm256_add_epi32(s, _mm256_mullo_epi32(Gather<1>(Table, row, Mask), Gather<0>(Data, At, Mask)));
        s = _mm256_add_epi32(s, _mm256_mullo_epi32(Gather<2>(Table, row, Mask), Gather<C>(Data, At, Mask)));
        s = _mm256_add_epi32(s, _mm256_mullo_epi32(Gather<3>(Table, row, Mask), Gather<2 * C>(Data, At, Mask)));
        static_assert(kCubicScale == 1 << 14);
        return DivideTowardZero<14>(s);
    } else {
        using T = TMivoXMWindowedFIR;
        const __m256i row = _mm256_slli_epi32(_mm256_srli_epi32(F, T::kRowShift), 3); // row * kTaps
        __m256i a = _mm256_mullo_epi32(Gather<0>(Table, row, Mask), Gather<-3 * C>(Data, At, Mask));
        a = _mm256_add_epi32(a, _mm256_mullo_epi32(Gather<1>(Table, row, Mask), Gather<-2 * C>(Data, At, Mask)));
        a = _mm256_add_epi32(a, _mm256_mullo_epi32(Gather<2>(Table, row, Mask), Gather<-C>(Data, At, Mask)));
        a = _mm256_add_epi32(a, _mm256_mullo_epi32(Gather<3>(Table, row, Mask), Gather<0>(Data, At, Mask)));
        __m256i b = _mm256_mullo_epi32(Gather<4>(Table, row, Mask), Gather<C>(Data, At, Mask));
        b = _mm256_add_epi32(b, _mm256_mullo_epi32(Gather<5>(Table, row, Mask), Gather<2 * C>(Data, At, Mask)));
        b = _mm256_add_epi32(b, _mm256_mullo_epi32(Gather<6>(Table, row, Mask), Gather<3 * C>(Data, At, Mask)));
        b = _mm256_add_epi32(b, _mm256_mullo_epi32(Gather<7>(Table, row, Mask), Gather<4 * C>(Data, At, Mask)));
        static_assert(kFirScale == 1 << 15);
        return DivideTowardZero<14>(_mm256_add_epi32(DivideTowardZero<1>(a), DivideTowardZero<1>(b)));
    }
}

// Windowed FIR of a mono sample at eight positions without gathers (which are slow on some
// processors): each frame's eight samples and its coefficient row in one load each, the
// products summed across by a tree of horizontal adds. Only for whole passes: every lane
// reads.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i ReadFirEightByRows(const std::int32_t* Data, __m256i At, __m256i F,
                                                                            const std::int32_t* Table)
{
    using T = TMivoXMWindowedFIR;
    alignas(32) std::int32_t frames[8];
    alignas(32) std::int32_t rows[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(frames), At);
    _mm256_store_si256(reinterpret_cast<__m256i*>(rows), _mm256_slli_epi32(_mm256_srli_epi32(F, T::kRowShift), 3));
    __m256i p[8];
    for (int k = 0; k < 8; ++k)
        p[k] = _mm256_mullo_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(Data + frames[k] - 3)),
                                  _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Table + rows[k])));
    // Two levels of horizontal adds: a0..a3 | b0..b3 and a4..a7 | b4..b7, where a is the sum of
    // a frame's first four products and b of its last four.
    const __m256i low = _mm256_hadd_epi32(_mm256_hadd_epi32(p[0], p[1]), _mm256_hadd_epi32(p[2], p[3]));
    const __m256i high = _mm256_hadd_epi32(_mm256_hadd_epi32(p[4], p[5]), _mm256_hadd_epi32(p[6], p[7]));
    const __m256i a = _mm256_permute2x128_si256(low, high, 0x20);
    const __m256i b = _mm256_permute2x128_si256(low, high, 0x31);
    return DivideTowardZero<14>(_mm256_add_epi32(DivideTowardZero<1>(a), DivideTowardZero<1>(b)));
}

// The cubic spline of a mono sample at eight positions without gathers, as ReadFirEightByRows:
// frames k and k + 4 share a register, one four-value row in each half.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i ReadCubicEightByRows(const std::int32_t* Data, __m256i At,
                                                                              __m256i F, const std::int32_t* Table)
{
    using T = TMivoXMCubicSpline;
    alignas(32) std::int32_t frames[8];
    alignas(32) std::int32_t rows[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(frames), At);
    _mm256_store_si256(reinterpret_cast<__m256i*>(rows), _mm256_slli_epi32(_mm256_srli_epi32(F, T::kRowShift), 2));
    __m256i p[4];
    for (int k = 0; k < 4; ++k)
        p[k] = _mm256_mullo_epi32(_mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(Data + frames[k + 4] - 1),
                                                      reinterpret_cast<const __m128i*>(Data + frames[k] - 1)),
                                  _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(Table + rows[k + 4]),
                                                      reinterpret_cast<const __m128i*>(Table + rows[k])));
    // f0, f1, f2, f3 | f4, f5, f6, f7: each frame's four products summed
    const __m256i s = _mm256_hadd_epi32(_mm256_hadd_epi32(p[0], p[1]), _mm256_hadd_epi32(p[2], p[3]));
    return DivideTowardZero<14>(s);
}

// The ramp's volumes after each of the next eight frames (the ramp steps before a frame is
// mixed), wrapping as the portable routine's.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i RampGains(std::int32_t Volume, std::int32_t Step)
{
    const __m256i volumes = _mm256_add_epi32(_mm256_set1_epi32(Volume),
                                             _mm256_mullo_epi32(_mm256_set1_epi32(Step), _mm256_setr_epi32(1, 2, 3, 4, 5, 6, 7, 8)));
    static_assert(kRampScale == 1 << 12);
    return DivideTowardZero<12>(volumes);
}

// Adds Values to the Frames (1..8) output values or frames at Out.
template <bool Partial>
[[gnu::target("avx2"), gnu::always_inline]] inline void AddEight(std::int32_t* Out, __m256i Values, __m256i Mask)
{
    if constexpr (Partial) {
        _mm256_maskstore_epi32(reinterpret_cast<int*>(Out), Mask,
                               _mm256_add_epi32(_mm256_maskload_epi32(reinterpret_cast<const int*>(Out), Mask), Values));
    } else {
        auto* out = reinterpret_cast<__m256i*>(Out);
        _mm256_storeu_si256(out, _mm256_add_epi32(_mm256_loadu_si256(out), Values));
    }
}

// One pass over eight output frames (Partial: the first Frames of them) starting at the
// positions in First and Next.
template <int Kind, int Layout, int Output, bool Partial>
[[gnu::target("avx2"), gnu::always_inline]] inline void MixPass(std::int32_t* Out, std::int32_t Frames, __m256i First,
                                                              __m256i Next, const std::int32_t* Data,
                                                              const std::int32_t* Table, __m256i GainLeft, __m256i GainRight)
{
    constexpr int C = Layout + 1;
    constexpr bool stereoOut = Output != 0;
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i mask = Partial ? _mm256_cmpgt_epi32(_mm256_set1_epi32(Frames), lanes) : _mm256_set1_epi32(-1);
    const TEightPositions p = SplitPositions(First, Next);
    const __m256i at = C == 1 ? p.Frames : _mm256_slli_epi32(p.Frames, 1);
    __m256i left;
    if constexpr (Kind == 3 && C == 1 && !Partial)
        left = ReadFirEightByRows(Data, at, p.Fractions, Table);
    else if constexpr (Kind == 2 && C == 1 && !Partial)
        left = ReadCubicEightByRows(Data, at, p.Fractions, Table);
    else
        left = ReadEight<Kind, C>(Data, at, p.Fractions, Table, mask);
    __m256i right = left;
    if constexpr (Layout == 1) {
        right = ReadEight<Kind, C>(Data + 1, at, p.Fractions, Table, mask);
        if constexpr (!stereoOut)
            left = DivideTowardZero<1>(_mm256_add_epi32(left, right));
    }
    left = _mm256_mullo_epi32(left, GainLeft);
    if constexpr (stereoOut) {
        right = _mm256_mullo_epi32(right, GainRight);
        const __m256i low = _mm256_unpacklo_epi32(left, right);  // frames 0, 1 | 4, 5
        const __m256i high = _mm256_unpackhi_epi32(left, right); // frames 2, 3 | 6, 7
        const __m256i sides = _mm256_srli_epi32(lanes, 1);        // each value's frame: 0, 0, 1, 1, 2, 2, 3, 3
        const __m256i frames = _mm256_set1_epi32(Frames);
        AddEight<Partial>(Out, _mm256_permute2x128_si256(low, high, 0x20), _mm256_cmpgt_epi32(frames, sides));
        AddEight<Partial>(Out + 8, _mm256_permute2x128_si256(low, high, 0x31),
                          _mm256_cmpgt_epi32(frames, _mm256_add_epi32(sides, _mm256_set1_epi32(4))));
    } else {
        AddEight<Partial>(Out, left, mask);
    }
}

// The gains of the next eight frames of a ramp, and the ramp advanced by Frames steps
// (wrapping as that many additions do).
template <bool Distinct>
[[gnu::target("avx2"), gnu::always_inline]] inline void StepRamps(std::int32_t& Left, std::int32_t& Right, std::int32_t StepLeft,
                                                                std::int32_t StepRight, std::int32_t Frames,
                                                                __m256i& GainLeft, __m256i& GainRight)
{
    const auto steps = [Frames](std::int32_t s) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(s) * static_cast<std::uint32_t>(Frames));
    };
    GainLeft = GainRight = RampGains(Left, StepLeft);
    Left = WrapAdd(Left, steps(StepLeft));
    if constexpr (Distinct) {
        GainRight = RampGains(Right, StepRight);
        Right = WrapAdd(Right, steps(StepRight));
    }
}

template <int Kind, int Layout, int Ramp, int Output>
[[gnu::target("avx2")]] void MixEightAvx2(std::int32_t* Out, std::int32_t Count, TMivoXMVoice& ch, const std::int32_t* Table)
{
    constexpr bool stereoOut = Output != 0;
    constexpr bool distinct = Output == 2;
    const std::int32_t* data = ch.FSample->FData;
    const std::int64_t position = ch.FPosition;
    const std::int64_t step = ch.FStep;
    std::int32_t rampLeft = ch.FRampVolumeLeft;
    std::int32_t rampRight = ch.FRampVolumeRight;
    const std::int32_t rampStepLeft = ch.FRampStepLeft;
    const std::int32_t rampStepRight = ch.FRampStepRight;
    __m256i gainLeft = _mm256_set1_epi32(ch.FTargetVolumeLeft);
    __m256i gainRight = _mm256_set1_epi32(distinct ? ch.FTargetVolumeRight : ch.FTargetVolumeLeft);

    __m256i first = _mm256_add_epi64(_mm256_set1_epi64x(position), _mm256_setr_epi64x(0, step, 2 * step, 3 * step));
    __m256i next = _mm256_add_epi64(first, _mm256_set1_epi64x(4 * step));
    const __m256i advance = _mm256_set1_epi64x(8 * step);
    constexpr std::ptrdiff_t width = stereoOut ? 2 : 1;
    std::int32_t i = 0;
    for (; i + 8 <= Count; i += 8) {
        if constexpr (Ramp == 1)
            StepRamps<distinct>(rampLeft, rampRight, rampStepLeft, rampStepRight, 8, gainLeft, gainRight);
        MixPass<Kind, Layout, Output, false>(Out + i * width, 8, first, next, data, Table, gainLeft, gainRight);
        first = _mm256_add_epi64(first, advance);
        next = _mm256_add_epi64(next, advance);
    }
    if (i < Count) { // the last frames: the lanes past the end read and write nothing
        if constexpr (Ramp == 1)
            StepRamps<distinct>(rampLeft, rampRight, rampStepLeft, rampStepRight, Count - i, gainLeft, gainRight);
        MixPass<Kind, Layout, Output, true>(Out + i * width, Count - i, first, next, data, Table, gainLeft, gainRight);
    }

    ch.FPosition = position + std::int64_t{Count} * step;
    if constexpr (Ramp == 1) {
        ch.FRampVolumeLeft = rampLeft;
        if constexpr (stereoOut)
            ch.FRampVolumeRight = distinct ? rampRight : rampLeft;
    }
}

} // namespace mivoxm::voice
#endif
