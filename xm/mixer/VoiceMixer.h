// The voice-mixing routine template. One instance per combination of
//   Kind    0 none, 1 linear, 2 cubic spline, 3 windowed FIR (all four at one level: a sample's
//           value as it is)
//   Layout  0 mono sample, 1 stereo sample
//   Ramp    0 constant volume, 1 ramping volume
//   Filter  0 none, 1 low-pass, 2 high-pass (the engine's filter, TFilterModel::SetOnceCoarse),
//           3 low-pass, 4 high-pass in finer units (TFilterModel::PerNoteFine)
//   Output  0 mono, 1 stereo with one volume for both sides, 2 stereo with two
// so that the inner loop holds no tests on these properties.
#pragma once

#include "xm/mixer/InterpolationTables.h"
#include "xm/module/MivoXMInstrument.h"
#include "xm/module/MivoXMTypes.h"
#include "xm/playback/MivoXMVoice.h"

#include <array>
#include <cstdint>

namespace mivoxm {

using TMixRoutine = void (*)(std::int32_t* Out, std::int32_t Count, TMivoXMVoice& Channel, const std::int32_t* Table);

namespace voice {

inline constexpr int kKinds = 4;
inline constexpr int kLayouts = 2; // mono, stereo samples
inline constexpr int kRamps = 2;   // steady, ramping
inline constexpr int kFilters = 5; // none, low-pass, high-pass, fine low-pass, fine high-pass

// Where a routine stands in the tables: kind, sample layout, ramp, filter and (stereo
// output) whether the sides' volumes differ, in that order of significance.
constexpr std::size_t MonoIndex(int Kind, int Layout, int Ramp, int Filter)
{
    return static_cast<std::size_t>(((Kind * kLayouts + Layout) * kRamps + Ramp) * kFilters + Filter);
}
constexpr std::size_t StereoIndex(int Kind, int Layout, int Ramp, int Filter, int Distinct)
{
    return MonoIndex(Kind, Layout, Ramp, Filter) * 2 + static_cast<std::size_t>(Distinct);
}
inline constexpr std::size_t kMonoRoutines = MonoIndex(kKinds, 0, 0, 0);
inline constexpr std::size_t kStereoRoutines = StereoIndex(kKinds, 0, 0, 0, 0);

// The parts of a table position, the inverse of MonoIndex and StereoIndex.
struct TRoutineParts {
    int Kind, Layout, Ramp, Filter, Distinct;
};
constexpr TRoutineParts MonoParts(std::size_t Index)
{
    const auto i = static_cast<int>(Index);
    return {i / (kFilters * kRamps * kLayouts), i / (kFilters * kRamps) % kLayouts, i / kFilters % kRamps,
            i % kFilters, 0};
}
constexpr TRoutineParts StereoParts(std::size_t Index)
{
    TRoutineParts p = MonoParts(Index / 2);
    p.Distinct = static_cast<int>(Index % 2);
    return p;
}

constexpr bool IndexesInvert()
{
    for (std::size_t i = 0; i < kStereoRoutines; ++i) {
        const TRoutineParts s = StereoParts(i);
        if (StereoIndex(s.Kind, s.Layout, s.Ramp, s.Filter, s.Distinct) != i)
            return false;
        if (i < kMonoRoutines) {
            const TRoutineParts m = MonoParts(i);
            if (MonoIndex(m.Kind, m.Layout, m.Ramp, m.Filter) != i)
                return false;
        }
    }
    return true;
}
static_assert(IndexesInvert(), "the table positions and their parts must map one to one");

// The value of one side at the frame `d` points to (d[k * C] is frame I + k) and fraction F.
template <int Kind, int C>
inline std::int32_t Read(const std::int32_t* d, std::uint32_t F, const std::int32_t* Table)
{
    if constexpr (Kind == 0) {
        return d[0];
    } else if constexpr (Kind == 1) {
        const std::int64_t f = F >> 16;
        return static_cast<std::int32_t>(d[0] + (std::int64_t{d[C]} - d[0]) * f / 65536);
    } else if constexpr (Kind == 2) {
        using T = TMivoXMCubicSpline;
        const std::int32_t* c = Table + (F >> T::kRowShift) * T::kTaps;
        const std::int64_t s = std::int64_t{c[0]} * d[-C] + std::int64_t{c[1]} * d[0] + std::int64_t{c[2]} * d[C] +
                               std::int64_t{c[3]} * d[2 * C];
        return static_cast<std::int32_t>(s / kCubicScale);
    } else {
        using T = TMivoXMWindowedFIR;
        const std::int32_t* c = Table + (F >> T::kRowShift) * T::kTaps;
        const std::int64_t a = std::int64_t{c[0]} * d[-3 * C] + std::int64_t{c[1]} * d[-2 * C] +
                               std::int64_t{c[2]} * d[-C] + std::int64_t{c[3]} * d[0];
        const std::int64_t b = std::int64_t{c[4]} * d[C] + std::int64_t{c[5]} * d[2 * C] +
                               std::int64_t{c[6]} * d[3 * C] + std::int64_t{c[7]} * d[4 * C];
        // Halved before they are added (as the 32-bit SIMD routines must), then at full level.
        return static_cast<std::int32_t>((a / 2 + b / 2) / (kFirScale / 2));
    }
}

// One step of the resonant filter on one side; y1 and y2 are that side's history.
//   Filters 1, 2: coefficients in 1/4096, history in sample units.
//   Filters 3, 4: coefficients in 1/2^kFineFilterCoefficientBits, history in
//   1/2^kFineFilterHistoryBits of a sample unit, rounded to nearest. The input, the output
//   and the history stay within twice the 16-bit range (-65536..65535): a resonant filter
//   rings above a full-scale sample, and clamping it at the sample's own range would clip
//   the ringing (every interpolation reads at the sample's level). Every product and sum
//   fits 64 bits, the history and y - x 32.
template <int Filter>
inline std::int32_t FilterStep(std::int32_t v, std::int32_t& y1, std::int32_t& y2, std::int64_t a0, std::int64_t b0,
                               std::int64_t b1)
{
    if constexpr (Filter == 0) {
        return v;
    } else if constexpr (Filter >= 3) {
        constexpr int kC = kFineFilterCoefficientBits, kH = kFineFilterHistoryBits;
        constexpr std::int64_t kLow = std::int64_t{-65536} << kH, kHigh = std::int64_t{65535} << kH;
        const std::int64_t x = std::int64_t{v < -65536 ? -65536 : v > 65535 ? 65535 : v} << kH;
        std::int64_t y = (a0 * x + b0 * y1 + b1 * y2 + (std::int64_t{1} << (kC - 1))) >> kC;
        y = y < kLow ? kLow : y > kHigh ? kHigh : y;
        y2 = y1;
        y1 = static_cast<std::int32_t>(Filter == 3 ? y : y - x);
        return static_cast<std::int32_t>((y + (std::int64_t{1} << (kH - 1))) >> kH);
    } else {
        const auto y = static_cast<std::int32_t>((a0 * v + b0 * y1 + b1 * y2) / 4096);
        y2 = y1;
        y1 = Filter == 1 ? y : static_cast<std::int32_t>(std::int64_t{y} - v);
        return y;
    }
}

inline void Accumulate(std::int32_t& Sum, std::int32_t Value, std::int32_t Volume)
{
    Sum = WrapAdd(Sum, static_cast<std::int32_t>(std::int64_t{Value} * Volume));
}

#define MIVOXM_LOOP_NAME MixWith
#define MIVOXM_LOOP_ATTRIBUTES
#include "xm/mixer/VoiceMixerLoop.inc"
#undef MIVOXM_LOOP_NAME
#undef MIVOXM_LOOP_ATTRIBUTES

template <int Kind, int Layout, int Ramp, int Filter, int Output>
void Mix(std::int32_t* Out, std::int32_t Count, TMivoXMVoice& ch, const std::int32_t* Table)
{
    MixWith<Kind, Layout, Ramp, Filter, Output>(Out, Count, ch, Table, &Read<Kind, Layout + 1>);
}

} // namespace voice

// MonoMixers[MonoIndex(Kind, Layout, Ramp, Filter)]
// StereoMixers[StereoIndex(Kind, Layout, Ramp, Filter, Distinct)]
// Kinds 0..3 are the four interpolations, all at one level (a voice at the output rate reads
// with kind 0).
//
// Two sets compute the same values: the portable one, and the vector one (ActiveMixers picks
// once). On x86-64 the vector set mixes every voice without the resonant filter eight frames
// a pass with AVX2 (VoiceMixerAvx2Eight.h; filtered windowed-FIR voices of mono samples in
// VoiceMixerAvx2.h), and the engine's frame path follows it (FramePathAvx2.h); in a
// WebAssembly build with SIMD its windowed-FIR routines for mono samples read with 128-bit
// multiplies (VoiceMixerWasm.h).
struct TMixerTables {
    std::array<TMixRoutine, voice::kMonoRoutines> Mono;
    std::array<TMixRoutine, voice::kStereoRoutines> Stereo;
};
extern const TMixerTables PortableMixers;
extern const TMixerTables SimdMixers;  // equal to PortableMixers where neither can be built
bool SimdMixersUsable();                // the processor runs SimdMixers
const TMixerTables& ActiveMixers();

} // namespace mivoxm
