// The tables of voice-mixing routines, generated from the template in table order.
#include "xm/mixer/VoiceMixer.h"
#include "xm/mixer/VoiceMixerAvx2.h"
#include "xm/mixer/VoiceMixerAvx2Eight.h"
#include "xm/mixer/VoiceMixerWasm.h"

#include <utility>

namespace mivoxm {
namespace {

// Picks one combination's routine at compile time, and the first matching branch wins. With AVX2
// and Simd, filtered windowed-FIR voices (Kind 3) of mono samples get MixFirAvx2 and every
// unfiltered voice gets MixEightAvx2. With WebAssembly SIMD, windowed-FIR voices of mono samples
// get MixFirWasm. Every other voice, and all of them when Simd is false, gets the portable
// template.
template <int Kind, int Layout, int Ramp, int Filter, int Output, bool Simd>
constexpr TMixRoutine Routine()
{
#if MIVOXM_HAVE_AVX2
    if constexpr (Simd && Kind == 3 && Layout == 0 && Filter != 0)
        return &voice::MixFirAvx2<Ramp, Filter, Output>;
    if constexpr (Simd && Filter == 0)
        return &voice::MixEightAvx2<Kind, Layout, Ramp, Output>;
#endif
#if MIVOXM_HAVE_WASM_SIMD
    if constexpr (Simd && Kind == 3 && Layout == 0)
        return &voice::MixFirWasm<Ramp, Filter, Output>;
#endif
    return &voice::Mix<Kind, Layout, Ramp, Filter, Output>;
}

template <bool Simd, std::size_t Index>
constexpr TMixRoutine MonoAt()
{
    constexpr voice::TRoutineParts p = voice::MonoParts(Index);
    return Routine<p.Kind, p.Layout, p.Ramp, p.Filter, 0, Simd>();
}

template <bool Simd, std::size_t Index>
constexpr TMixRoutine StereoAt()
{
    constexpr voice::TRoutineParts p = voice::StereoParts(Index);
    // Stereo output is numbered 1 when both sides share one volume and 2 when they differ, so
    // Distinct 0 or 1 becomes Output 1 or 2.
    return Routine<p.Kind, p.Layout, p.Ramp, p.Filter, 1 + p.Distinct, Simd>();
}

template <bool Simd, std::size_t... I, std::size_t... J>
constexpr TMixerTables Tables(std::index_sequence<I...>, std::index_sequence<J...>)
{
    // The pack expansion fills position i with the routine built from MonoParts(i) or
    // StereoParts(i), so each table keeps the order of MonoIndex and StereoIndex.
    return {{MonoAt<Simd, I>()...}, {StereoAt<Simd, J>()...}};
}

} // namespace

const TMixerTables PortableMixers =
    Tables<false>(std::make_index_sequence<voice::kMonoRoutines>{}, std::make_index_sequence<voice::kStereoRoutines>{});
const TMixerTables SimdMixers =
    Tables<true>(std::make_index_sequence<voice::kMonoRoutines>{}, std::make_index_sequence<voice::kStereoRoutines>{});

bool SimdMixersUsable()
{
#if MIVOXM_HAVE_AVX2
    return __builtin_cpu_supports("avx2");
#elif MIVOXM_HAVE_WASM_SIMD
    return true; // a module built with SIMD runs only where the engine has it
#else
    return false;
#endif
}

const TMixerTables& ActiveMixers()
{
    // A function-local static, so the processor is checked only on the first call and every later
    // call returns the same set.
    static const bool simd = SimdMixersUsable();
    return simd ? SimdMixers : PortableMixers;
}

} // namespace mivoxm
