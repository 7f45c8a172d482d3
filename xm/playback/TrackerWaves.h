// The waves of S3M and IT vibrato, tremolo and panbrello, on 256 positions a cycle.
#pragma once

#include "xm/module/MivoXMRules.h"

#include <cstdint>

namespace mivoxm {

// The wave's value at Position (0..255, wrapped): Waveform 0 sine, 1 ramp down, 2 square,
// 3 random (from State, a new value on every call). ST3's waves peak at 127, IT's at 64.
std::int32_t TrackerWave(TLfoWaves Waves, std::int32_t Waveform, std::int32_t Position, std::uint32_t& State);

} // namespace mivoxm
