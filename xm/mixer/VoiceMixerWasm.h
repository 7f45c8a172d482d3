// Windowed-FIR reading of mono samples with WebAssembly SIMD: the eight taps in two 128-bit
// multiplies. Exact for the reasons VoiceMixerAvx2.h gives (each product fits 31 bits, each
// half-sum of four stays below 2^31), so it gives the portable routine's values.
#pragma once

#include "xm/mixer/VoiceMixer.h"

#if defined(__wasm_simd128__)
#define MIVOXM_HAVE_WASM_SIMD 1
#include <wasm_simd128.h>

namespace mivoxm::voice {

struct TReadFirWasm {
    std::int32_t operator()(const std::int32_t* d, std::uint32_t F, const std::int32_t* Table) const
    {
        using T = TMivoXMWindowedFIR;
        const std::int32_t* c = Table + (F >> T::kRowShift) * T::kTaps;
        const v128_t a = wasm_i32x4_mul(wasm_v128_load(d - 3), wasm_v128_load(c));
        const v128_t b = wasm_i32x4_mul(wasm_v128_load(d + 1), wasm_v128_load(c + 4));
        const v128_t pairs = wasm_i32x4_add(wasm_i32x4_shuffle(a, b, 0, 1, 4, 5), wasm_i32x4_shuffle(a, b, 2, 3, 6, 7));
        const v128_t sums = wasm_i32x4_add(pairs, wasm_i32x4_shuffle(pairs, pairs, 1, 0, 3, 2)); // a, a, b, b
        const std::int32_t halfA = wasm_i32x4_extract_lane(sums, 0) / 2;
        const std::int32_t halfB = wasm_i32x4_extract_lane(sums, 2) / 2;
        return (halfA + halfB) / (kFirScale / 2);
    }
};

template <int Ramp, int Filter, int Output>
void MixFirWasm(std::int32_t* Out, std::int32_t Count, TMivoXMVoice& ch, const std::int32_t* Table)
{
    MixWith<3, 0, Ramp, Filter, Output>(Out, Count, ch, Table, TReadFirWasm{});
}

} // namespace mivoxm::voice
#else
#define MIVOXM_HAVE_WASM_SIMD 0
#endif
