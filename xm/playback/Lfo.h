// The waves behind vibrato, tremolo and panbrello, for every format: 256 positions a cycle,
// shapes and amplitudes as the rules' TLfoWaves says.
#pragma once

#include "xm/module/MivoXMRules.h"

#include <cstdint>

namespace mivoxm {

// The wave's value at Position (0..255, wrapped): Waveform 0 sine, 1 ramp down, 2 square,
// 3 random (from State, a new value on every call); only the low two bits of Waveform count.
std::int32_t LfoWave(TLfoWaves Waves, std::int32_t Waveform, std::int32_t Position, std::uint32_t& State);

} // namespace mivoxm
